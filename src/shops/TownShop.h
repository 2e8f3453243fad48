#pragma once

#include "engine/Handle.h"
#include "heroes/ItemDB.h"
#include "missions/MissionTracker.h"
#include "platform/backend/BackendTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Button;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// What a tile hands the detail panel: the offer and the item record's texts and numbers.
struct ShopOffer {
    std::string itemID;
    std::string itemType;
    std::string currencyId;
    std::int32_t price = 0; // the base unit price; the panel applies the limited-item rule itself
    std::string heroClass;
    std::string itemDesc;
    std::string itemEffectSprite;
    std::int32_t atk = 0;
    std::int32_t def = 0;
    std::int32_t hp = 0;
    std::int32_t power = 0;
    std::int32_t percentage = 0;
    std::int32_t skillPower = 0;
    std::string category;
    bool enjinItem = false;
    std::string itemActualName;
    std::int32_t prestige = 0;
    bool PlayfabItemExchange = false;
};

// The town shop of one visit to the town: made by TownShopManager each time "Town" becomes the active
// scene, it finds the shop panel of the scene, fills its five sections with a tile per offer of the kept
// stocks, and runs the detail panel and the three kinds of purchase. Held by the manager alone (tiles
// and replies hold weak references), so a shop whose town was left is gone and its late replies are
// dropped. Main thread only.
class TownShop : public std::enable_shared_from_this<TownShop> {
public:
    static constexpr const char* kMainCanvas = "MainCanvas";
    static constexpr const char* kShopPanel = "Shop Panel";
    static constexpr const char* kSelectedPanel = "ShopItemSelectedPanel";
    static constexpr const char* kPriceTagTemplate = "ShopPriceTag";
    static constexpr const char* kNotEnoughFunds = "Not enough funds for purchase";
    static constexpr const char* kHalvingFormat = "Remain: {0}/{1} \n Halving: {2}";
    static constexpr const char* kBuyItemFromShop = "BuyItemFromShop";
    static constexpr const char* kBuyEnjinItemFromShop = "BuyEnjinItemFromShopDev";
    static constexpr const char* kBuyBossItemFromShop = "BuyBossItemFromShop";

    engine::Handle<engine::Object> shopPanel;
    engine::Handle<engine::Object> shopContent;
    engine::Handle<engine::Object> shopEnjinContent;
    engine::Handle<engine::Object> shopBossContent;
    engine::Handle<engine::Object> shopSkinContent; // found, never filled: skins have their own shop
    engine::Handle<engine::Object> shopRingContent;
    engine::Handle<engine::Object> shopNecklaceContent;
    engine::Handle<engine::Object> itemSelectedPanel;
    MissionTracker missionTracker{TaskType::Profile};

    // Finds the panel in scene and builds the sections: weapons, limited items, boss items, rings,
    // necklaces. A scene without the panel gives a shop with nothing to fill (logged).
    static std::shared_ptr<TownShop> Create(engine::Scene& scene);

    void GetStoreItemsNEW(engine::Object& content);
    void GetStoreRingsItems(engine::Object& content);
    void GetStoreNecklaceItems(engine::Object& content);
    void GetEnjinStoreItemsNEW(engine::Object& content);
    void GetBossShopStoreItems(engine::Object& content);

    // The detail panel of an offer: quantity 1, the price for the quantity, the funds check and the
    // purchase action.
    void OpenITemSelectedPanel(const ShopOffer& offer);
    // Whether the player can pay price × amount in currencyCode: a balance, or one inventory entry of
    // the token that alone holds the total; never for an unknown code or a total out of range.
    static bool CheckForEnoughFunds(std::int32_t price, std::int32_t amount, const std::string& currencyCode);
    static void AddItemCount(std::int32_t& quantity);
    static void SubItemCount(std::int32_t& quantity);
    // price and spentAmount: the total of the purchase.
    void TryToBuyTheShopItem(const std::string& itemID, const std::string& currencyId, std::int32_t price,
                             std::int32_t amount, const std::string& category);
    void TryToBuyEnjinItem(const std::string& itemId, const std::string& itemName, std::int32_t amount,
                           bool walletNeeded, const std::string& itemCat, const std::string& spentItemId,
                           std::int32_t spentAmount);
    void TryToBuyBossItem(const std::string& itemId, const std::string& category, std::int32_t amount,
                          const std::string& itemCat, const std::string& itemName, bool walletNeeded,
                          const std::string& spentItemId, std::int32_t spentAmount);
    // "PT": "Premium Event Token", "BT": "Boss Token", any other code: "".
    static std::string GetItemNameFromCurrencyCode(const std::string& code);
    static void ShowError(const std::string& message);
    // "Hero: " and the class; the limited and boss tiles of an earlier build wrote it without the blank.
    static std::string HeroClassLine(const ItemDB& record, bool withBlank = true);

    // Whether a purchase is waiting for its reply (the purchase button stays disabled meanwhile).
    bool purchasing() const { return purchasing_; }
    // The quantity the detail panel shows.
    std::int32_t quantity() const;

private:
    struct Selection;
    enum class Kind { Store, Limited, Boss };

    TownShop() = default;
    void Find(engine::Scene& scene);
    void BuildSections();
    void BuildStoreSection(engine::Object& content, const std::vector<platform::backend::StoreItem>& stock);
    // A tile with the item's picture under content, its price tag, and a tap that opens the panel.
    engine::Object* MakeTile(engine::Object& content, const ItemDB& record, const std::string& itemId);
    ShopOffer OfferOf(const std::string& itemId, const ItemDB& record) const;
    void BindTap(engine::Object& tile, ShopOffer offer);
    void RefreshPurchaseButton();
    void Purchase(Kind kind);
    void BuyWith(const char* function, const std::string& itemId, const std::string& category,
                 std::int32_t amount, std::function<void()> onBought);
    void OpenRewardPanel(const std::string& itemId, std::int32_t amount);

    std::shared_ptr<Selection> selection_;
    bool purchasing_ = false;
};

} // namespace game
