#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <string>
#include <vector>

namespace game {

// The legacy daily missions: one state text per mission slot ("InProgress", "ReadyToClaim",
// "Completed"), as the player data reports them, and the day's advert flags.
class DailyMissionMaster : public engine::Behaviour, public engine::SingleInstance<DailyMissionMaster> {
public:
    std::vector<std::string> dailyMissions;
    std::string mineAdAvailability; // user data "MineAdWatched" as read
    bool AdWatchedAlready = false;  // the food advert was watched today

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // Stores missionState in slot missionNumber; a slot outside the list is ignored.
    void CheckMissionStatusFromServer(int missionNumber, const std::string& missionState) {
        if (missionNumber >= 0 && static_cast<std::size_t>(missionNumber) < dailyMissions.size())
            dailyMissions[static_cast<std::size_t>(missionNumber)] = missionState;
    }
};

} // namespace game
