#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The day-counter login gift.
//
// "CheckIn" (no argument) grants the gift of the player's day counter (player data "Tracker", 0 when
// absent) once per period of the daily timer "LoginReward", whether it comes before or after that
// period's "Reward24UpdateTimer", and raises the counter by one. By the counter before it rises: 1, 5,
// 9, 13, 17, 21 give 20 "RN"; 3, 11, 19 give 10 "GM"; 7, 15, 23 give one "Sword_Common" ("Weapons");
// every other counter up to 30 gives 200 "GD". It answers the JSON text of a protocol::ResponseBody whose
// result names the gift ("GD 200", "Weapons Sword_Common"); a second check-in in the same period or a
// counter past 30 is refused there, changing nothing. An argument is a script error.
constexpr std::string_view kCheckIn = "CheckIn";
constexpr std::string_view kLoginRewardTimer = "LoginReward";
constexpr std::string_view kTrackerKey = "Tracker";
// The internal-data key of the timer period the last check-in was granted in.
constexpr std::string_view kCheckInKey = "CheckIn.LoginReward";
constexpr std::int32_t kLastGiftCounter = 30;

constexpr std::string_view kGiftReceived = "Today's gift has already been received";
constexpr std::string_view kNoGiftsLeft = "Every gift of the strip has been received";

void RegisterCheckInFunctions(SandboxBackend& backend);

} // namespace sandbox
