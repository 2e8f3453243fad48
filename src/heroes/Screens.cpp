/*
 * Fills a registry with the builders of the heroes area, each filed under a name that its own
 * class defines. Scenes and templates go through separate calls, and only functions are handed
 * over, so registering does not itself build a screen.
 */
#include "heroes/Screens.h"

#include "core/Screens.h"
#include "engine/Object.h"
#include "heroes/ArmoryManager.h"
#include "heroes/CraftingController.h"
#include "heroes/CraftingView.h"
#include "heroes/HeroItemHandler.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/InventoryHUB.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/MergeController.h"
#include "heroes/MergeView.h"
#include "heroes/SkinsManager.h"
#include "heroes/TeamSelection.h"

namespace game {

void RegisterHeroesScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "heroes";
    registry.RegisterScene(kArea, TeamSelection::kSceneName, TeamSelection::Build);
    registry.RegisterScene(kArea, SkinsManager::kSceneName, SkinsManager::Build);
    registry.RegisterScene(kArea, ArmoryManager::kSceneName, ArmoryManager::Build);
    registry.RegisterScene(kArea, HeroStoreManager::kPanelName, HeroStoreManager::BuildPanel);
    registry.RegisterScene(kArea, CraftingController::kSceneName, CraftingController::Build);
    registry.RegisterScene(kArea, MergeController::kSceneName, MergeController::Build);
    // MergeView's tileTemplate starts from this same constant, so the registered name and the one
    // the view holds by default cannot drift apart.
    registry.RegisterTemplate(kArea, MergeView::kTileTemplate, MergeView::BuildTile);
    registry.RegisterTemplate(kArea, CraftingView::kDropTileTemplate, CraftingView::BuildDropTile);
    // The lambda gives the registry a callable that takes just the root and returns nothing,
    // whatever else the builder's own signature has.
    registry.RegisterTemplate(kArea, InventoryHUB::kItemSlotTemplate,
                              [](engine::Object& root) { InventoryHUB::BuildItemSlot(root); });
    registry.RegisterTemplate(kArea, InventoryItemHandler::kTemplate,
                              [](engine::Object& root) { InventoryItemHandler::Build(root); });
    registry.RegisterTemplate(kArea, HeroItemHandler::kTemplate,
                              [](engine::Object& root) { HeroItemHandler::Build(root); });
}

} // namespace game
