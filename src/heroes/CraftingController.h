#pragma once

#include "engine/Behaviour.h"
#include "heroes/CraftingModel.h"
#include "heroes/CraftingView.h"

#include <cstdint>
#include <string>

namespace engine {
class Scene;
}

namespace game {

// The shard-chest screen (the added scene "CraftingPanel"): the chests of the "Weapons" and
// "Accessories" catalogues as two tabs, one chest at a time with its shard price, the items each chest
// can drop with their stock, and the opening through "OpenShardChest", after which the granted item is
// shown and the inventory read again.
class CraftingController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "CraftingPanel";
    static constexpr const char* kWeaponsCatalog = "Weapons";
    static constexpr const char* kAccessoriesCatalog = "Accessories";
    static constexpr const char* kRandomItem = "RandomItem";
    static constexpr const char* kShardDropKey = "ShardDropItem";
    static constexpr const char* kOpenShardChest = "OpenShardChest";
    static constexpr const char* kTimeOut = "Time out, connection error";

    CraftingModel craftingModel;
    CraftingView craftingView;
    int currentTabIndex = 0;
    int currentChestIndex = 0;

    void Start() override;

    void OpenCraftingPanel(bool active);
    void OpenWeaponsPanel(bool togglePanel);
    void OpenAccessoriesPanel(bool togglePanel);
    void ForwardChest();
    void BackwardChest();
    void CraftChest(std::uint32_t price, const std::string& currencyType, const std::string& itemId,
                    const std::string& catalogVersion);
    void ClosePanel();

    static void Build(engine::Scene& scene);

private:
    void LoadChests(const char* catalog, int tab);
    void SetupDrops();
    void OpenCurrentChest();
    void OnChestOpened(const std::string& grantedItem, const std::string& chestTrigger);
};

} // namespace game
