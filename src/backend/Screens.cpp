/*
 * Registers the login scene's name together with the function that builds it.
 */
#include "backend/Screens.h"

#include "backend/LoginScene.h"
#include "core/Screens.h"

namespace game {

void RegisterBackendScreens(ScreenRegistry& registry) {
    registry.RegisterScene("backend", kLoginScene, BuildLoginScene);
}

} // namespace game
