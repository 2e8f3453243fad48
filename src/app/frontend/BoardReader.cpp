#include "app/frontend/BoardReader.h"

#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "battle/UnitSkin.h"
#include "battle/UnitView.h"
#include "engine/Object.h"

#include <fmt/format.h>

#include <string>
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
const char* Side(const game::UnitView& unit) {
    if (!unit.IsHero())
        return "obstacle";
    const std::string owner = unit.Data().ownerPlayfabId.value_or("");
    return !owner.empty() && owner == game::UIManager::LocalPlayerId() ? "ally" : "enemy";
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

char UnitMark(const game::UnitView& unit) {
    const std::string side = Side(unit);
    return side == "ally" ? 'A' : side == "enemy" ? 'E' : 'O';
}

} // namespace

std::string ReadBoard() {
    const auto& size = game::GridController::gridDetails().gridSize;
    const auto rows = game::GridController::Coordinate(size.y);
    const auto columns = game::GridController::Coordinate(size.x);
    if (!rows || !columns || *rows <= 0 || *columns <= 0 || !game::GridController::GetCell(0, 0))
        return {};
    std::string text =
        fmt::format("board {} rows x {} columns   (A ally, E enemy, O obstacle; ~ move, ! attack, "
                    "* skill, + buff, ? select, @ selected)\n",
                    *rows, *columns);
    text += "     ";
    for (int column = 0; column < *columns; ++column)
        text += fmt::format("{:>3}", column);
    text += "\n";
    std::vector<const game::UnitView*> units;
    for (int row = 0; row < *rows; ++row) {
        text += fmt::format("  {:>2} ", row);
        for (int column = 0; column < *columns; ++column) {
            const game::Cell* cell = game::GridController::GetCell(row, column);
            const game::UnitView* unit = cell ? cell->CurrentUnit() : nullptr;
            if (unit)
                units.push_back(unit);
            text += fmt::format(" {}{}", unit ? UnitMark(*unit) : '.',
                                cell ? HighlightMark(cell->CurrentHighlight()) : ' ');
        }
        text += "\n";
    }
    for (const game::UnitView* unit : units) {
        const protocol::UnitData& data = unit->Data();
        const game::Cell* cell = unit->CurrentCell();
        text += fmt::format("  {} {} ({}) at {} {}: health {}/{}", UnitMark(*unit), unit->GetUnitName(),
                            Side(*unit), cell ? cell->Row() : -1, cell ? cell->Column() : -1, data.hp,
                            data.maxHP);
        if (unit->IsHero())
            text += fmt::format(", energy {}", unit->Energy());
        if (const std::string worn = Worn(*unit); !worn.empty())
            text += ", wears " + worn;
        text += "\n";
    }
    return text;
}

} // namespace frontend
