/*
 * Turns the kept stocks into tappable tiles under the town's shop panel, and supplies the funds,
 * quantity and error helpers that the detail panel uses. Create first locates the section
 * contents, then fills those it found. A section builder joins each stock entry with its item
 * record, makes a tile and a price tag, and copies what the detail panel needs into a ShopOffer.
 * The tap keeps that offer by value and reaches the shop through a weak reference, so tiles never
 * keep a shop alive.
 */
#include "shops/TownShop.h"

#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"
#include "protocol/TownShopPrices.h"
#include "shops/TownShopManager.h"

namespace game {

namespace prices = protocol::shopprices;
using engine::Log;

namespace {

engine::Text* TextOf(engine::Object* object) {
    return object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
}

void SetText(engine::Object* object, const std::string& text) {
    if (engine::Text* label = TextOf(object))
        label->text = text;
}

// Shows the child of parent named code and hides the rest; the price text itself stays.
void ShowIcon(engine::Object* parent, const std::string& code, bool hideOthers) {
    if (!parent)
        return;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::Object& icon = parent->child(i);
        if (icon.GetComponent<engine::Image>() == nullptr)
            continue;
        // The callers here pass hideOthers as false, so the matching icon is switched on and the
        // others stay as the template left them.
        if (icon.name() == code)
            icon.SetActive(true);
        else if (hideOthers)
            icon.SetActive(false);
    }
}

std::int32_t StarsOf(const ItemDB& record) {
    const auto& mapping = PlayerInventory::RarityMapping();
    const auto found = mapping.find(record.Rarity);
    // A rarity missing from the mapping counts as zero stars, so the item is still shown.
    return found == mapping.end() ? 0 : found->second;
}

// The funds of one token entry that alone holds the total.
bool TokenPays(const prices::CurrencyPayment& payment, std::int32_t total) {
    const auto owned = PlayerInventory::GetOwnedItems();
    if (!owned)
        return false;
    for (const auto& item : *owned) {
        // The payment decides which id identifies the token: that of the single owned entry or the
        // item id its copies share.
        const std::string& id = (payment.byInstanceId ? item.uniqueId : item.itemId).value_or(std::string());
        // Counts are not added up across entries: two entries of 6 do not pay a total of 10.
        if (id == payment.id && prices::Affordable(item.count, total))
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<TownShop> TownShop::Create(engine::Scene& scene) {
    // The constructor is private, so make_shared cannot call it. The shared_ptr must exist before
    // BuildSections, because BindTap uses weak_from_this, which gives an empty reference for an
    // object no shared_ptr owns; the taps would then do nothing.
    std::shared_ptr<TownShop> shop(new TownShop());
    shop->Find(scene);
    shop->BuildSections();
    return shop;
}

void TownShop::Find(engine::Scene& scene) {
    engine::Object* canvas = nullptr;
    // Only root objects are compared, and the search stops at the first one with the name.
    for (std::size_t i = 0; i < scene.rootCount() && !canvas; ++i)
        if (scene.root(i).name() == kMainCanvas)
            canvas = &scene.root(i);
    engine::Object* panel = canvas ? canvas->Find(kShopPanel) : nullptr;
    // Returning here leaves all the handles empty, which BuildSections treats as no section to
    // fill.
    if (!panel) {
        Log::Error("The town has no {}/{}; the shop has nothing to fill", kMainCanvas, kShopPanel);
        return;
    }
    shopPanel = panel;
    // Each section is looked up by itself, so a missing one leaves its own handle empty and the
    // others are still filled. The paths follow the object names in the scene; renaming an object
    // there empties its section.
    shopContent = panel->Find("Background/InventoryPanel/WeaponsView/Viewport/Content");
    shopEnjinContent = panel->Find("Background/InventoryPanel/NFTWeaponsView/Viewport/Content");
    shopBossContent = panel->Find("Background/InventoryPanel/FiendWeaponView/Viewport/Content");
    shopSkinContent = panel->Find("Background/InventoryPanel/WeaponsView/Viewport/SkinContent");
    shopRingContent = panel->Find("Background/InventoryPanel/WeaponsView/Viewport/RingContent");
    shopNecklaceContent = panel->Find("Background/InventoryPanel/WeaponsView/Viewport/NecklaceContent");
    itemSelectedPanel = panel->Find(kSelectedPanel);
}

void TownShop::BuildSections() {
    // Pairs a content handle with the member function that fills it and skips contents that were
    // not found.
    const auto fill = [this](const engine::Handle<engine::Object>& content,
                             void (TownShop::*build)(engine::Object&)) {
        if (engine::Object* object = content.Get())
            (this->*build)(*object);
    };
    fill(shopContent, &TownShop::GetStoreItemsNEW);
    fill(shopEnjinContent, &TownShop::GetEnjinStoreItemsNEW);
    fill(shopBossContent, &TownShop::GetBossShopStoreItems);
    fill(shopRingContent, &TownShop::GetStoreRingsItems);
    fill(shopNecklaceContent, &TownShop::GetStoreNecklaceItems);
}

void TownShop::GetStoreItemsNEW(engine::Object& content) {
    if (const TownShopManager* manager = TownShopManager::Instance())
        BuildStoreSection(content, manager->GetShopStock());
}

void TownShop::GetStoreRingsItems(engine::Object& content) {
    if (const TownShopManager* manager = TownShopManager::Instance())
        BuildStoreSection(content, manager->GetRingShopStock());
}

void TownShop::GetStoreNecklaceItems(engine::Object& content) {
    if (const TownShopManager* manager = TownShopManager::Instance())
        BuildStoreSection(content, manager->GetNecklaceShopStock());
}

engine::Object* TownShop::MakeTile(engine::Object& content, const ItemDB& record, const std::string& itemId) {
    GameManager* game = GameManager::Instance();
    const InventoryHUB* hub = InventoryHUB::Instance();
    // Without a hub the slot's default template name is used, so tiles do not depend on the hub
    // being present.
    const std::string slot = hub ? hub->itemSlotTemplate : InventoryHUB::kItemSlotTemplate;
    engine::Object* tile = game ? game->CreateGO(slot, &content) : nullptr;
    // The caller gets null when either the game manager or the slot is missing, and goes on with
    // its next stock entry.
    if (!tile) {
        Log::Error("No item slot to show {} in the town shop", itemId);
        return nullptr;
    }
    tile->SetName(itemId);
    if (auto* image = tile->GetComponent<engine::Image>())
        image->sprite = GameManager::GameSprite(record.itemSprite);
    // The tile's label is the item's name, as the player reads it.
    engine::MakeText(*tile, "Label", record.weaponName.empty() ? itemId : record.weaponName);
    return tile;
}

// Copies only what the record knows. The currency, the price and the flag for a limited or boss
// item are left at their defaults, and each section builder sets them before it binds the tap.
ShopOffer TownShop::OfferOf(const std::string& itemId, const ItemDB& record) const {
    ShopOffer offer;
    offer.itemID = itemId;
    offer.itemType = record.type;
    offer.heroClass = HeroClassLine(record);
    offer.itemDesc = record.skillDescription;
    offer.itemEffectSprite = record.skillIcon;
    offer.atk = record.attack;
    offer.def = record.defence;
    offer.hp = record.health;
    // Without a passive effect both numbers stay 0, which the detail panel reads as nothing to
    // append to the description.
    if (record.passiveEffect) {
        offer.power = record.passiveEffect->power;
        offer.percentage = record.passiveEffect->percentage;
    }
    // Despite its name this carries the star count, and the panel writes it to the star text.
    offer.skillPower = StarsOf(record);
    offer.category = record.category;
    offer.itemActualName = record.weaponName;
    return offer;
}

std::string TownShop::HeroClassLine(const ItemDB& record, bool withBlank) {
    return (withBlank ? "Hero: " : "Hero:") + record.heroClass;
}

void TownShop::BindTap(engine::Object& tile, ShopOffer offer) {
    engine::Button* button = tile.GetComponent<engine::Button>();
    // A button already on the slot is reused, so the tile does not get a second one.
    if (!button)
        button = &tile.AddComponent<engine::Button>();
    std::weak_ptr<TownShop> self = weak_from_this();
    // The listener is added to whatever the button already has, so this should run once per tile;
    // a second call would open the panel twice per tap.
    button->onClick.AddListener([self, offer] {
        if (auto shop = self.lock())
            shop->OpenITemSelectedPanel(offer);
    });
}

// One tile per store offer: each non-zero price writes the tag's text, shows its icon and adds a tap with
// that code and price, so the last non-zero price is the one the panel ends up with.
void TownShop::BuildStoreSection(engine::Object& content,
                                 const std::vector<platform::backend::StoreItem>& stock) {
    GameManager* game = GameManager::Instance();
    for (const auto& item : stock) {
        const auto record = PlayerInventory::GetItemDataBase(item.ItemId);
        if (!record) {
            Log::Warning("The town shop has no item record of {}; its tile is left out", item.ItemId);
            continue;
        }
        engine::Object* tile = MakeTile(content, *record, item.ItemId);
        // The tag is created under the tile. If that fails, the tile itself stays visible but gets
        // neither price nor tap.
        engine::Object* tag = tile && game ? game->CreateGO(kPriceTagTemplate, tile) : nullptr;
        if (!tag)
            continue;
        const auto price = prices::StoreItemPrice(item.VirtualCurrencyPrices);
        if (!price)
            continue; // nothing to pay it with: shown without a price or a tap
        // The same code and price pair feeds the tag, the icon and the offer, so the tile and the
        // detail panel agree on the currency.
        SetText(tag, std::to_string(price->second));
        // The currency icons sit under the tag's first child and are named by currency code. A tag
        // without children gives null, which ShowIcon ignores.
        ShowIcon(tag->childCount() > 0 ? &tag->child(0) : nullptr, price->first, false);
        ShopOffer offer = OfferOf(item.ItemId, *record);
        offer.currencyId = price->first;
        offer.price = price->second;
        BindTap(*tile, std::move(offer));
    }
}

void TownShop::GetEnjinStoreItemsNEW(engine::Object& content) {
    const TownShopManager* manager = TownShopManager::Instance();
    GameManager* game = GameManager::Instance();
    if (!manager)
        return;
    for (const auto& [itemId, shopItem] : manager->GetEnjinShopStock()) {
        const auto record = PlayerInventory::GetItemDataBase(itemId);
        if (!record) {
            Log::Warning("The town shop has no item record of {}; its tile is left out", itemId);
            continue;
        }
        engine::Object* tile = MakeTile(content, *record, itemId);
        engine::Object* tag = tile && game ? game->CreateGO(kPriceTagTemplate, tile) : nullptr;
        if (!tag)
            continue;
        // The tag shows the price after the limited-item rule, while the offer below keeps the
        // base price. The panel applies the rule itself, so passing on the adjusted price would
        // apply it twice.
        SetText(tag, std::to_string(TownShopManager::GetLimitedItemPrice(shopItem.itemPrice, itemId)));
        ShowIcon(tag->childCount() > 0 ? &tag->child(0) : nullptr, shopItem.currencyCode, false);
        ShopOffer offer = OfferOf(itemId, *record);
        offer.currencyId = shopItem.currencyCode;
        offer.price = shopItem.itemPrice;
        // This flag makes the detail panel treat the offer as Kind::Limited, which selects the
        // cloud function used to buy it.
        offer.enjinItem = true;
        BindTap(*tile, std::move(offer));
    }
}

void TownShop::GetBossShopStoreItems(engine::Object& content) {
    const TownShopManager* manager = TownShopManager::Instance();
    GameManager* game = GameManager::Instance();
    if (!manager)
        return;
    for (const auto& [itemId, priceText] : manager->GetBossShopStock()) {
        const auto record = PlayerInventory::GetItemDataBase(itemId);
        // A boss price is one text holding both the currency code and the number. An entry needs a
        // record and a price that splits; failing either, it is left out with one warning.
        const auto split = TownShopManager::SplitBossPrice(priceText);
        if (!record || !split) {
            Log::Warning("The town shop cannot show the boss item {} ({}); its tile is left out", itemId,
                         priceText);
            continue;
        }
        engine::Object* tile = MakeTile(content, *record, itemId);
        engine::Object* tag = tile && game ? game->CreateGO(kPriceTagTemplate, tile) : nullptr;
        if (!tag)
            continue;
        // Drops the two leading characters, so a price text such as "BT25" shows "25" on the tag.
        SetText(tag, priceText.substr(2));
        ShowIcon(tag->childCount() > 0 ? &tag->child(0) : nullptr, split->first, false);
        ShopOffer offer = OfferOf(itemId, *record);
        offer.currencyId = split->first;
        offer.price = split->second;
        offer.PlayfabItemExchange = true;
        BindTap(*tile, std::move(offer));
    }
}

// Compares the total with what the profile, the manager or the inventory holds at this moment, so
// the answer can change after a purchase and has to be asked again. A payment that is neither a
// balance nor a token leaves the result false.
bool TownShop::CheckForEnoughFunds(std::int32_t price, std::int32_t amount, const std::string& currencyCode) {
    const std::int32_t total = prices::Total(price, amount);
    const prices::CurrencyPayment payment = prices::PaymentOf(currencyCode);
    bool enough = false;
    if (payment.kind == prices::CurrencyPayment::Kind::Balance) {
        std::int64_t funds = 0;
        // Three codes are read from the profile; any other balance code falls through to the
        // manager's balance. A new balance currency therefore needs its own branch here, or it
        // would be checked against the wrong funds. Without a manager the funds stay 0.
        if (currencyCode == "GD")
            funds = Profile::GetGold();
        else if (currencyCode == "GM")
            funds = Profile::GetGem();
        else if (currencyCode == "RN")
            funds = Profile::GetMagicRune();
        else if (const TownShopManager* manager = TownShopManager::Instance())
            funds = manager->GetPlayerEnjBalace();
        enough = prices::Affordable(funds, total);
        if (currencyCode != "NJ")
            Log::Message("Checking for Price {}: {}", currencyCode, enough ? "True" : "False");
    } else if (payment.kind == prices::CurrencyPayment::Kind::Token) {
        enough = TokenPays(payment, total);
    }
    Log::Message("Final Checking for Price: {}", enough ? "True" : "False");
    return enough;
}

void TownShop::AddItemCount(std::int32_t& quantity) {
    // The step is taken first and then limited, so a tap at the maximum leaves the quantity
    // unchanged and the caller needs no check.
    quantity = std::min(quantity + 1, prices::kMaxQuantity);
}

void TownShop::SubItemCount(std::int32_t& quantity) {
    // The same limit at the lower end keeps the quantity from falling below the minimum.
    quantity = std::max(quantity - 1, prices::kMinQuantity);
}

std::string TownShop::GetItemNameFromCurrencyCode(const std::string& code) {
    return std::string(prices::PaymentOf(code).spentName);
}

// Static, so a button listener or a late reply can report an error without a live shop.
void TownShop::ShowError(const std::string& message) {
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(message);
    else
        Log::Error("No pop-up to show: {}", message);
}

} // namespace game
