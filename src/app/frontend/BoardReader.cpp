/*
 * Draws the battle grid and its units as text. ReadBoard walks the cells row by row, writes a unit
 * mark and a highlight mark for each, and gathers the units it meets; a second pass then writes
 * their detail lines in that same order. An empty result means that no board is up, which the
 * front end's cell command relies on.
 */
#include "app/frontend/BoardReader.h"

#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "battle/UnitSkin.h"
#include "battle/UnitView.h"
#include "engine/Object.h"

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

namespace {

using protocol::CellHighlight;

char HighlightMark(CellHighlight highlight) {
    switch (highlight) {
    case CellHighlight::Select:
        return '?';
    case CellHighlight::Selected:
        return '@';
    case CellHighlight::Move:
        return '~';
    case CellHighlight::Attack:
        return '!';
    case CellHighlight::Skill:
        return '*';
    case CellHighlight::Buff:
        return '+';
    case CellHighlight::Idle:
        break;
    }
    return ' ';
}

// A hero of the local player, another player's or the computer's hero, or a unit of the board itself.
const char* Side(const game::UnitView& unit, const std::string& localPlayer) {
    // The order of the tests matters: a unit that is no hero is an obstacle whoever owns it. A
    // hero with an absent or empty owner is an enemy, even if the local player's identifier is
    // empty as well.
    if (!unit.IsHero())
        return "obstacle";
    const protocol::Text& owner = unit.Data().ownerPlayfabId;
    return owner && !owner->empty() && *owner == localPlayer ? "ally" : "enemy";
}

// The looks the unit's model shows: weapon, skin and chroma, those it has.
std::string Worn(const game::UnitView& unit) {
    const engine::Object* model = unit.UnitObject();
    const game::UnitSkin* skin = model ? model->GetComponentInChildren<game::UnitSkin>(true) : nullptr;
    std::string worn;
    if (skin)
        for (const std::string* look : {&skin->WornWeapon(), &skin->WornSkin(), &skin->WornChroma()})
            if (!look->empty())
                worn += (worn.empty() ? "" : ", ") + *look;
    return worn;
}

// value in decimal, right-aligned in at least width characters, as "{:>width}" writes it.
void AppendNumber(std::string& text, int value, std::size_t width = 0) {
    // Sixteen characters hold any 32-bit value: the longest, -2147483648, takes 11. A number wider
    // than width is written whole, not cut.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(written - digits);
    if (length < width)
        text.append(width - length, ' ');
    text.append(digits, length);
}

char UnitMark(const game::UnitView& unit, const std::string& localPlayer) {
    // Side returns a C string; as a string_view it is compared by its characters, not by its
    // address.
    const std::string_view side = Side(unit, localPlayer);
    return side == "ally" ? 'A' : side == "enemy" ? 'E' : 'O';
}

} // namespace

std::string ReadBoard() {
    const auto& size = game::GridController::gridDetails().gridSize;
    // Rows come from y and columns from x, while GetCell takes the row first.
    const auto rows = game::GridController::Coordinate(size.y);
    const auto columns = game::GridController::Coordinate(size.x);
    if (!rows || !columns || *rows <= 0 || *columns <= 0 || !game::GridController::GetCell(0, 0))
        return {};
    std::string text =
        fmt::format("board {} rows x {} columns   (A ally, E enemy, O obstacle; ~ move, ! attack, "
                    "* skill, + buff, ? select, @ selected)\n",
                    *rows, *columns);
    // Read after every frame of a battle: written straight into the text, no text per cell.
    text += "     ";
    // Five characters stand before the first column here and in each row below (two spaces, a
    // two-digit row, one space), and three belong to each column. Column 7 is written as "  7"
    // above a cell such as " A~", so its digit stands over the highlight mark. Change these widths
    // together.
    for (int column = 0; column < *columns; ++column)
        AppendNumber(text, column, 3);
    text += "\n";
    const std::string localPlayer = game::UIManager::LocalPlayerId();
    std::vector<const game::UnitView*> units;
    for (int row = 0; row < *rows; ++row) {
        text += "  ";
        AppendNumber(text, row, 2);
        text += ' ';
        for (int column = 0; column < *columns; ++column) {
            const game::Cell* cell = game::GridController::GetCell(row, column);
            const game::UnitView* unit = cell ? cell->CurrentUnit() : nullptr;
            // The pointers are used only within this call, with no frame run in between.
            if (unit)
                units.push_back(unit);
            text += ' ';
            text += unit ? UnitMark(*unit, localPlayer) : '.';
            text += cell ? HighlightMark(cell->CurrentHighlight()) : ' ';
        }
        text += "\n";
    }
    for (const game::UnitView* unit : units) {
        const protocol::UnitData& data = unit->Data();
        const game::Cell* cell = unit->CurrentCell();
        // "  {mark} {name} ({side}) at {row} {column}: health {hp}/{maxHP}[, energy {energy}]"
        text += "  ";
        text += UnitMark(*unit, localPlayer);
        text += ' ';
        text += unit->GetUnitName();
        text += " (";
        text += Side(*unit, localPlayer);
        text += ") at ";
        // A unit that reports no current cell is still listed, at -1 -1.
        AppendNumber(text, cell ? cell->Row() : -1);
        text += ' ';
        AppendNumber(text, cell ? cell->Column() : -1);
        text += ": health ";
        AppendNumber(text, data.hp);
        text += '/';
        AppendNumber(text, data.maxHP);
        if (unit->IsHero()) {
            text += ", energy ";
            AppendNumber(text, unit->Energy());
        }
        if (const std::string worn = Worn(*unit); !worn.empty())
            text += ", wears " + worn;
        text += "\n";
    }
    return text;
}

} // namespace frontend
