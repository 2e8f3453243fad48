#pragma once

namespace game {

class ScreenRegistry;

// The arena lobby's room rows.
void RegisterCommunityScreens(ScreenRegistry& registry);

} // namespace game
