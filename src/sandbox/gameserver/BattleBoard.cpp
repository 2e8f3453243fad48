/*
 * Keeps a battle's units in one list and answers placing, moving, path and range questions from
 * it. No grid of occupants is stored: a cell is taken when a living unit in the list stands on it,
 * so a death frees the cell with no further call. Reachable and Path both read the breadth-first
 * result of Walk, while InRange measures plain distance and ignores whatever stands between.
 */
#include "sandbox/gameserver/BattleBoard.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

namespace sandbox::gameserver {

namespace {

// The order decides which of several equally short paths Walk records, so changing it changes the
// routes units take.
constexpr BoardCell kNeighbours[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

} // namespace

BattleBoard::BattleBoard(std::int32_t rows, std::int32_t columns)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)) {}

bool BattleBoard::Contains(BoardCell cell) const {
    return cell.row >= 0 && cell.row < rows_ && cell.column >= 0 && cell.column < columns_;
}

std::int32_t BattleBoard::Distance(BoardCell a, BoardCell b) {
    return std::abs(a.row - b.row) + std::abs(a.column - b.column);
}

bool BattleBoard::Free(BoardCell cell) const {
    return Contains(cell) && !UnitAt(cell);
}

bool BattleBoard::Place(BoardUnit unit) {
    // Find also sees dead units, so a guid stays used after its unit dies.
    if (!Free(unit.cell) || Find(unit.guid))
        return false;
    // Growing the list can relocate the units, so pointers from Find, UnitAt or Living must not be
    // kept across a Place.
    units_.push_back(std::move(unit));
    return true;
}

BoardUnit* BattleBoard::Find(std::string_view guid) {
    for (BoardUnit& unit : units_)
        if (unit.guid == guid)
            return &unit;
    return nullptr;
}

const BoardUnit* BattleBoard::Find(std::string_view guid) const {
    return const_cast<BattleBoard*>(this)->Find(guid);
}

BoardUnit* BattleBoard::UnitAt(BoardCell cell) {
    for (BoardUnit& unit : units_)
        if (unit.alive() && unit.cell == cell)
            return &unit;
    return nullptr;
}

const BoardUnit* BattleBoard::UnitAt(BoardCell cell) const {
    return const_cast<BattleBoard*>(this)->UnitAt(cell);
}

std::vector<const BoardUnit*> BattleBoard::Living(Side side) const {
    std::vector<const BoardUnit*> living;
    for (const BoardUnit& unit : units_)
        if (unit.side == side && unit.alive())
            living.push_back(&unit);
    return living;
}

bool BattleBoard::MoveUnit(std::string_view guid, BoardCell to) {
    BoardUnit* unit = Find(guid);
    // A unit's own cell counts as taken, so a move to where it already stands returns false.
    if (!unit || !unit->alive() || !Free(to))
        return false;
    unit->cell = to;
    return true;
}

void BattleBoard::Walk(BoardCell from, std::vector<std::int32_t>& steps,
                       std::vector<std::int32_t>& previous) const {
    steps.assign(static_cast<std::size_t>(rows_ * columns_), -1);
    previous.assign(steps.size(), -1);
    if (!Contains(from))
        return;
    std::deque<BoardCell> queue{from};
    // The start is not tested with Free, since the walking unit usually occupies it itself.
    steps[Index(from)] = 0;
    while (!queue.empty()) {
        const BoardCell here = queue.front();
        queue.pop_front();
        for (const BoardCell offset : kNeighbours) {
            const BoardCell next{here.row + offset.row, here.column + offset.column};
            // Queue order means the first visit is the shortest, so a cell with a step count is
            // never revised.
            if (!Free(next) || steps[Index(next)] >= 0)
                continue;
            steps[Index(next)] = steps[Index(here)] + 1;
            previous[Index(next)] = Index(here);
            queue.push_back(next);
        }
    }
}

std::vector<BoardCell> BattleBoard::Reachable(BoardCell from, std::int32_t steps) const {
    std::vector<std::int32_t> walked;
    std::vector<std::int32_t> previous;
    Walk(from, walked, previous);
    std::vector<std::pair<std::int32_t, BoardCell>> found;
    for (std::int32_t row = 0; row < rows_; ++row)
        for (std::int32_t column = 0; column < columns_; ++column) {
            const std::int32_t taken = walked[Index({row, column})];
            // Above 0 leaves out both the start cell (0) and unreached cells (-1).
            if (taken > 0 && taken <= steps)
                found.push_back({taken, {row, column}});
        }
    // Stable, so cells equally far away stay in row-major order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BoardCell> cells;
    for (const auto& [taken, cell] : found)
        cells.push_back(cell);
    return cells;
}

std::vector<BoardCell> BattleBoard::Path(BoardCell from, BoardCell to) const {
    if (!Free(to) || from == to)
        return {};
    std::vector<std::int32_t> walked;
    std::vector<std::int32_t> previous;
    Walk(from, walked, previous);
    // Also catches a start off the board, which leaves every cell at -1, before Index(from) is
    // used below.
    if (walked[Index(to)] < 0)
        return {};
    std::vector<BoardCell> path;
    // Follows the previous cells back from the goal, hence the reverse afterwards. With 4 columns,
    // index 6 becomes row 1, column 2.
    for (std::int32_t at = Index(to); at != Index(from); at = previous[at])
        path.push_back({at / columns_, at % columns_});
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<const BoardUnit*> BattleBoard::InRange(BoardCell from, std::int32_t range, Side side) const {
    std::vector<const BoardUnit*> found;
    for (const BoardUnit* unit : Living(side))
        if (Distance(from, unit->cell) <= range)
            found.push_back(unit);
    // Ties keep placing order, so the earlier placed of two equally near units comes first.
    std::stable_sort(found.begin(), found.end(), [&](const BoardUnit* a, const BoardUnit* b) {
        return Distance(from, a->cell) < Distance(from, b->cell);
    });
    return found;
}

std::optional<BoardCell> BattleBoard::FirstFreeCell(bool fromLeft) const {
    for (std::int32_t step = 0; step < columns_; ++step) {
        const std::int32_t column = fromLeft ? step : columns_ - 1 - step;
        for (std::int32_t offset = 0; offset < rows_; ++offset) {
            // From the middle row outward: up one, down one, up two...
            const std::int32_t half = rows_ / 2;
            // With 4 rows, half is 2 and offsets 0 to 3 give rows 2, 1, 3, 0, so each row is tried
            // once.
            const std::int32_t row = half + (offset % 2 ? -(offset + 1) / 2 : offset / 2);
            if (Contains({row, column}) && Free({row, column}))
                return BoardCell{row, column};
        }
    }
    return std::nullopt;
}

} // namespace sandbox::gameserver
