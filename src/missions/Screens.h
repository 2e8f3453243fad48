#pragma once

namespace game {

class ScreenRegistry;

// The reward panel.
void RegisterMissionsScreens(ScreenRegistry& registry);

} // namespace game
