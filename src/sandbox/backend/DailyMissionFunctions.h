#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;
struct FunctionContext;

// The legacy daily missions: six slots kept in the player data "Mission0" to "Mission5", each
// "InProgress", "ReadyToClaim" or "Completed". Slots 0 to 4 are single missions, slot 5 the bonus for all
// five. A slot argument is its number as a decimal text ("0" to "5"); anything else is a script error.
//
// "ResetMissions" (no argument): the first call of a UTC day sets the six slots "InProgress" and answers
//   true; later calls that day change nothing and answer false.
// "MarkMissionAsReady" (a slot): slot 4 becomes "ReadyToClaim" only after the day's food advert (player
//   data "FoodADWatched" true) and slot 5 only while exactly five slots are "Completed"; either only from
//   "InProgress". Slots 0 to 3 are the backend's to mark (a claimed town quest marks the lowest of them
//   in progress: MarkTownQuestMission). A slot already ready is answered as done.
// "GrantMissionReward" (slot 0 to 4) grants 5 × the player's level in "GD"; "GrantFinalMissionReward"
//   (slot 5) grants 100 "GD", 50 "RN" and 20 "GM". Either marks the slot "Completed", and refuses a slot
//   that is not "ReadyToClaim".
// All but "ResetMissions" answer the JSON text of a protocol::ResponseBody; a refusal changes nothing.
constexpr std::string_view kResetMissions = "ResetMissions";
constexpr std::string_view kMarkMissionAsReady = "MarkMissionAsReady";
constexpr std::string_view kGrantMissionReward = "GrantMissionReward";
constexpr std::string_view kGrantFinalMissionReward = "GrantFinalMissionReward";
// The internal-data key of the UTC day of the last reset (days since 1970).
constexpr std::string_view kMissionsResetKey = "MissionsResetDay";

constexpr std::string_view kMissionNotReady = "This daily mission is not ready to claim";
constexpr std::string_view kMissionNotMarkable = "This daily mission cannot be marked ready now";

// Marks the lowest of slots 0 to 3 that is "InProgress" ready to claim; nothing when none is.
void MarkTownQuestMission(FunctionContext& context);

void RegisterDailyMissionFunctions(SandboxBackend& backend);

} // namespace sandbox
