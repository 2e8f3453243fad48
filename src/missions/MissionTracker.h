#pragma once

#include "missions/MissionRecords.h"
#include "missions/MissionTypes.h"

#include <string>

namespace game {

// The mission reporter of one task type: callers keep one, or make one for a single report. It holds
// nothing but its task type; every report goes to MissionsUpdateHandler, which counts it on the local
// missions and, when an open mission can use it, sends it to the backend.
class MissionTracker {
public:
    explicit MissionTracker(TaskType taskType) : trackerType(taskType) {}

    TaskType trackerType;

    // trackedValue: a whole number as decimal text.
    void UpdateMission(const std::string& trackedValueName, const std::string& trackedValue) const;
};

} // namespace game
