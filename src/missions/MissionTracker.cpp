/*
 * Hands a report on to MissionsUpdateHandler's static entry together with the tracker's own task
 * type, changing nothing in it.
 */
#include "missions/MissionTracker.h"

#include "missions/MissionsUpdateHandler.h"

namespace game {

void MissionTracker::UpdateMission(const std::string& trackedValueName,
                                   const std::string& trackedValue) const {
    MissionsUpdateHandler::UpdateMissionTrigger(trackerType, trackedValueName, trackedValue);
}

} // namespace game
