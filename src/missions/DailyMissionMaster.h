#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"
#include "missions/MissionPanel.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The legacy daily missions: one state text per mission slot ("InProgress", "ReadyToClaim",
// "Completed"), as the player data reports them ("Mission0" to "Mission5"), and the day's advert flags.
// Built with the login scene and kept across scenes; the player-data load and every refresh write it.
// Each entry into the town makes a new MissionPanel over the town's DailyMissions.
class DailyMissionMaster : public engine::Behaviour, public engine::SingleInstance<DailyMissionMaster> {
public:
    static constexpr std::size_t kSlots = 6;
    static constexpr const char* kInProgress = "InProgress";
    static constexpr const char* kReadyToClaim = "ReadyToClaim";
    static constexpr const char* kCompleted = "Completed";

    std::vector<std::string> dailyMissions = std::vector<std::string>(kSlots, kInProgress);
    std::string mineAdAvailability; // user data "MineAdWatched" as read
    bool AdWatchedAlready = false;  // the food advert was watched today
    std::string missionReadySprite = "MissionReady";
    std::unique_ptr<MissionPanel> missionPanel;
    // True when a mission can be claimed; always holds an empty listener.
    engine::Event<bool> UpdateDailyMissionNotificator;

    static DailyMissionMaster* instance() { return Instance(); }

    void Awake() override;
    void OnDestroy() override;

    // Stores missionState in slot missionNumber; a slot outside the list is ignored.
    void CheckMissionStatusFromServer(int missionNumber, const std::string& missionState) {
        if (missionNumber >= 0 && static_cast<std::size_t>(missionNumber) < dailyMissions.size())
            dailyMissions[static_cast<std::size_t>(missionNumber)] = missionState;
    }
    // The slot's state; "" outside the list.
    std::string Slot(std::int32_t missionNumber) const;

    // Reads "Mission0" to "Mission5" again and refreshes the panel; a failed read changes nothing.
    void CheckMissionPanel();
    // The daily reset: a true reply sets every slot "InProgress".
    void ResetMissions();
    // Marks a slot ready and tells the backend ("MarkMissionAsReady"); nothing for a slot already ready.
    void MissionReadyToClaim(std::int32_t missionNumber);
    // Records the day's pick-axe advert once ("MineAdWatched" = "Completed").
    void MineADWatched();

    // Makes the panel of a town visit over the scene's DailyMissions and runs its check.
    void OnTownEntered();

    // The service, as the first scene holds it.
    static DailyMissionMaster& Build(engine::Scene& scene);

private:
    void OnSceneChanged(const std::string& previous, const std::string& next);

    std::optional<engine::EventToken> sceneToken_;
};

} // namespace game
