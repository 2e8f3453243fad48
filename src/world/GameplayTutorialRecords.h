#pragma once

#include "engine/Json.h"
#include "protocol/Enumerations.h"
#include "world/Dialog.h"

#include <cstdint>
#include <vector>

namespace game {

// One section of the first battle's conversation.
struct TutorialSection {
    std::vector<TutorialDialog> dialogs;

    bool operator==(const TutorialSection&) const = default;
};
RECORD_JSON(TutorialSection, dialogs)

// A board cell as the scripted highlights name it: x the column, y the row.
struct StepCell {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const StepCell&) const = default;
};
RECORD_JSON(StepCell, x, y)

// One scripted highlight: it replaces the server's highlight event number `step` (counted from 0) by
// this one cell.
struct StepAction {
    std::int32_t step = 0;
    StepCell cell;
    protocol::CellHighlight cellHighlight = protocol::CellHighlight::Idle;

    bool operator==(const StepAction&) const = default;
};
RECORD_JSON(StepAction, step, cell, cellHighlight)

// The first battle's sections, in order.
struct FirstBattleTutorial {
    static constexpr const char* kPath = "tutorials/firstBattle";
    std::vector<TutorialSection> sections;
};
RECORD_JSON(FirstBattleTutorial, sections)

} // namespace game
