#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "shops/ShopRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

class TownShop;

// The holder of the town shop's stock: the weapons, rings and necklaces of the backend's store
// "TownShop", the limited tradable items and the boss items of the title data. The login reads the five
// stocks once and they stay as read for the whole run. Keeps the first instance (later copies are left
// alone and do nothing); kept across scenes. Backend answers arrive on the main thread.
class TownShopManager : public engine::Behaviour, public engine::SingleInstance<TownShopManager> {
public:
    using Action = std::function<void()>;
    using StoreItems = std::vector<platform::backend::StoreItem>;
    // Tables keyed by item id that keep the order in which the backend listed them.
    template <class V> using Table = std::vector<std::pair<std::string, V>>;

    static constexpr const char* kTownScene = "Town";
    static constexpr const char* kStoreId = "TownShop";
    static constexpr const char* kWeaponsCatalog = "Weapons";
    static constexpr const char* kRingsCatalog = "Rings";
    static constexpr const char* kNecklacesCatalog = "Necklaces";
    static constexpr const char* kEnjinTownShopKey = "EnjinTownShop";
    static constexpr const char* kSkinTownShopKey = "SkinTownShop";
    static constexpr const char* kBossTownShopKey = "BossTownShopDebug";
    static constexpr const char* kGotRingsLog = "Got Rings Shop Items";

    Table<ShopItem> EnjinShopStock;                   // the limited items, by item id
    Table<std::string> BossShopStock;                 // boss items: item id to a price text such as "BT150"
    std::map<std::string, std::string> skinShopStock; // stays empty: the skin shop keeps its own
    StoreItems ShopStock;                             // weapons, in store order
    StoreItems ringShopStock;
    StoreItems necklaceShopStock;
    std::int32_t playerEnjBalace = 0; // the "NJ" balance; nothing fetches it, so it stays 0
    bool EnjBalanceRecieved = false;
    // The town's shop of this visit while "Town" is the active scene; none elsewhere. The manager is its
    // only owner.
    std::shared_ptr<TownShop> theShop;
    // The player's pending tradable-item order, as the login copies it from the user data.
    std::string EnjinShopActiveOrder;
    std::map<std::string, std::int32_t> itemPrestigeDictionary; // not used by the shop

    static TownShopManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnDestroy() override;

    // Reads "EnjinTownShop", "SkinTownShop" and "BossTownShopDebug" in one request into the limited and
    // boss stocks, then runs onDone. A failed read is logged and onDone does not run.
    void GetTownShopDatafromTitle(Action onDone = {});
    // Each reads the store "TownShop" of its catalogue, appends the items to its stock in store order and
    // runs onDone. A failed read is logged and onDone does not run.
    void GetShopItemsFromStore(Action onDone = {});
    void GetRingShopItemsFromStore(Action onDone = {});
    void GetNecklaceShopItemsFromStore(Action onDone = {});
    void GetAllShopItems() { GetShopItemsFromStore(); }

    const Table<ShopItem>& GetEnjinShopStock() const { return EnjinShopStock; }
    const Table<std::string>& GetBossShopStock() const { return BossShopStock; }
    const std::map<std::string, std::string>& GetSkinShopStock() const { return skinShopStock; }
    const StoreItems& GetShopStock() const { return ShopStock; }
    const StoreItems& GetRingShopStock() const { return ringShopStock; }
    const StoreItems& GetNecklaceShopStock() const { return necklaceShopStock; }
    std::int32_t GetPlayerEnjBalace() const { return playerEnjBalace; }

    // The handler of the active-scene change.
    void OnEnteredTown(const std::string& previousScene, const std::string& newScene);

    // A boss price text split into its currency code and price ("BT150": BT, 150); none when the text
    // is not two letters of code followed by a whole number.
    static std::optional<std::pair<std::string, std::int32_t>> SplitBossPrice(std::string_view priceText);
    // The price of a limited item: base times (halving step + 1) when the item has a drop document,
    // then less the VIP discount percentage (truncated); the base price when it has none.
    static std::int32_t LimitedItemPrice(std::int32_t basePrice, std::optional<std::int32_t> currentHalving,
                                         float nftDiscount);
    // The same for an item id, with its cached drop document and the player's VIP row.
    static std::int32_t GetLimitedItemPrice(std::int32_t basePrice, const std::string& itemId);

    // The service object, as the first scene holds it.
    static TownShopManager& Build(engine::Scene& scene);

private:
    void ReadStore(const char* catalog, StoreItems TownShopManager::*stock, Action onDone, bool logRings);
    void ReadTitleData(const platform::backend::TitleData& data);

    engine::EventToken sceneToken;
    bool subscribed = false;
};

} // namespace game
