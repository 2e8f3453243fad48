#pragma once

namespace game {

class ScreenRegistry;

// The player's networked agent.
void RegisterNetScreens(ScreenRegistry& registry);

} // namespace game
