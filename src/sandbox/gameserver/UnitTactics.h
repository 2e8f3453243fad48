#pragma once

#include "sandbox/gameserver/BattleBoard.h"

#include <cstdint>
#include <vector>

namespace sandbox::gameserver {

// How the server plays a unit nobody steers: the opponent's team in every battle, and both teams of a
// battle the player only watches. Deterministic: the same board always gives the same plan.
class UnitTactics {
public:
    // A blow's damage: power less half the defence, at least 1.
    static std::int32_t Damage(std::int32_t power, std::int32_t defence);
    // The living unit of `enemies` nearest to the unit, the first placed among equals; null for none.
    static const BoardUnit* NearestEnemy(const BattleBoard& board, const BoardUnit& unit, Side enemies);
    // The walk toward the nearest enemy, as far as the unit's movementRange lets it (the cells walked,
    // its start not included); empty when an enemy is in reach already or no free cell brings it nearer.
    static std::vector<BoardCell> Approach(const BattleBoard& board, const BoardUnit& unit, Side enemies);
};

} // namespace sandbox::gameserver
