#pragma once

#include <cstdint>
#include <string_view>

namespace game {

// What a mission counts; it travels as its number in every mission trigger sent to the backend.
enum class TaskType : std::int32_t {
    Stage = 0,
    Arena = 1,
    Boss = 2,
    Mine = 3,
    Profile = 4,
    Underworld = 5,
};

// The mission lists; a value's name is the read-only player-data key of its list.
enum class MissionType : std::int32_t {
    Achievement = 0,
    Daily = 1,
    Weekly = 2,
    BattlePassMissions = 3,
};

constexpr std::string_view MissionTypeName(MissionType type) {
    switch (type) {
    case MissionType::Achievement:
        return "Achievement";
    case MissionType::Daily:
        return "Daily";
    case MissionType::Weekly:
        return "Weekly";
    case MissionType::BattlePassMissions:
        return "BattlePassMissions";
    }
    return {};
}

} // namespace game
