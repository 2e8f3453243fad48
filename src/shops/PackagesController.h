#pragma once

#include "engine/Behaviour.h"
#include "engine/Json.h"
#include "engine/SingleInstance.h"
#include "missions/RewardModel.h"
#include "platform/backend/BackendTypes.h"
#include "shops/PackagesView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Object;
} // namespace engine

namespace game {

// The custom data of a "Hot Deals" catalogue item: what the package holds beyond its bundle, and its
// value in percent as the card shows it.
struct HotDealItem {
    std::string ItemId;
    std::string CatalogVersion;
};
RECORD_JSON(HotDealItem, ItemId, CatalogVersion)

struct HotDealData {
    std::vector<HotDealItem> items;
    std::int32_t value = 0;
};
RECORD_JSON(HotDealData, items, value)

// What the card and the reward pop-up show of one "Hot Deals" item.
struct HotDealEntry {
    std::vector<RewardModel> rewards;
    std::string name;
    std::string description;
    std::int32_t price = 1; // whole US dollars
    std::int32_t value = 0;
};

struct PackagesData {
    std::vector<PackageInfo> packageInfos;
    std::map<std::string, HotDealEntry> catalogItems;

    void SetPackageInfos(std::vector<PackageInfo> infos) { packageInfos = std::move(infos); }
    const std::vector<PackageInfo>& GetPackageInfos() const { return packageInfos; }
    void SetCatalogItems(std::map<std::string, HotDealEntry> items) { catalogItems = std::move(items); }
    const HotDealEntry* GetCatalogItemById(const std::string& itemId) const;
    // Takes the first entry equal to info out of the list.
    void RemovePackage(const PackageInfo& info);
};

// The hot-deal packages of the town: the packages the backend unlocked for the player, as cards in a
// panel browsed with arrows, each bought with real money through IAPManager. Keeps the first live
// controller (a later one destroys its own object); not kept across scenes.
class PackagesController : public engine::Behaviour, public engine::SingleInstance<PackagesController> {
public:
    static constexpr const char* kUnlockPackage = "UnlockPackage";
    static constexpr const char* kCurrentPackagesKey = "CurrentPackages";
    static constexpr const char* kCatalog = "Hot Deals";
    static constexpr const char* kInternalCatalog = "Internal";
    static constexpr const char* kTemplateFolder = "Packages/";
    static constexpr double kHeroesReloadDelay = 5.0;
    // Every package the backend can unlock; each has its card template under kTemplateFolder.
    static const std::vector<std::string>& PackageNames();

    PackagesData packagesData;
    PackagesView packagesView;

    static PackagesController* Instance() { return SingleInstance::Instance(); }

    // Asks the backend to unlock the package (no loading overlay, no failure action). A refusal shows its
    // errorMessage in the pop-up; then a live controller reads the current packages again.
    static void UpdatePackage(const std::string& packageName);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Reads "Hot Deals" into the catalogue table and runs onSucces; a failed read is logged and keeps
    // the table.
    void ReadCatalogUpdate(std::function<void()> onSucces);
    // Reads "CurrentPackages" (the list in the key's order, empty without the key) and rebuilds the
    // cards. An unreadable value or a failed read is logged and changes nothing.
    void ReadCurrentPackages();
    const std::vector<PackageInfo>& GetPackageInfos() const { return packagesData.GetPackageInfos(); }

    // Buys the package with real money; the reward pop-up then shows what it held.
    void BuyPackage(const PackageInfo& packageInfo);
    void RemovePackage(const PackageInfo& packageInfo) { packagesData.RemovePackage(packageInfo); }

    void OpenPanel() { packagesView.OpenPanel(); }
    void ArrowRight() { packagesView.ArrowRight(); }
    void ArrowLeft() { packagesView.ArrowLeft(); }

    // The catalogue table of a "Hot Deals" reply: the bundles with custom data, in catalogue order.
    static std::map<std::string, HotDealEntry>
    ReadCatalog(const std::vector<platform::backend::CatalogItem>& items);

    // The controller with its town button and panel, under parent (the town's canvas).
    static PackagesController& Build(engine::Object& parent);
    // The card template of one package.
    static void BuildCard(engine::Object& root);

private:
    void SetupView();
};

} // namespace game
