/*
 * Enters the scenes and templates of this area in the ScreenRegistry, pairing a name with the
 * function that builds it; the build functions are passed as values and are not called in this
 * function.
 */
#include "missions/Screens.h"

#include "core/Screens.h"
#include "missions/AchievementPanelHandler.h"
#include "missions/BattlePassController.h"
#include "missions/DailyLoginController.h"
#include "missions/QuestManager.h"
#include "missions/RewardController.h"
#include "missions/RewardManager.h"
#include "missions/SpinWheelController.h"

namespace game {

void RegisterMissionsScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "missions";
    registry.RegisterScene(kArea, RewardController::kPanelName, RewardController::BuildPanel);
    registry.RegisterScene(kArea, DailyLoginController::kSceneName, DailyLoginController::Build);
    // SpinWheelController::ClosePanel closes the scene by the same kSceneName, so the name
    // registered here has to stay that constant.
    registry.RegisterScene(kArea, SpinWheelController::kSceneName, SpinWheelController::Build);
    registry.RegisterScene(kArea, BattlePassController::kSceneName, BattlePassController::Build);
    registry.RegisterTemplate(kArea, BattlePassItemView::kTemplate, BattlePassItemView::BuildTemplate);
    registry.RegisterScene(kArea, QuestManager::kSceneName, QuestManager::BuildScene);
    registry.RegisterScene(kArea, AchievementPanelHandler::kSceneName, AchievementPanelHandler::BuildScene);
    // The legacy coin effect, which nothing starts, and what it flies.
    registry.RegisterTemplate(kArea, RewardManager::kTemplate, RewardManager::BuildTemplate);
    // The coins and runes have names and builders of their own, apart from the effect's template,
    // so each can be looked up alone.
    registry.RegisterTemplate(kArea, RewardManager::kCoinTemplate, RewardManager::BuildCoins);
    registry.RegisterTemplate(kArea, RewardManager::kRuneTemplate, RewardManager::BuildRunes);
}

} // namespace game
