#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;
struct FunctionContext;

// The legacy scripts of the daily and weekly resets. Their times are UTC in the invariant
// "M/d/yyyy h:mm:ss tt" form.
//
// "IsRewardable" (the JSON text of a protocol::TimerBody) answers a protocol::TimerResultBody for the
//   player's timer of that name: due (reward true) once its next reset has passed, or when the player
//   has never been rewarded by it. It changes nothing.
// "Reward24UpdateTimer" (a TimerBody) records a reward now: the next reset is the UTC midnight of today
//   plus the body's extra days, hours, minutes and seconds ({"DailyReset", 1, 0, 0, 0}: the next UTC
//   midnight), and answers the new record with reward false. While the timer is not due it changes
//   nothing and answers the stored record {next, last, reward false}. A period whose next reset would
//   not lie ahead is a malformed argument.
// "IsWeekEnded" and "WeeklyReset" (no argument) do the same for the weekly timer, whose next reset is the
//   next Monday 00:00 UTC; they answer a protocol::TimerBodyResult (WeeklyReset, when not due, the stored
//   {nextReset, reset false}).
// "ResetMissionProgress" (a mission type's name as a text: "Daily", "Weekly", "BattlePassMissions")
//   clears the progress and completion of every mission in the player's read-only data of that name and
//   answers how many it cleared (0 without such data).
// Malformed arguments are script errors. Timers live in the player's internal data.
constexpr std::string_view kIsRewardable = "IsRewardable";
constexpr std::string_view kReward24UpdateTimer = "Reward24UpdateTimer";
constexpr std::string_view kIsWeekEnded = "IsWeekEnded";
constexpr std::string_view kWeeklyReset = "WeeklyReset";
constexpr std::string_view kResetMissionProgress = "ResetMissionProgress";
// The internal-data key of a timer is this prefix and the timer's name; the weekly timer's name.
constexpr std::string_view kTimerKeyPrefix = "Timer.";
constexpr std::string_view kWeeklyTimerName = "WeeklyReset";

// The period a daily timer stands in: the one that waits for its reward while it is due, else the one
// its last reward was given for. Two calls in the same period, on either side of the reward, answer
// the same; 0 for the first period (a timer never rewarded, or rewarded once).
std::int64_t DailyTimerPeriod(FunctionContext& context, std::string_view timerName);

void RegisterTimerFunctions(SandboxBackend& backend);

} // namespace sandbox
