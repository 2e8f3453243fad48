#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The player's four mission lists, kept in read-only data under their type names ("Daily", "Weekly",
// "Achievement", "BattlePassMissions") as {"Missions":[mission, ...]}. Definitions come from the content
// section "missions": an object from type name to an array of missions (name, reward, iconName,
// description, taskType, args, incremental); progress, completed and missionType are the sandbox's.
//
// "CreateMissions" (legacy script; the type name as a text) creates the player's list of that type from
//   the definitions when the player has none, and leaves an existing one alone. Answers true.
// "MissionsHandlerDev" (hosted function; the text {"Items":[{"missionKey","missionValue","taskType"}...]})
//   counts each trigger once on every open mission of the player's lists with that task type whose first
//   args entry has that key: an incremental mission adds the value, a one-step mission takes it only when
//   it equals the goal; progress never passes the goal. A malformed batch (not that form, a key that is
//   empty, a value below 0 or no 32-bit integer, an unknown task type) is refused and counts nothing.
//   Answers how many missions advanced.
// "ClaimMissionReward" (hosted function; the text {"name","progress","missionType"}) pays a finished,
//   unclaimed mission: every reward code that is a currency of the title is added to its balance, an
//   "Item" reward ({"itemId","itemCatalog","amount"} as text) grants that many of the item; other codes
//   are pictures only. Marks the mission completed and answers its reward. A mission that is not in
//   the list (or no list at all), one already claimed or one not finished is refused with the JSON text
//   of a protocol::ResponseBody {error true, errorMessage}: kMissionNotFound (followed by ": ", the name,
//   " in " and the list), kMissionAlreadyClaimed, kMissionNotFinished.
// "RerollBattlePass" (legacy script; the mission's name as a text) replaces an open mission of the
//   player's "BattlePassMissions" by the first mission of the content's pool (missions.BattlePassPool)
//   that the list does not hold yet, for "RerollBattlepassCost" gems of the title data. Answers the new
//   mission. Refused with a ResponseBody for a mission not in the list, one claimed already
//   (kMissionAlreadyClaimed), too few gems (kRerollShortOfGems) or an empty pool (kNoRerollLeft); a
//   title without a whole price is a script error.
// A malformed argument or a stored list or reward that does not read (a reward amount that is no
// positive whole number) is a script error. Neither a refusal nor a script error changes the player's
// data or balances.
constexpr std::string_view kCreateMissions = "CreateMissions";
constexpr std::string_view kMissionsHandlerDev = "MissionsHandlerDev";
constexpr std::string_view kClaimMissionReward = "ClaimMissionReward";
constexpr std::string_view kRerollBattlePass = "RerollBattlePass";
constexpr std::string_view kMissionsSection = "missions";
constexpr std::string_view kRerollPool = "BattlePassPool";
constexpr std::string_view kRerollCostKey = "RerollBattlepassCost";
constexpr std::string_view kRerollShortOfGems = "Not enough gems";
constexpr std::string_view kNoRerollLeft = "There is no other mission to take its place";
constexpr std::string_view kMissionNotFound = "There is no such mission";
constexpr std::string_view kMissionAlreadyClaimed = "The mission has been claimed already";
constexpr std::string_view kMissionNotFinished = "The mission is not finished";

void RegisterMissionFunctions(SandboxBackend& backend);

} // namespace sandbox
