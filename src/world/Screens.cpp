#include "world/Screens.h"

#include "battle/BattleScene.h"
#include "core/Screens.h"
#include "world/GameplayTutorialManager.h"
#include "world/HubScenes.h"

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
}

} // namespace game
