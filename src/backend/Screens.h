#pragma once

namespace game {

class ScreenRegistry;

// The login scene.
void RegisterBackendScreens(ScreenRegistry& registry);

} // namespace game
