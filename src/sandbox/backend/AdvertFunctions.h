#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The exchange shop's advert offers, legacy scripts without an argument, each granted once per UTC day:
//
// "GrantFoodForAD": 10 "FD" and the player data "FoodADWatched" = "true" (which lets the daily mission
//   of slot 4 be marked ready).
// "GrantMineTicketForAD": 1 "MN".
//
// Both answer the JSON text of a protocol::ResponseBody; a second call on one day is a refusal that
// grants nothing. The day of the last grant stands in the internal data (days since 1970, UTC).
constexpr std::string_view kGrantFoodForAD = "GrantFoodForAD";
constexpr std::string_view kGrantMineTicketForAD = "GrantMineTicketForAD";
constexpr std::string_view kFoodAdvertDayKey = "FoodAdvertDay";
constexpr std::string_view kMineAdvertDayKey = "MineAdvertDay";
constexpr std::int32_t kAdvertFood = 10;
constexpr std::int32_t kAdvertPickAxes = 1;

constexpr std::string_view kAdvertUsedToday = "This advert reward was already collected today";

void RegisterAdvertFunctions(SandboxBackend& backend);

} // namespace sandbox
