#pragma once

namespace game {

class ScreenRegistry;

// The shops' screens.
void RegisterShopsScreens(ScreenRegistry& registry);

} // namespace game
