#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
constexpr std::size_t kTaskTypeCount = 6;

constexpr bool IsTaskType(std::int64_t value) {
    return value >= 0 && value < static_cast<std::int64_t>(kTaskTypeCount);
}

// The mission lists; a value's name is the read-only player-data key of its list.
enum class MissionType : std::int32_t {
    Achievement = 0,
    Daily = 1,
    Weekly = 2,
    BattlePassMissions = 3,
};
constexpr std::size_t kMissionTypeCount = 4;
constexpr std::array<MissionType, kMissionTypeCount> kMissionTypes{
    MissionType::Achievement, MissionType::Daily, MissionType::Weekly, MissionType::BattlePassMissions};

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

// The type whose value name is name; none for any other text.
constexpr std::optional<MissionType> MissionTypeFromName(std::string_view name) {
    for (MissionType type : kMissionTypes)
        if (MissionTypeName(type) == name)
            return type;
    return std::nullopt;
}

// One progress report as the missions receive it: trigger key to value, a decimal integer as text.
using TriggerTable = std::map<std::string, std::string>;

} // namespace game
