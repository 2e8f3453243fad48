#include "world/Screens.h"

#include "battle/BattleScene.h"
#include "core/Screens.h"
#include "world/EnergyManager.h"
#include "world/GameplayTutorialManager.h"
#include "world/HubScenes.h"
#include "world/LevelPanel.h"
#include "world/Levelsimulator.h"
#include "world/MiniGameScene.h"
#include "world/MiniGameScoreScreen.h"

namespace game {

void RegisterWorldScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "world";
    registry.RegisterScene(kArea, std::string(kTownScene), BuildTownScene);
    registry.RegisterScene(kArea, std::string(kMapScene), BuildMapScene);
    // The first battle is a battle scene with the tutorial's guided layer over it.
    registry.RegisterScene(kArea, std::string(kTutorialBattleScene), [](engine::Scene& scene) {
        BuildBattleScene(scene);
        GameplayTutorialManager::Build(scene);
    });
    registry.RegisterScene(kArea, std::string(kMiniGameScene),
                           [](engine::Scene& scene) { BuildMiniGameScene(scene); });
    registry.RegisterScene(kArea, MiniGameScoreScreen::kSceneName, MiniGameScoreScreen::BuildScene);
    registry.RegisterTemplate(kArea, MiniGameScoreScreen::kRewardTemplate,
                              MiniGameScoreScreen::BuildRewardTemplate);
    registry.RegisterTemplate(kArea, LevelPanel::kEnemyTemplate, LevelPanel::BuildEnemyTemplate);
    // Kept for completeness; nothing of the game makes them.
    registry.RegisterTemplate(kArea, EnergyManager::kTemplate, EnergyManager::BuildTemplate);
    registry.RegisterTemplate(kArea, Levelsimulator::kTemplate, Levelsimulator::BuildTemplate);
}

} // namespace game
