#pragma once

namespace game {

class ScreenRegistry;

// The battle scenes and the templates the board, the units and the battle interface instantiate.
void RegisterBattleScreens(ScreenRegistry& registry);

} // namespace game
