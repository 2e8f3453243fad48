#pragma once

#include "protocol/CharacterData.h"
#include "protocol/WireTypes.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox::gameserver {

// A board cell: row and column, counted from 0.
struct BoardCell {
    std::int32_t row = 0;
    std::int32_t column = 0;
    auto operator<=>(const BoardCell&) const = default;

    // As the wire has cells: x row, y column.
    protocol::Vector2 ToVector() const { return {static_cast<float>(row), static_cast<float>(column)}; }
};

// Whose a unit is: the player's heroes, the opponent's team, or a board obstacle nobody plays.
enum class Side { Player, Opponent, Obstacle };

// One unit on the board, under the guid its view was spawned with. Obstacles use only the unit part of
// their record; its hp is their life as for any unit.
struct BoardUnit {
    std::string guid;
    Side side = Side::Player;
    protocol::CharacterData data;
    BoardCell cell;
    bool alive() const { return data.hp > 0; }
};

// The board of one battle: rows × columns of cells, each holding at most one living unit. Walks go
// along rows and columns over free cells; ranges are counted the same way (rows apart plus columns
// apart). Every search looks at neighbours in one fixed order (up, down, left, right), so the same
// board always answers the same way. A plain value; main thread only, as its battle.
class BattleBoard {
public:
    BattleBoard(std::int32_t rows, std::int32_t columns);

    std::int32_t rows() const { return rows_; }
    std::int32_t columns() const { return columns_; }
    bool Contains(BoardCell cell) const;
    static std::int32_t Distance(BoardCell a, BoardCell b);

    // False (and nothing placed) for a cell off the board or taken, or a guid already used.
    bool Place(BoardUnit unit);
    // Units in the order they were placed, dead ones included.
    const std::vector<BoardUnit>& units() const { return units_; }
    BoardUnit* Find(std::string_view guid);
    const BoardUnit* Find(std::string_view guid) const;
    // The living unit on the cell, if any.
    BoardUnit* UnitAt(BoardCell cell);
    const BoardUnit* UnitAt(BoardCell cell) const;
    // The living units of a side, in placing order.
    std::vector<const BoardUnit*> Living(Side side) const;
    // Moves a living unit to a free cell; false when it cannot.
    bool MoveUnit(std::string_view guid, BoardCell to);
    // A free cell for a unit without a start cell of its own: column by column from the left (or the
    // right) edge inward, in each from the middle row outward.
    std::optional<BoardCell> FirstFreeCell(bool fromLeft) const;

    // The free cells a unit on `from` can walk to in at most `steps` steps, nearest first.
    std::vector<BoardCell> Reachable(BoardCell from, std::int32_t steps) const;
    // The cells walked from `from` to the free cell `to` on a shortest way, `to` included and `from`
    // not; empty when `to` cannot be reached.
    std::vector<BoardCell> Path(BoardCell from, BoardCell to) const;
    // The living units of a side within range of the cell, nearest first.
    std::vector<const BoardUnit*> InRange(BoardCell from, std::int32_t range, Side side) const;

private:
    bool Free(BoardCell cell) const;
    // Steps from `from` to every free cell it can reach (-1 for the others), and the cell each came
    // from, row-major.
    void Walk(BoardCell from, std::vector<std::int32_t>& steps, std::vector<std::int32_t>& previous) const;
    std::int32_t Index(BoardCell cell) const { return cell.row * columns_ + cell.column; }

    std::int32_t rows_;
    std::int32_t columns_;
    std::vector<BoardUnit> units_;
};

} // namespace sandbox::gameserver
