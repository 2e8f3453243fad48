#pragma once

namespace game {

// An asset the prototype's effect scenes refer to; it holds nothing yet.
struct BattleEffects {};

} // namespace game
