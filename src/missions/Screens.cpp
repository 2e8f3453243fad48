#include "missions/Screens.h"

#include "core/Screens.h"
#include "missions/RewardController.h"

namespace game {

void RegisterMissionsScreens(ScreenRegistry& registry) {
    registry.RegisterScene("missions", RewardController::kPanelName, RewardController::BuildPanel);
}

} // namespace game
