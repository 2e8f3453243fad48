#pragma once

#include "core/AssetsManager.h"
#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "missions/RewardModel.h"
#include "platform/backend/BackendTypes.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
class Scene;
class Text;
class Toggle;
} // namespace engine

namespace platform::ads {
struct AdError;
struct AdInfo;
struct AdPlacement;
} // namespace platform::ads

namespace game {

// One entry of a card's contents list.
struct ItemData {
    std::string itemName;
    AssetsManager::Sprite itemSprite;
    std::int32_t amount = 0;
    bool operator==(const ItemData&) const = default;
};

// One card of the exchange shop's deal or package list, as the card shows it and as the reward pop-up
// shows it after the purchase.
struct ExchangeOffer {
    std::string itemId;
    std::string name;
    AssetsManager::Sprite sprite; // the package's own picture; empty for a deal
    std::int32_t price = 1;       // whole US dollars
    std::int32_t remaining = 0;   // deals: how many more the player may own
    std::int32_t limit = 0;       // deals: how many the player may own
    std::vector<ItemData> contents;
    std::vector<RewardModel> rewards;
};

// A real-money gem pack of the "IAP Store".
struct GemPack {
    std::int32_t price = 0; // whole US dollars
    std::int32_t gems = 0;
};

// The exchange shop, the added scene "ExchangePanel": gems for other currencies, real-money gem packs,
// the day's deals and the package chains, and two advert offers (food, a pick-axe). The town's exchange
// building opens it; other screens open it at a tab. Each showing plays "Popup" and tells the campaign
// {"Exchange": "Open"}; the first start sets up the advert tiles and reads both lists. The deal list is
// rebuilt when the deal day ends, counted down on the server clock once a second. What the lists hold
// is decided by the static rules from the catalogue and the player's inventory. The panel's live
// controller is the one reached (the last one built).
class ExchangeManager : public engine::Behaviour, public engine::SingleInstance<ExchangeManager> {
public:
    static constexpr const char* kSceneName = "ExchangePanel";
    static constexpr const char* kDealTemplate = "Exchange/DealView";
    static constexpr const char* kPackageTemplate = "Exchange/PackageView";
    static constexpr const char* kCartType = "ExchangeShop";
    static constexpr const char* kGemPackItemType = "Gems";
    static constexpr const char* kGemPackBusinessId = "Gem Package";
    static constexpr const char* kFoodScript = "GrantFoodForAD";
    static constexpr const char* kMineScript = "GrantMineTicketForAD";
    static constexpr const char* kAdFailed = "Failed to load the ads, please try again";
    static constexpr const char* kAdFailedLog = "Something went wrong with loading ads from the host";
    static constexpr const char* kNotSold = "This exchange is not on offer";
    static constexpr std::int32_t kFoodMission = 4;
    static constexpr std::int32_t kAdFood = 10;
    static constexpr std::int32_t kAdPickAxes = 1;
    // The gem exchange's offers, as the tab's buttons pass them.
    static const std::vector<std::string>& ExchangeOffers();
    // The gem packs, as the tab's buttons pass them.
    static const std::vector<std::string>& GemPacks();

    engine::Handle<engine::Object> dealsParent;
    engine::Handle<engine::Object> packageParent;
    engine::Handle<engine::Text> remainTimeForDeals;
    std::map<std::string, platform::backend::CatalogItem> dealItems;
    std::map<std::string, platform::backend::CatalogItem> packageItems;
    engine::UtcTime serverTime{};
    engine::UtcTime::duration remainTime{};
    engine::Handle<engine::Toggle> exchangeTab;
    engine::Handle<engine::Toggle> packageTab;
    engine::Handle<engine::Object> adToFoodItem;
    engine::Handle<engine::Object> adToMineTicketItem;
    // The cards of the last refresh, as they were listed.
    std::vector<ExchangeOffer> deals;
    std::vector<ExchangeOffer> packages;

    static ExchangeManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // Clears both lists and reads them again: the server time, then the deals with the inventory read
    // again; beside it the inventory, then the packages. A failed read is logged and leaves its list
    // empty; an answer to an earlier refresh is dropped.
    void UpdateShop();
    void OpenBossTab();
    void OpenMineTab();
    void OpenPackageTab();
    void ClosePanel();

    // The gem exchange: asks to confirm, then buys the item for gems in the exchange's store.
    void ExchangeGemsToOtherCurrency(const std::string& itemId);
    // A gem pack for real money.
    void PurchaseGemRequest(const std::string& id);
    // A deal or package for real money; the lists are read again whatever the store answers.
    void BuyPackage(const std::string& itemId, const std::string& catalogVersion, std::int32_t price,
                    std::vector<RewardModel> rewards);

    // The advert offers: each tile shows while its offer is unused today.
    void CheckIfAdIsReady();
    void WatchAdForFood();
    void WatchAdForMine();
    void HandleShowResultForFood(const platform::ads::AdPlacement& placement,
                                 const platform::ads::AdInfo& info);
    void HandleShowResultForMine(const platform::ads::AdPlacement& placement,
                                 const platform::ads::AdInfo& info);
    static void AdFailedLoad(const platform::ads::AdError& error, const platform::ads::AdInfo& info);

    // The town building's action.
    static void OpenExchangeShop();
    // Opens the shop (or takes the open one) and switches to a tab: the gem exchange for the boss keys
    // and the pick-axes, or the packages.
    enum class Tab { Boss, Mine, Package };
    static void OpenAtTab(Tab tab);

    // The panel with its tabs: the gem exchange with the advert tiles, the gem packs, the deals with
    // their countdown and the packages; the cards are the templates kDealTemplate and kPackageTemplate.
    static void BuildScene(engine::Scene& scene);

    static constexpr const char* kDealsCatalog = "Daily Deals";
    static constexpr const char* kPackagesCatalog = "Packages";
    static constexpr const char* kExchangeCatalog = "ExchangeShop";
    static constexpr const char* kExchangeStore = "Regular Exchange Shop";
    static constexpr const char* kGemPackCatalog = "IAP Store";

    // The gem price of an exchange item, by the words its id holds (case-sensitive, first rule wins).
    static std::int32_t ChooseItemPrice(std::string_view itemId);
    // Price and gems of a gem pack; an unknown pack is worth nothing.
    static GemPack GemPackOf(std::string_view id);
    // The confirmation asked before a gem exchange: "Confirm_exchange", the gem price, "for", the item id.
    static std::string ConfirmExchangeText(std::string_view itemId);
    // The last virtual-currency price of a deal or package (1 when it has none).
    static std::int32_t BundlePrice(const platform::backend::CatalogItem& item);

    // The deals of serverTime's UTC weekday that the player may still own, in catalogue order.
    static std::vector<ExchangeOffer>
    BuildDealList(const std::vector<platform::backend::CatalogItem>& catalog,
                  const std::vector<platform::backend::ItemInstance>& inventory, engine::UtcTime serverTime);
    // The packages of each chain the player may buy now, in catalogue order.
    static std::vector<ExchangeOffer>
    BuildPackageList(const std::vector<platform::backend::CatalogItem>& catalog,
                     const std::vector<platform::backend::ItemInstance>& inventory);

    // "Time till next deal: ..." for the time left from serverTime to the next UTC midnight.
    static std::string DealCountdownText(engine::UtcTime serverTime);
    // The same for a span left (a span below zero reads as zero).
    static std::string DealCountdownText(std::chrono::seconds remain);
    // The icon of that name ("" when there is none), and the display name of a currency code (the code
    // itself when the game does not know it).
    static AssetsManager::Sprite IconOf(const std::string& name);
    static std::string CurrencyName(const std::string& code);
    // The card texts.
    static std::string PriceText(std::int32_t price) { return std::to_string(price) + "$"; }
    static std::string LimitText(const ExchangeOffer& deal) {
        return std::to_string(deal.remaining) + "/" + std::to_string(deal.limit);
    }
    static std::string PackageContentText(const ItemData& entry) {
        return entry.itemName + " x" + std::to_string(entry.amount);
    }

private:
    void ShowDeals(std::uint64_t refresh, const std::vector<platform::backend::CatalogItem>& catalog,
                   const std::vector<platform::backend::ItemInstance>& inventory);
    void ShowPackages(std::uint64_t refresh, const std::vector<platform::backend::CatalogItem>& catalog,
                      const std::vector<platform::backend::ItemInstance>& inventory);
    void ReadDeals(std::uint64_t refresh);
    void ReadPackages(std::uint64_t refresh, const std::vector<platform::backend::ItemInstance>& inventory);
    void BuyExchangeItem(const std::string& itemId,
                         const std::vector<platform::backend::CatalogItem>& catalog);
    engine::Routine Countdown(engine::UtcTime deadline);
    // The grants of a watched advert; they go on when the shop has closed meanwhile.
    static void GrantFood(engine::Handle<ExchangeManager> shop);
    static void GrantPickAxe(engine::Handle<ExchangeManager> shop);

    std::uint64_t refresh_ = 0; // counts the refreshes; an answer of an older one is dropped
    engine::RoutineHandle countdown_;
};

} // namespace game
