/*
 * Keeps one battle board as shared state: the layout last accepted, an array of cell handles and
 * the highlight event. GenerateGrid fills the first two, and a lookup needs both, since GetCell
 * tests a position against the layout and then against the array. HighlightCells marks through
 * GetCell and then raises the event, while clearing marks, fog and reset walk the array directly.
 */
#include "battle/GridController.h"

#include "battle/Cell.h"
#include "battle/GameController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Statics.h"

#include <cmath>

namespace game {

using engine::Handle;
using engine::Log;
using protocol::CellHighlight;
using protocol::GridDetails;
using protocol::Vector2;

namespace {

// No board of the game is near this; a larger size can only be a bad message.
constexpr int kMaxSide = 256;

engine::Static<GridDetails> details;
engine::Static<std::vector<std::vector<Handle<Cell>>>> cells; // [row][column]
engine::Static<GridController::GridEvent> cellsHighlight;

// Passes over a handle that gives null, because its cell was never made or is gone, so callers
// need no check of their own.
template <class F> void ForEachCell(F&& each) {
    for (auto& row : *cells)
        for (auto& handle : row)
            if (Cell* cell = handle.Get())
                each(*cell);
}

} // namespace

const GridDetails& GridController::gridDetails() {
    return *details;
}

// The range test must precede the cast: converting NaN or a float beyond int's range is undefined
// behaviour. 2.9 gives 2, -0.5 gives 0, and 256 passes where 256.5 does not.
std::optional<int> GridController::Coordinate(float value) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<float>(kMaxSide))
        return std::nullopt;
    return static_cast<int>(value);
}

void GridController::GenerateGrid(const GridDetails& layout) {
    const std::optional<int> rows = Coordinate(layout.gridSize.y);
    const std::optional<int> columns = Coordinate(layout.gridSize.x);
    // Coordinate lets negatives down to -256 through, hence the sign tests; zero passes and gives
    // a board without cells. A refused layout returns before anything is stored, so the earlier
    // board stays.
    if (!rows || !columns || *rows < 0 || *columns < 0 || *rows > kMaxSide || *columns > kMaxSide) {
        Log::Error("A board of {} by {} cells cannot be built", layout.gridSize.x, layout.gridSize.y);
        return;
    }
    *details = layout;
    GameController* controller = GameController::Instance();
    engine::Object* parent = controller ? controller->grid.Get() : nullptr;
    auto& resources = engine::Engine::Current().resources();
    std::vector<std::vector<Handle<Cell>>> board(*rows, std::vector<Handle<Cell>>(*columns));
    // Sums by repeated addition in single precision, as the server lays its board out.
    float x = layout.startPoint.x;
    for (int column = 0; column < *columns; ++column) {
        float y = layout.startPoint.y;
        // Rows run along y: with startPoint.y 0, cellSize.y 1 and spacing.y 0.5, rows 0, 1 and 2
        // lie at 0, 1.5 and 3.
        for (int row = 0; row < *rows; ++row) {
            engine::Object* object = resources.Instantiate(Cell::kTemplate, parent);
            Cell* cell = object ? object->GetComponent<Cell>() : nullptr;
            if (cell) {
                object->transform().SetPosition({x, y, 0});
                cell->Setup(row, column);
                board[row][column] = Handle<Cell>(cell);
            }
            // Advances even when no cell was made, so a failed one leaves a gap instead of
            // shifting the rows after it.
            y += layout.cellSize.y + layout.spacing.y;
        }
        x += layout.cellSize.x + layout.spacing.x;
    }
    // An earlier board that was not reset keeps its cells; only the array is replaced.
    *cells = std::move(board);
}

void GridController::Reset() {
    *details = GridDetails{};
    // Must come before the clear, which drops the handles the cells are found by.
    ForEachCell([](Cell& cell) { engine::Destroy(cell.gameObject()); });
    cells->clear();
}

bool GridController::ValidateCellPosition(int row, int column) {
    const GridDetails& layout = *details;
    return row >= 0 && column >= 0 && static_cast<float>(row) <= layout.gridSize.y - 1 &&
           static_cast<float>(column) <= layout.gridSize.x - 1;
}

Cell* GridController::GetCell(int row, int column) {
    if (!ValidateCellPosition(row, column))
        return nullptr;
    const auto& board = *cells;
    // GenerateGrid stores the new layout before it swaps in the new array, so passing the layout
    // test alone does not prove the index exists.
    if (static_cast<std::size_t>(row) >= board.size() ||
        static_cast<std::size_t>(column) >= board[row].size())
        return nullptr;
    return board[row][column].Get();
}

std::vector<Cell*> GridController::HighlightCells(const std::vector<Vector2>& highlightedCells,
                                                  CellHighlight cellHighlight) {
    std::vector<Cell*> marked;
    for (const Vector2& position : highlightedCells) {
        const std::optional<int> row = Coordinate(position.x);
        const std::optional<int> column = Coordinate(position.y);
        Cell* cell = row && column ? GetCell(*row, *column) : nullptr;
        if (!cell)
            continue;
        // A position listed twice is marked and returned twice.
        marked.push_back(cell);
        cell->Highlight(cellHighlight);
    }
    cellsHighlight->Raise(marked);
    return marked;
}

void GridController::HighlightCell(Cell& cell, CellHighlight cellHighlight) {
    cell.Highlight(cellHighlight);
}

void GridController::ResetHighlight() {
    ForEachCell([](Cell& cell) { cell.RemoveHighlight(); });
}

void GridController::OnFogUpdate(bool inside) {
    ForEachCell([inside](Cell& cell) { cell.FogUpdate(inside); });
}

GridController::GridEvent& GridController::OnCellsHighlight() {
    return *cellsHighlight;
}

} // namespace game
