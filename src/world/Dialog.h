#pragma once

#include "engine/Json.h"

#include <string>
#include <vector>

namespace game {

// One line of a scripted conversation.
struct Dialog {
    // The portrait's picture name under "Characters/".
    std::string speakerCharacter;
    // A localisation term; the translated text may hold "[NAME]", the player's name.
    std::string dialogText;
    // The arrow points from above instead of from below.
    bool up = false;
    // The control the arrow points at ("name" or "name/parent name"); empty for no arrow.
    std::string arrowTarget;

    bool operator==(const Dialog&) const = default;
};
RECORD_JSON(Dialog, speakerCharacter, dialogText, up, arrowTarget)

// One action bound to a tutorial line, by name, with its text argument (a building, a scene name).
struct LineAction {
    std::string action;
    std::string argument;

    bool operator==(const LineAction&) const = default;
};
RECORD_JSON(LineAction, action, argument)

// A tutorial line: the actions run when it is shown and when it is left.
struct TutorialDialog : Dialog {
    std::vector<LineAction> startAction;
    std::vector<LineAction> endAction;

    bool operator==(const TutorialDialog&) const = default;
};
RECORD_JSON_DERIVED(TutorialDialog, Dialog, startAction, endAction)

// A dialog set, named "Town_{0}" or "Map_{0}" after the progress it belongs to.
struct LevelTutorials {
    std::string levelIndex;
    // Game seconds before the first line.
    float startDelay = 2;
    std::vector<TutorialDialog> dialogs;

    bool operator==(const LevelTutorials&) const = default;
};
RECORD_JSON(LevelTutorials, levelIndex, startDelay, dialogs)

// The asset that holds every town and map set.
struct TutorialSets {
    static constexpr const char* kPath = "tutorials/sets";
    std::vector<LevelTutorials> sets;
};
RECORD_JSON(TutorialSets, sets)

} // namespace game
