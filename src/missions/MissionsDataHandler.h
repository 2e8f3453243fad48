#pragma once

#include <map>
#include <optional>
#include <string>

namespace game {

// The mission lists as last read from the backend, one per mission type ("Daily", "Weekly",
// "Achievement", "BattlePassMissions"). For now it keeps the last text handed to it per type; the
// missions area parses it into missions and rebuilds the trigger filter.
class MissionsDataHandler {
public:
    // jsonData: the read-only player-data value of the key named missionType.
    static void UpdateMissions(std::string missionType, std::string jsonData);

    // The last text handed over for missionType, if any.
    static std::optional<std::string> LastUpdate(const std::string& missionType);
};

} // namespace game
