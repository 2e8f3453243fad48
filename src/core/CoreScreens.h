#pragma once

namespace game {

class ScreenRegistry;

// The core's own screens: the pop-up, the settings panel and the small widgets scenes attach.
void RegisterCoreScreens(ScreenRegistry& registry);

} // namespace game
