#pragma once

#include "engine/Event.h"
#include "protocol/Enumerations.h"
#include "protocol/GridDetails.h"
#include "protocol/WireTypes.h"

#include <optional>
#include <vector>

namespace game {

class Cell;

// The battle board: a rectangle of cells laid out from the server's grid details, found by row and
// column. It marks the cells the server highlights (the player's agent makes those tappable), clears
// the marks and draws the fog. A static service; the board lives from GenerateGrid to Reset.
class GridController {
public:
    using GridEvent = engine::Event<const std::vector<Cell*>&>;

    static const protocol::GridDetails& gridDetails();

    // Stores details and builds its cells under the battle controller's grid: gridSize.y rows and
    // gridSize.x columns.
    static void GenerateGrid(const protocol::GridDetails& details);
    // Zeroes the details, then destroys every cell.
    static void Reset();

    // The cell at row and column; null off the board.
    static Cell* GetCell(int row, int column);
    static bool ValidateCellPosition(int row, int column);

    // Marks each listed cell on the board (x = row, y = column, truncated) and returns them in order;
    // positions off the board are skipped. Raises OnCellsHighlight with the list, even an empty one.
    static std::vector<Cell*> HighlightCells(const std::vector<protocol::Vector2>& highlightedCells,
                                             protocol::CellHighlight cellHighlight);
    // Marks one cell without raising OnCellsHighlight: a scripted mark is not the server's.
    static void HighlightCell(Cell& cell, protocol::CellHighlight cellHighlight);
    // Clears the mark of every cell.
    static void ResetHighlight();
    static void OnFogUpdate(bool inside);

    // Raised after every HighlightCells.
    static GridEvent& OnCellsHighlight();

    // A board coordinate truncated toward zero, or none for a value no cell can have (NaN, huge).
    static std::optional<int> Coordinate(float value);
};

} // namespace game
