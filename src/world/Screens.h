#pragma once

namespace game {

class ScreenRegistry;

// The town, the map and the first battle with its guided layer.
void RegisterWorldScreens(ScreenRegistry& registry);

} // namespace game
