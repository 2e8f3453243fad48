/*
 * Runs the town's lantern shop: an entry button opens a panel that lists the event's offers and
 * the lantern count. Build wires the objects, Start applies the event status and fills the list,
 * and a tap on a row comes back through OnBuyClicked or OnInfoClicked. SetupShop is both the first
 * fill and the refresh handed to the purchase, so rows and count are redrawn by the same path.
 */
#include "world/Shop_EventsManager.h"

#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardUIEffectManager.h"
#include "world/EventShopRows.h"
#include "world/ShopItemHandler.h"

namespace game {

EventStatusRow Shop_EventsManager::StatusRow() const {
    return {kEventStatus, EventStatusRow::ShowButton::WhenActive, false,
            EventStatusRow::ShowCountdown::NoObject, false};
}

void Shop_EventsManager::Start() {
    ApplyEventStatus();
    SetupShop();
}

void Shop_EventsManager::SetupShop() {
    // The row callbacks hold a handle instead of this, so a tap that comes after the screen is
    // gone does nothing.
    const engine::Handle<Shop_EventsManager> self(this);
    // RemainingUses is passed as the function that tells how much the player holds of an item; the
    // score below uses it too.
    BuildShopRows(
        shopListParent, shopItemTemplate, shopItems, &RemainingUses,
        [self](const ShopItemData& offer) {
            if (Shop_EventsManager* screen = self.Get())
                screen->OnBuyClicked(offer);
        },
        [self](const ShopItemData& offer) {
            if (Shop_EventsManager* screen = self.Get())
                screen->OnInfoClicked(offer);
        });
    engine::Write(score, std::to_string(RemainingUses(kLantern)));
}

void Shop_EventsManager::OnShopClicked() {
    SoundManager::PlayEffect("Click");
    engine::Show(shopPanel, true);
}

void Shop_EventsManager::OnBuyClicked(const ShopItemData& offer) {
    // SetupShop goes along as the follow-up, which rebuilds the rows and rewrites the lantern
    // count from the current uses.
    BuyEventOffer(offer, engine::Wire(this, &Shop_EventsManager::SetupShop));
}

void Shop_EventsManager::OnInfoClicked(const ShopItemData& offer) {
    const auto record = PlayerInventory::GetItemDataBase(offer.itemId);
    // Without a record there is nothing to describe, so the tap is ignored.
    if (!record)
        return;
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowItemDescription(record);
}

Shop_EventsManager& Shop_EventsManager::Build(engine::Object& entries, engine::Object& panels) {
    engine::Object& holder = entries.AddChild(kObjectName);
    // The holder stays inactive while its fields are wired and is switched on as the last step, so
    // the screen becomes active with its panel, list and template key in place.
    holder.SetActive(false);
    auto& screen = holder.AddComponent<Shop_EventsManager>();
    screen.shopItemTemplate = ShopItemHandler::kTemplate;
    engine::Button& open = engine::MakeButton(holder, "LanternShopButton", "Lantern shop");
    open.onClick.AddPersistentListener(engine::Wire(&screen, &Shop_EventsManager::OnShopClicked));
    screen.openPanelButton = &open.gameObject();
    engine::Object& panel = engine::MakePanel(panels, "LanternShopPanel");
    engine::MakeText(panel, "Title", "Lantern shop");
    screen.countdownText = &engine::MakeText(panel, "CountdownText", "");
    engine::MakeText(panel, "ScoreLabel", "Lanterns");
    screen.score = &engine::MakeText(panel, "Score", "0");
    screen.shopListParent = &panel.AddChild("Offers");
    // The back button needs only the panel, so its listener keeps a handle to that and not to the
    // screen.
    const engine::Handle<engine::Object> target(&panel);
    engine::MakeButton(panel, "BackButton", "Back").onClick.AddPersistentListener([target] {
        engine::Show(target, false);
    });
    // The panel starts hidden; OnShopClicked shows it.
    panel.SetActive(false);
    screen.shopPanel = &panel;
    holder.SetActive(true);
    return screen;
}

} // namespace game
