#pragma once

#include "engine/Json.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The player's tutorial record, kept in player data "TutorialsProgress" as JSON.
struct TutorialsProgress {
    static constexpr const char* kKey = "TutorialsProgress";
    // Older versions kept only a step counter, as a whole number written as text; read, never written.
    static constexpr const char* kLegacyKey = "TutorialProgress";

    // The number of the next dialog set; 0 while the first battle is not done.
    std::int32_t progress = 0;
    // All tutorials are over.
    bool isCompleted = false;
    // Not used by the client, but written back as it was read.
    bool facedBot = false;
    // The stage-start tutorials already shown ("Stage{0}"); absent until the record was read at login,
    // and written as [] while absent.
    std::optional<std::vector<std::string>> combatTutorials;

    bool operator==(const TutorialsProgress&) const = default;
};
RECORD_JSON(TutorialsProgress, progress, isCompleted, facedBot, combatTutorials)

} // namespace game
