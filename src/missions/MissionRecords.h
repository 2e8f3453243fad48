#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace game {

// One trigger for the backend, an element of a "MissionsHandlerDev" batch.
struct MissionsRequest {
    std::string missionKey;
    std::int32_t missionValue = 0;
    std::int32_t taskType = 0; // the TaskType's number
    bool operator==(const MissionsRequest&) const = default;
};
RECORD_JSON(MissionsRequest, missionKey, missionValue, taskType)

// The argument of "ClaimMissionReward".
struct RewardsRequestBody {
    std::string name;
    std::int32_t progress = 0; // always 0: the backend counts the progress itself
    std::string missionType;   // the MissionType's value name
    bool operator==(const RewardsRequestBody&) const = default;
};
RECORD_JSON(RewardsRequestBody, name, progress, missionType)

} // namespace game
