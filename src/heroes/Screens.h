#pragma once

namespace game {

class ScreenRegistry;

// The hero, formation, skins and workshop panels and their tiles.
void RegisterHeroesScreens(ScreenRegistry& registry);

} // namespace game
