#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// The argument of the daily timer scripts "IsRewardable" and "Reward24UpdateTimer": which per-player
// timer, and by how much the update moves its next reset past the midnight of the last reward.
struct TimerBody {
    std::string timerName;
    std::int32_t extraDays = 0;
    std::int32_t extraHours = 0;
    std::int32_t extraMins = 0;
    std::int32_t extraSeconds = 0;
};
RECORD_JSON(TimerBody, timerName, extraDays, extraHours, extraMins, extraSeconds)

// The reply of the daily timer scripts. Times are UTC in the invariant "M/d/yyyy h:mm:ss tt" form
// (engine::ToInvariantText), whatever the culture of either end; lastTimeReward is "" before the first.
struct TimerResultBody {
    std::string nextTimeReward;
    std::string lastTimeReward;
    bool reward = false;
};
RECORD_JSON(TimerResultBody, nextTimeReward, lastTimeReward, reward)

// The reply of the weekly scripts "IsWeekEnded" and "WeeklyReset", its time in the same form.
struct TimerBodyResult {
    std::string nextReset;
    bool reset = false;
};
RECORD_JSON(TimerBodyResult, nextReset, reset)

} // namespace protocol
