#pragma once

namespace game {

class ScreenRegistry;

// The models of the units, as the unit view creates them under "Units/<name>" (heroes and the stage's
// enemies) and "Obstacles/<name>": the hero models of each kind of model art, with the looks their
// UnitSkin can change (named by the item ids of the catalogue; the skins and chromas are the heroes'
// own), and plain models for the other units of the stages.
void RegisterUnitModels(ScreenRegistry& registry);

} // namespace game
