/*
 * Gives the screen registry a builder for the networked agent's template; the lambda captures
 * nothing, so it may outlive this call.
 */
#include "net/Screens.h"

#include "core/Screens.h"
#include "engine/Object.h"
#include "net/MainNetworkManager.h"
#include "net/NetworkAgent.h"

namespace game {

void RegisterNetScreens(ScreenRegistry& registry) {
    registry.RegisterTemplate("net", MainNetworkManager::kAgentTemplate,
                              [](engine::Object& root) { NetworkAgent::Build(root); });
}

} // namespace game
