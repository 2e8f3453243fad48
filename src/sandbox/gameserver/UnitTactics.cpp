/*
 * Plans a unit's walk toward its closest opponent and works out blow damage, from the arguments
 * alone with no state kept between calls.
 */
#include "sandbox/gameserver/UnitTactics.h"

#include <algorithm>

namespace sandbox::gameserver {

// With power 10 and defence 5 the halving drops the fraction: 10 - 2 = 8. A negative defence
// counts as 0.
std::int32_t UnitTactics::Damage(std::int32_t power, std::int32_t defence) {
    return std::max(1, power - std::max(0, defence) / 2);
}

const BoardUnit* UnitTactics::NearestEnemy(const BattleBoard& board, const BoardUnit& unit, Side enemies) {
    const BoardUnit* aim = nullptr;
    for (const BoardUnit* enemy : board.Living(enemies))
        if (!aim ||
            BattleBoard::Distance(unit.cell, enemy->cell) < BattleBoard::Distance(unit.cell, aim->cell))
            aim = enemy;
    return aim;
}

std::vector<BoardCell> UnitTactics::Approach(const BattleBoard& board, const BoardUnit& unit, Side enemies) {
    const BoardUnit* aim = NearestEnemy(board, unit, enemies);
    if (!aim || BattleBoard::Distance(unit.cell, aim->cell) <= unit.data.attackRange)
        return {};
    // Starting from the unit's own cell, a candidate must be strictly nearer to win, so equal
    // cells cause no sideways step.
    BoardCell best = unit.cell;
    for (const BoardCell cell : board.Reachable(unit.cell, unit.data.movementRange))
        if (BattleBoard::Distance(cell, aim->cell) < BattleBoard::Distance(best, aim->cell))
            best = cell;
    if (best == unit.cell)
        return {};
    return board.Path(unit.cell, best);
}

} // namespace sandbox::gameserver
