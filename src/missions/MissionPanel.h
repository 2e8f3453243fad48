#pragma once

#include "engine/Handle.h"

#include <string>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

class DailyMissions;

// The daily missions' panel of one town visit: the parts of the scene's DailyMissions, copied when it is
// made, and what the cards show of the slots DailyMissionMaster keeps. Without a DailyMissions in the
// scene every step only keeps the slots.
class MissionPanel {
public:
    static constexpr std::int32_t kFinalMission = 5;

    engine::Handle<DailyMissions> dailyMisiionScript;
    engine::Handle<engine::Object> missionCardsParent;
    std::string missionReadySprite;
    engine::Handle<engine::Text> completeAllMissionText;
    engine::Handle<engine::Object> completeAllMissionRewardCheckMarks;

    MissionPanel(DailyMissions* missions, std::string readySprite);

    // Shows the cards and buttons the slots call for and raises the notificator when one can be claimed.
    void CheckForMissions();
    // Exactly five slots (of all six) are "Completed".
    bool AllMissionsFinished() const;
    void ShowCompleteAllReward();
    // Claims slot missionNumber: the slot is "Completed" until the backend refuses, then as it was.
    void CompleteMission(std::int32_t missionNumber);

private:
    engine::Button* CompleteAll() const;
    void Claimed(std::int32_t missionNumber);
};

} // namespace game
