#pragma once

#include "missions/MissionTypes.h"

#include <string>
#include <vector>

namespace game {

// One progress report as a tracker received it.
struct MissionReport {
    TaskType taskType = TaskType::Stage;
    std::string name;
    std::string value; // a whole number in text form
    bool operator==(const MissionReport&) const = default;
};

// The mission reporter of one task type: callers make one where they report progress. For now it only
// keeps what it is told, in one list for the run; the missions area adds the trigger filter, the local
// listeners and the batches to the backend.
class MissionTracker {
public:
    explicit MissionTracker(TaskType taskType) : taskType_(taskType) {}

    TaskType taskType() const { return taskType_; }
    void UpdateMission(std::string name, std::string value);

    // Every report of this run, oldest first, whichever tracker received it.
    static const std::vector<MissionReport>& Reports();

private:
    TaskType taskType_;
};

} // namespace game
