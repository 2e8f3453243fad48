/*
 * Fills the screen registry with the builders of the "world" area: scenes under their scene names
 * and templates under their template keys. Nothing is built here; each entry pairs a name with a
 * function that fills a scene or a root object when called. Most names come from constants of the
 * class that builds the screen, so callers that open it by the same constant stay in step. A new
 * world screen needs its entry here.
 */
#include "world/Screens.h"

#include "battle/BattleScene.h"
#include "core/Screens.h"
#include "world/BattlePassItemSOMView.h"
#include "world/BossPanel.h"
#include "world/CampaignManager.h"
#include "world/CampaignMenuHandler.h"
#include "world/EnergyManager.h"
#include "world/EventStageView.h"
#include "world/GameplayTutorialManager.h"
#include "world/HubScenes.h"
#include "world/LevelPanel.h"
#include "world/Levelsimulator.h"
#include "world/MiniGameScene.h"
#include "world/MiniGameScoreScreen.h"
#include "world/MiningManager.h"
#include "world/PuzzleButton.h"
#include "world/RewardEntryHandler.h"
#include "world/SOMShopItemView.h"
#include "world/ShopItemHandler.h"
#include "world/UnderworldManager.h"

namespace game {

void RegisterWorldScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "world";
    registry.RegisterScene(kArea, std::string(kTownScene), BuildTownScene);
    // TownBuildingLockManager::LoadMapScene asks the loading service for this same kMapScene.
    registry.RegisterScene(kArea, std::string(kMapScene), BuildMapScene);
    // The first battle is a battle scene with the tutorial's guided layer over it.
    registry.RegisterScene(kArea, std::string(kTutorialBattleScene), [](engine::Scene& scene) {
        // Both builders fill the same scene, the battle first, so the guided layer is added to a
        // scene that already holds it.
        BuildBattleScene(scene);
        GameplayTutorialManager::Build(scene);
    });
    // The lambda passes the scene alone and drops any result, so the entry is a plain call that
    // returns nothing.
    registry.RegisterScene(kArea, std::string(kMiniGameScene),
                           [](engine::Scene& scene) { BuildMiniGameScene(scene); });
    registry.RegisterScene(kArea, MiniGameScoreScreen::kSceneName, MiniGameScoreScreen::BuildScene);
    registry.RegisterScene(kArea, CampaignMenuHandler::kSceneName, CampaignMenuHandler::BuildScene);
    // The campaign's conversation overlay, which the login scene holds.
    registry.RegisterScene(kArea, CampaignManager::kSceneName,
                           [](engine::Scene& scene) { CampaignManager::Build(scene); });
    registry.RegisterTemplate(kArea, MiniGameScoreScreen::kRewardTemplate,
                              MiniGameScoreScreen::BuildRewardTemplate);
    registry.RegisterTemplate(kArea, LevelPanel::kEnemyTemplate, LevelPanel::BuildEnemyTemplate);
    registry.RegisterScene(kArea, UnderworldManager::kSceneName, UnderworldManager::Build);
    registry.RegisterScene(kArea, BossPanel::kSceneName, BossPanel::Build);
    registry.RegisterScene(kArea, MiningManager::kSceneName, MiningManager::Build);
    registry.RegisterTemplate(kArea, PuzzleButton::kTemplate, PuzzleButton::BuildTemplate);
    // The key is "World/SOMShopItem"; BuildTemplate receives the root object to fill.
    registry.RegisterTemplate(kArea, SOMShopItemView::kTemplate, SOMShopItemView::BuildTemplate);
    registry.RegisterTemplate(kArea, BattlePassItemSOMView::kTemplate, BattlePassItemSOMView::BuildTemplate);
    // The event screens' rows; the screens themselves stand in the town and on the map.
    registry.RegisterTemplate(kArea, EventStageView::kTemplate, EventStageView::BuildTemplate);
    // Shop_EventsManager copies this key, "World/EventShopItem", into shopItemTemplate and hands
    // it to BuildShopRows, so key and builder must stay paired.
    registry.RegisterTemplate(kArea, ShopItemHandler::kTemplate, ShopItemHandler::BuildTemplate);
    // Kept for completeness; nothing of the game makes them.
    registry.RegisterTemplate(kArea, RewardEntryHandler::kTemplate, RewardEntryHandler::BuildTemplate);
    registry.RegisterTemplate(kArea, EnergyManager::kTemplate, EnergyManager::BuildTemplate);
    registry.RegisterTemplate(kArea, Levelsimulator::kTemplate, Levelsimulator::BuildTemplate);
}

} // namespace game
