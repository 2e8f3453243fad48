#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The daily login's cloud code.
//
// "ClaimDailyLogin" (hosted function, no argument) grants the week's next reward once per UTC day: the
//   cell at collectedPoints of the title data "DailyLoginRewards" ({"Items":[{itemCatalog, itemId,
//   amount}]}). The player's record is the read-only "DailyLogin" {resetTime, weeklyResetTime,
//   collectedPoints, canCollect} (times "M/d/yyyy h:mm:ss tt", UTC): a passed weekly reset (Monday 00:00
//   UTC) starts the week from the first cell, a passed daily reset (00:00 UTC) makes the claim due. A
//   claim answers the JSON text of a protocol::ResponseBody whose result is the granted cell, counts it
//   and writes the next resets. Not due, or every cell of the week collected, is a refusal with its
//   message that changes nothing.
constexpr std::string_view kClaimDailyLogin = "ClaimDailyLogin";
constexpr std::string_view kDailyLoginKey = "DailyLogin";
constexpr std::string_view kDailyLoginRewardsKey = "DailyLoginRewards";

constexpr std::string_view kDailyLoginNotDue = "Today's reward is collected already; come back tomorrow";
constexpr std::string_view kDailyLoginWeekDone = "Every reward of this week is collected";

void RegisterDailyLoginFunctions(SandboxBackend& backend);

} // namespace sandbox
