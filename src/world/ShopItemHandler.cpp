/*
 * Builds and fills one offer row of an event shop. BuildTemplate creates the children once and
 * stores them in the row's handles; Setup then writes an offer into those handles and wires the
 * two buttons to the caller's actions. Setup may run again on the same row, since it replaces what
 * the row showed and did.
 */
#include "world/ShopItemHandler.h"

#include "core/AssetsManager.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"

namespace game {

void ShopItemHandler::Setup(const ShopItemData& offer, std::function<void(const ShopItemData&)> buyAction,
                            std::function<void(const ShopItemData&)> infoAction, bool buyAllowed) {
    engine::Write(itemPrice, std::to_string(offer.itemPrice));
    const auto record = PlayerInventory::GetItemDataBase(offer.itemId);
    // An item without a record gets an empty picture name; the row still shows its price and
    // buttons.
    engine::Picture(icon, record ? GameManager::GameSprite(record->itemSprite) : std::string());
    engine::Picture(currencyIcon, GameManager::IconSprite(offer.currencyCode));
    if (engine::Button* buy = buyButton.Get()) {
        buy->interactable = buyAllowed;
        // Old listeners go first, or a row set up twice would also buy its former offer.
        buy->onClick.RemoveAllListeners();
        // An empty action leaves the button without a listener. The lambda keeps its own copy of
        // the offer, so a later click does not depend on the caller's reference.
        if (buyAction)
            buy->onClick.AddListener([buyAction, offer] { buyAction(offer); });
    }
    if (engine::Button* info = infoButton.Get()) {
        info->onClick.RemoveAllListeners();
        if (infoAction)
            info->onClick.AddListener([infoAction, offer] { infoAction(offer); });
    }
}

void ShopItemHandler::BuildTemplate(engine::Object& root) {
    auto& row = root.AddComponent<ShopItemHandler>();
    auto& icon = engine::MakeImage(root, "Icon", "");
    icon.described = true;
    row.icon = &icon;
    row.itemPrice = &engine::MakeText(root, "Price", "0");
    auto& currency = engine::MakeImage(root, "CurrencyIcon", "");
    currency.described = true;
    row.currencyIcon = &currency;
    row.buyButton = &engine::MakeButton(root, "BuyButton", "Buy");
    row.infoButton = &engine::MakeButton(root, "InfoButton", "Info");
}

} // namespace game
