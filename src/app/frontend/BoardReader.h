#pragma once

#include <string>

namespace frontend {

// The battle board as text, when a battle shows one: one line per row with a mark per cell (its unit
// and its highlight), then one line per unit with its name, side, health and energy. Empty when there is
// no board.
//
//     board 3 rows x 4 columns   (A ally, E enemy, O obstacle; ~ move, ! attack, * skill, + buff,
//          0  1  2  3             ? select, @ selected)
//      0   .  A~ .  .
//      1   .  ~  E! .
//      2   O  .  .  .
//     A Paladin (ally) at 0 1: health 300/300, energy 20
std::string ReadBoard();

} // namespace frontend
