#pragma once

namespace game {
class ScreenRegistry;
}

namespace app {

// Every area's screens, registered once: the composition roots of a run and of the tests call this.
void RegisterGameScreens(game::ScreenRegistry& registry);

} // namespace app
