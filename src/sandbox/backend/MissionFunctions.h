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
//   are pictures only. Marks the mission completed and answers its reward. Refused: an unknown list or
//   mission, one already claimed, one not finished, a reward amount that is no positive whole number.
// Refusals are script errors, which leave the player's data and balances as they were.
constexpr std::string_view kCreateMissions = "CreateMissions";
constexpr std::string_view kMissionsHandlerDev = "MissionsHandlerDev";
constexpr std::string_view kClaimMissionReward = "ClaimMissionReward";
constexpr std::string_view kMissionsSection = "missions";

void RegisterMissionFunctions(SandboxBackend& backend);

} // namespace sandbox
