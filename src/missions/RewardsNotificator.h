#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <optional>

namespace engine {
class Object;
} // namespace engine

namespace game {

class DailyArcher;
class ProgressiveRewards;
class QuestManager;

// The red dots of the town's rewards entry: the main light, the gift's dot and the daily missions' dot,
// switched by the flags the gifts, the daily missions and the archer raise. The light follows the latest
// reports: it shows while any of them says something is there, and a periodic check shows it again.
class RewardsNotificator : public engine::Behaviour {
public:
    static constexpr double kFirstCheckSeconds = 2;
    static constexpr double kCheckSeconds = 5;

    engine::Handle<engine::Object> notificatorLight;
    engine::Handle<engine::Object> dailyLoginNotificator;
    engine::Handle<engine::Object> dailyMissionNotificator;
    engine::Handle<ProgressiveRewards> progressiveRewardManager;
    engine::Handle<QuestManager> questManager;
    // The scene's archer, whose arrow flag also lights the entry.
    engine::Handle<DailyArcher> dailyArcher;
    // Some reward is reported there now.
    bool mainNotificatorActive = false;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    void CheckForMainNotificator();
    void ActivateDailyLoginNotificator(bool yesOrNo);
    void ActivateDailyMissionNotificator(bool MissionDone);
    void ActivateDailyArcherNotificator(bool arrowAvailable);

private:
    engine::Routine PeriodicCheck();
    void Follow();

    bool loginReported_ = false;
    bool missionReported_ = false;
    bool archerReported_ = false;
    std::optional<engine::EventToken> missionToken_;
    std::optional<engine::EventToken> loginToken_;
    std::optional<engine::EventToken> archerToken_;
};

} // namespace game
