// The town shop's detail panel and its three kinds of purchase.
#include "backend/PlayfabManager.h"
#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "platform/analytics/AnalyticsClient.h"
#include "protocol/ResponseBody.h"
#include "protocol/TownShopPrices.h"
#include "shops/ShopRecords.h"
#include "shops/TownShop.h"
#include "shops/TownShopController.h"
#include "shops/TownShopManager.h"

#include <fmt/format.h>

#include <regex>

namespace game {

namespace prices = protocol::shopprices;
using engine::Log;

// The state of the detail panel for one opened offer. OpenITemSelectedPanel replaces it as a
// whole, the quantity buttons change quantity, and RefreshPurchaseButton and Purchase read it. The
// widgets are held as handles and checked at each use, since a reply may come back when the window
// no longer exists.
struct TownShop::Selection {
    ShopOffer offer;
    std::int32_t unitPrice = 0; // after the limited-item rule
    std::int32_t quantity = 1;
    Kind kind = Kind::Store;
    engine::Handle<engine::Object> window;
    engine::Handle<engine::Text> quantityText;
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Button> purchaseButton;
};

namespace {

constexpr engine::Color kPureRed{1, 0, 0, 1};

engine::Text* TextIn(engine::Object* object) {
    return object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
}

void Write(engine::Object* object, const std::string& text) {
    if (engine::Text* label = TextIn(object))
        label->text = text;
}

// Puts a blank between a small letter and the capital after it: "FireWizardStaff" becomes "Fire
// Wizard Staff". A run of capitals is not split, so "NFTSword" stays as it is. The static regex is
// built on the first call and reused.
std::string SpacedName(const std::string& name) {
    static const std::regex words("([a-z])([A-Z])");
    return std::regex_replace(name, words, "$1 $2");
}

// Reports currency leaving the player, as a Sink. Without an analytics client the call does
// nothing, so purchases do not depend on it.
void Track(const std::string& currency, std::int32_t amount, const std::string& itemType,
           const std::string& itemId) {
    if (auto* analytics = platform::analytics::CurrentAnalytics())
        analytics->TrackResource({platform::analytics::ResourceFlow::Sink, currency,
                                  static_cast<double>(amount), itemType, itemId});
}

void HideLoading() {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(false);
}

// Without a manager nothing is requested and after never runs, so it must not hold work that has
// to happen.
void RefreshInventory(std::function<void()> after = {}) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab)
        return;
    playfab->UpdatePlayerInventory(
        [after](const auto&) {
            // The wrapper drops the reply's argument and tests after first, because calling an
            // empty std::function throws.
            if (after)
                after();
        },
        after, true);
}

} // namespace

std::int32_t TownShop::quantity() const {
    // Gives 0 until a first offer has been opened; from then on it is the quantity of the offer
    // opened last.
    return selection_ ? selection_->quantity : 0;
}

// Fills the one detail window for an offer. The order matters: the widgets and the final unit
// price must be in the Selection before RefreshPurchaseButton runs, since that call draws the
// price and decides the button's action from them.
void TownShop::OpenITemSelectedPanel(const ShopOffer& offer) {
    engine::Object* holder = itemSelectedPanel.Get();
    if (!holder || holder->childCount() == 0) {
        Log::Error("The town shop has no {} to show {}", kSelectedPanel, offer.itemID);
        return;
    }
    // The window is the holder's first child, and the widget paths below are relative to it, not
    // to the holder.
    engine::Object& window = holder->child(0);
    holder->SetActive(true);
    window.SetActive(true);

    auto selection = std::make_shared<Selection>();
    selection->offer = offer;
    // If both flags were set, the limited kind would win, because enjinItem is tested first.
    selection->kind = offer.enjinItem ? Kind::Limited : offer.PlayfabItemExchange ? Kind::Boss : Kind::Store;
    selection->window = &window;
    selection->unitPrice = offer.price;
    engine::Object* amount = window.Find("Amount");
    engine::Object* price = window.Find("Price");
    engine::Object* count = amount ? amount->Find("Count") : nullptr;
    // Every widget is optional: a missing one leaves an empty handle, and the rest of the panel is
    // still filled.
    selection->quantityText = count ? count->GetComponent<engine::Text>() : nullptr;
    selection->priceText = price ? price->GetComponent<engine::Text>() : nullptr;
    engine::Object* purchase = window.Find("PurchaseButton");
    selection->purchaseButton = purchase ? purchase->GetComponent<engine::Button>() : nullptr;
    if (engine::Button* button = selection->purchaseButton.Get())
        button->onClick.RemoveAllListeners();
    // Stored before the quantity buttons are wired. Their listeners look up selection_ at tap time
    // instead of keeping this object, so they act on the offer that is open then. The local
    // pointer shares the object, so the unit price set further down is seen too.
    selection_ = selection;

    // Any item with a drop document is sold by the limited-item rule, whatever its section.
    engine::Object* halving = window.Find("HalvingDone");
    // Hidden first because the window is reused and the previous offer may have left it visible.
    if (halving)
        halving->SetActive(false);
    const FirebaseHandler* documents = FirebaseHandler::Instance();
    if (const auto drop = documents ? documents->GetDropItemData(offer.itemID) : std::nullopt) {
        // A field missing from the document reads as 0, so an incomplete document shows zeros and
        // the panel still opens.
        const auto field = [&](const char* name) { return drop->GetInt(name).value_or(0); };
        // With 40 of 100 items left and a halving of 2, this reads "Remain: 40/100" and, on the
        // next line, "Halving: 2".
        Write(halving, fmt::format(fmt::runtime(kHalvingFormat), field("remainItems"), field("totalItems"),
                                   field("currentHalving")));
        if (halving)
            halving->SetActive(true);
        // Starts from the offer's base price and replaces the unit price set above, so the rule is
        // applied once and quantity is multiplied in later.
        selection->unitPrice = TownShopManager::GetLimitedItemPrice(offer.price, offer.itemID);
    }

    if (amount) {
        std::weak_ptr<TownShop> self = weak_from_this();
        const auto change = [self](bool add) {
            auto shop = self.lock();
            if (!shop || !shop->selection_)
                return;
            Selection& current = *shop->selection_;
            if (add)
                AddItemCount(current.quantity);
            else
                SubItemCount(current.quantity);
            shop->RefreshPurchaseButton();
        };
        // The buttons are told apart by position: child 0 adds and child 1 subtracts. Reordering
        // the children of "Amount" would swap or lose them.
        for (std::size_t i = 0; i < 2 && i < amount->childCount(); ++i)
            if (auto* button = amount->child(i).GetComponent<engine::Button>()) {
                // Without this, opening a second offer would leave the first offer's listener in
                // place, and one tap would change the quantity by two.
                button->onClick.RemoveAllListeners();
                button->onClick.AddListener([change, add = i == 0] { change(add); });
            }
    }

    Write(window.Find("Name"),
          selection->kind == Kind::Limited ? SpacedName(offer.itemActualName) : offer.itemActualName);
    RefreshPurchaseButton();

    engine::Object* badge = nullptr;
    // The badge is reached through the controller on the shop panel; if either is missing, it is
    // simply left alone.
    if (engine::Object* panel = shopPanel.Get())
        if (auto* controller = panel->GetComponent<TownShopController>())
            badge = controller->itemTypeBadge.Get();
    if (badge) {
        // An empty type or "Normal" gets no badge. The text is written only when the badge is
        // shown, so a hidden badge may still hold an older one.
        const bool shown = !offer.itemType.empty() && offer.itemType != "Normal";
        if (shown && badge->childCount() > 0)
            Write(&badge->child(0), offer.itemType);
        badge->SetActive(shown);
    }
    if (price) {
        // All the icons are hidden before one is shown, as the last offer may have used another
        // currency. The icon must be named exactly like the currency code; a code without an icon
        // shows none.
        for (std::size_t i = 0; i < price->childCount(); ++i)
            price->child(i).SetActive(false);
        if (engine::Object* icon = price->Find(offer.currencyId))
            icon->SetActive(true);
    }
    Log::Message("Banner Price set");
    Log::Message("Banner Price icon set");
    SoundManager::PlayEffect("Click");

    Write(window.Find("HeroClass"), offer.heroClass);
    // The text is translated before the number is appended, so the lookup key stays free of it.
    // Power takes precedence: "Extra damage" with power 15 and percentage 20 becomes "Extra damage
    // 15", and the percentage is used only when power is 0.
    std::string description = engine::Engine::Current().localization().Translate(offer.itemDesc);
    if (offer.power != 0)
        description = fmt::format("{} {}", description, offer.power);
    else if (offer.percentage != 0)
        description = fmt::format("{} {}", description, offer.percentage);
    Write(window.Find("DescriptionBack/Item Description"), description);
    if (engine::Object* effect = window.Find("DescriptionBack/ItemEffectImage"))
        if (auto* image = effect->GetComponent<engine::Image>())
            image->sprite = GameManager::GameSprite(offer.itemEffectSprite);
    Write(window.Find("WeaponStats/DefenceImage/DefenceFactor"), std::to_string(offer.def));
    Write(window.Find("WeaponStats/AttackImage/AttackFactor"), std::to_string(offer.atk));
    Write(window.Find("WeaponStats/HPImage/HealthFactor"), std::to_string(offer.hp));
    Write(window.Find("WeaponStats/Star/StarText"), std::to_string(offer.skillPower));
    Log::Message("All Description set");
}

// The quantity and price texts, and the purchase button's action for the funds the player has now.
void TownShop::RefreshPurchaseButton() {
    if (!selection_)
        return;
    Selection& current = *selection_;
    const std::int32_t total = prices::Total(current.unitPrice, current.quantity);
    engine::Write(current.quantityText, std::to_string(current.quantity));
    engine::Write(current.priceText, std::to_string(total));
    // CheckForEnoughFunds multiplies by the quantity itself, so it takes the unit price. At 250
    // each and quantity 3 it compares 750; passing the total would compare 2250.
    const bool enough = CheckForEnoughFunds(current.unitPrice, current.quantity, current.offer.currencyId);
    if (engine::Text* text = current.priceText.Get())
        text->color = enough ? engine::Color::White() : kPureRed;
    engine::Button* button = current.purchaseButton.Get();
    if (!button)
        return;
    // Each refresh wires the button anew, so the action chosen for the earlier funds does not stay
    // beside the new one.
    button->onClick.RemoveAllListeners();
    std::weak_ptr<TownShop> self = weak_from_this();
    if (enough) {
        // Only the kind is copied into the listener; the item, price and quantity are read from
        // the Selection when the button is tapped.
        const Kind kind = current.kind;
        button->onClick.AddListener([self, kind] {
            if (auto shop = self.lock())
                shop->Purchase(kind);
        });
    } else {
        button->onClick.AddListener([] { ShowError(kNotEnoughFunds); });
    }
    // While a purchase runs the button stays off, so one tap buys once.
    button->interactable = enough && !purchasing_;
}

void TownShop::Purchase(Kind kind) {
    // A second call made before the reply arrives is dropped here, independently of the button's
    // own state.
    if (!selection_ || purchasing_)
        return;
    const Selection& current = *selection_;
    const ShopOffer& offer = current.offer;
    // Worked out at the tap, so it matches the quantity shown. The buying methods get this total,
    // not the unit price.
    const std::int32_t total = prices::Total(current.unitPrice, current.quantity);
    switch (kind) {
    case Kind::Store:
        TryToBuyTheShopItem(offer.itemID, offer.currencyId, total, current.quantity, offer.category);
        break;
    case Kind::Limited:
        TryToBuyEnjinItem(offer.itemID, offer.itemActualName, current.quantity, false, offer.category,
                          GetItemNameFromCurrencyCode(offer.currencyId), total);
        break;
    case Kind::Boss:
        TryToBuyBossItem(offer.itemID, offer.category, current.quantity, offer.category, offer.itemActualName,
                         false, GetItemNameFromCurrencyCode(offer.currencyId), total);
        break;
    }
}

// The path shared by the three kinds of purchase: block the button, show the loading display, call
// the cloud function and sort the reply. onBought runs only for a reply without an error, and only
// while the shop still exists.
void TownShop::BuyWith(const char* function, const std::string& itemId, const std::string& category,
                       std::int32_t amount, std::function<void()> onBought) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to buy {}", itemId);
        return;
    }
    // Set before the refresh, which reads it to switch the button off.
    purchasing_ = true;
    RefreshPurchaseButton();
    playfab->DisplayLoading(true);
    std::weak_ptr<TownShop> self = weak_from_this();
    // Whatever the answer, the purchase is over and the button follows the funds again.
    const auto done = [self] {
        // The loading display belongs to the manager, so it is hidden even if the shop is gone;
        // only the flag and the button need a live shop.
        HideLoading();
        if (auto shop = self.lock()) {
            shop->purchasing_ = false;
            shop->RefreshPurchaseButton();
        }
    };
    // The reply comes later, so the callback keeps its own copy of the name for the log.
    const std::string name = function;
    // The request carries the item, category and amount but no price; the price known here serves
    // the display, the funds check and the tracking.
    playfab->ExecuteCloudFunction(
        function, engine::WriteRecord(BuyRequest{itemId, category, amount}),
        [self, done, onBought, name](const engine::Json& result) {
            auto body = engine::ReadRecord<protocol::ResponseBody>(PlayfabManager::ValueText(result));
            // An unreadable answer gives the player a general message, while the log keeps the raw
            // text and the parse error.
            if (!body) {
                Log::Failure("{} answered {}, not a ResponseBody ({})", name,
                             PlayfabManager::ValueText(result), body.error());
                done();
                return ShowError(PlayfabManager::kSomethingWrong);
            }
            // A well-formed reply can still refuse the purchase; its own message is then shown and
            // onBought is skipped.
            if (body->error) {
                done();
                return ShowError(body->errorMessage);
            }
            SoundManager::PlayEffect("Buy");
            // Clears purchasing_ before onBought opens the reward panel. The refresh inside it
            // comes before the inventory update that onBought starts, which is why the buying
            // methods refresh the button again afterwards.
            done();
            if (self.lock() && onBought)
                onBought();
        },
        done, false, done);
}

void TownShop::TryToBuyTheShopItem(const std::string& itemID, const std::string& currencyId,
                                   std::int32_t price, std::int32_t amount, const std::string& category) {
    std::weak_ptr<TownShop> self = weak_from_this();
    // The values are captured by copy, because the arguments refer into the open Selection and the
    // player may open another offer before the reply.
    BuyWith(kBuyItemFromShop, itemID, category, amount, [self, itemID, currencyId, price, amount, category] {
        auto shop = self.lock();
        if (!shop)
            return;
        const std::string count = std::to_string(amount);
        shop->missionTracker.UpdateMission("BuyFromTownShop", count);
        // Each purchase counts twice, for the general mission and for the item's own: 3 of "Sword"
        // add 3 to "BuyFromTownShop" and 3 to "BuyFromTownShopSword".
        shop->missionTracker.UpdateMission("BuyFromTownShop" + itemID, count);
        // Token funds are read from the owned items, so the button is refreshed once the inventory
        // update reports back.
        RefreshInventory([self] {
            if (auto refreshed = self.lock())
                refreshed->RefreshPurchaseButton();
        });
        // The tracked amount is the whole purchase: 3 units at 250 are recorded as 750.
        Track(currencyId, price, category, itemID);
        shop->OpenRewardPanel(itemID, amount);
    });
}

void TownShop::TryToBuyEnjinItem(const std::string& itemId, const std::string&, std::int32_t amount, bool,
                                 const std::string& itemCat, const std::string&, std::int32_t) {
    std::weak_ptr<TownShop> self = weak_from_this();
    // itemCat goes out as the request's category. After success the inventory is read again and
    // the reward panel opens without waiting for it.
    BuyWith(kBuyEnjinItemFromShop, itemId, itemCat, amount, [self, itemId, amount] {
        auto shop = self.lock();
        if (!shop)
            return;
        RefreshInventory([self] {
            if (auto refreshed = self.lock())
                refreshed->RefreshPurchaseButton();
        });
        shop->OpenRewardPanel(itemId, amount);
    });
}

void TownShop::TryToBuyBossItem(const std::string& itemId, const std::string& category, std::int32_t amount,
                                const std::string& itemCat, const std::string& itemName, bool,
                                const std::string& spentItemId, std::int32_t spentAmount) {
    std::weak_ptr<TownShop> self = weak_from_this();
    // itemCat goes into the request, while category is kept for tracking; Purchase passes the
    // offer's category for both.
    BuyWith(kBuyBossItemFromShop, itemId, itemCat, amount,
            [self, itemId, category, amount, itemName, spentItemId, spentAmount] {
                auto shop = self.lock();
                if (!shop)
                    return;
                RefreshInventory();
                Log::Message("SpentItem ID is : {} and price was {}", spentItemId, spentAmount);
                shop->OpenRewardPanel(itemId, amount);
                if (!spentItemId.empty()) {
                    std::optional<std::string> spentItem;
                    if (const auto owned = PlayerInventory::GetOwnedItems())
                        for (const auto& item : *owned)
                            if (item.uniqueId.value_or("") == spentItemId) {
                                spentItem = item.itemId.value_or("");
                                Log::Message("Spent item is {}", spentItemId);
                                break;
                            }
                    const std::string count = std::to_string(amount);
                    shop->missionTracker.UpdateMission("BuyFromBossShop", count);
                    if (spentItem)
                        shop->missionTracker.UpdateMission("BuyFromBossShop" + *spentItem, count);
                }
                RefreshInventory([self] {
                    if (auto refreshed = self.lock())
                        refreshed->RefreshPurchaseButton();
                });
                Track(spentItemId, spentAmount, category, itemName);
            });
}

void TownShop::OpenRewardPanel(const std::string& itemId, std::int32_t amount) {
    // The queue is shared because the reward panel works through it after this method has
    // returned.
    auto queue = std::make_shared<RewardQueue>();
    if (!itemId.empty()) {
        const auto record = PlayerInventory::GetItemDataBase(itemId);
        // Without a record the item id itself serves as the sprite name, so the reward still gets
        // an entry.
        queue->push_back(RewardModel{GameManager::GameSprite(record ? record->itemSprite : itemId), itemId,
                                     amount, false});
    }
    RewardController::Open(queue);
}

} // namespace game
