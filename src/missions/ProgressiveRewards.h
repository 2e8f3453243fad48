#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "protocol/TimerRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
} // namespace engine

namespace game {

// The town's day-counter login gifts: a strip of day buttons marked up to the counter of gifts received
// (the preference "Tracker"), and, when the backend timer "LoginReward" says a gift is due, the receive
// button and the prize panel over the town. Receiving picks the day's currency by the counter, moves
// the timer on a day and checks the player in. The tutorials wait while the prize panel is shown. The
// first one is the instance, a later copy removes itself.
class ProgressiveRewards : public engine::Behaviour, public engine::SingleInstance<ProgressiveRewards> {
public:
    static constexpr const char* kTimerName = "LoginReward";
    static constexpr const char* kTrackerPref = "Tracker";
    static constexpr std::int32_t kLastGiftCounter = 30;
    static constexpr const char* kDeviceTimeError =
        "An error happened, please make sure your device timer is set correctly!";
    // Day button children: the picture, the received mark, (unused), the second received mark.
    static constexpr std::size_t kPictureChild = 0;
    static constexpr std::size_t kReceivedChild = 1;
    static constexpr std::size_t kSecondReceivedChild = 3;

    static ProgressiveRewards* instance() { return Instance(); }

    std::int32_t _progressiveDayTracker = 0;
    std::vector<engine::Handle<engine::Object>> _rewardButtons; // day 1 first
    engine::Handle<engine::Object> receiveButton;
    engine::Handle<engine::Object> prizePanel;
    std::string rewardCurrency = "GD";
    protocol::TimerResultBody resultBody;
    protocol::TimerBody timerBody;
    engine::SystemClock::duration timeToReward{};
    bool checkingForReward = false;
    double timeForNextCheck = 5000;
    double currentTimeForNextCheck = 5000;
    // True when a gift is due; always holds an empty listener.
    engine::Event<bool> UpdateDailyRewardNotificator;

    // Whether the instance's prize panel is on screen; false without one.
    static bool PrizePanelShown();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Asks the backend whether the day's gift is due.
    void GetReward();
    // The receive control: the gift, then the notificator's dot goes.
    void DailyLogin();
    void ChooseLoginGift();
    void TryToGetReward();
    // Marks day buttons 1 to the counter received.
    void ActivateBorders();
    // Resets the five guild card flags (player data and preferences).
    void UnlockGuildQuestCards();
    // The prize panel's own close button.
    void ClosePrizePanel();

private:
    void OnDue(const protocol::TimerResultBody& reply);
    void OnCheckedIn(std::int32_t counter, const std::string& replyText);
    void MarkDay(std::size_t index);
    engine::Routine ShowPrizePanelAfterTutorials();

    engine::RoutineHandle prizeWait_;
    bool toldNoData_ = false;
};

} // namespace game
