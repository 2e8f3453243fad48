#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The legacy daily missions: one state text per mission slot ("InProgress", "ReadyToClaim",
// "Completed"), as the player data reports them ("Mission0" to "Mission5"), and the day's advert flags.
// Built with the login scene and kept across scenes; the player-data load and every refresh write it.
class DailyMissionMaster : public engine::Behaviour, public engine::SingleInstance<DailyMissionMaster> {
public:
    static constexpr std::size_t kSlots = 6;
    static constexpr const char* kInProgress = "InProgress";

    std::vector<std::string> dailyMissions = std::vector<std::string>(kSlots, kInProgress);
    std::string mineAdAvailability; // user data "MineAdWatched" as read
    bool AdWatchedAlready = false;  // the food advert was watched today

    static DailyMissionMaster* instance() { return Instance(); }

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // Stores missionState in slot missionNumber; a slot outside the list is ignored.
    void CheckMissionStatusFromServer(int missionNumber, const std::string& missionState) {
        if (missionNumber >= 0 && static_cast<std::size_t>(missionNumber) < dailyMissions.size())
            dailyMissions[static_cast<std::size_t>(missionNumber)] = missionState;
    }

    // The service, as the first scene holds it.
    static DailyMissionMaster& Build(engine::Scene& scene);
};

} // namespace game
