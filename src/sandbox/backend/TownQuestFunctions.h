#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the town quests. The player's quests are the read-only "TownQuests", an array
// whose positions are the quests' indexes:
//     [{"name": "TownQuest_Patrol", "duration": 30, "completed": false, "reward": {"GD": "200"}}, ...]
// (duration in minutes; reward: currency code to amount text). One quest runs at a time; its state lies
// beside the list, in the internal data "TownQuestState": {"activeQuest": -1 for none, "endTimeReward":
// invariant date text, UTC, "watchAd": false}. The scripts other than "CreateTownQuests" and
// "ResetTownQuests" answer the JSON text of a protocol::TownQuestResult with the state after the call, or
// error true with one of the messages below.
//
// "CreateTownQuests" (no argument) writes the three default quests when the player has none; true.
// "StartTownQuest" (a quest index) starts that quest.
// "TownQuestIsClaimable" (no argument) only reads; reward is true once the active quest is due.
// "HandlerTownQuestAD" (no argument) takes one watched advert for the active quest: half of the time
//   left goes.
// "ClaimTownQuest" (a quest index) grants the due active quest's currencies, marks the quest completed
//   and marks the lowest daily mission of slots 0 to 3 in progress ready to claim.
// "ResetTownQuests" (no argument; the daily reset) clears the day's claims and the running quest; true.
// An argument of the wrong kind, or a list or state that does not read, is a script error.
constexpr std::string_view kCreateTownQuests = "CreateTownQuests";
constexpr std::string_view kStartTownQuest = "StartTownQuest";
constexpr std::string_view kTownQuestIsClaimable = "TownQuestIsClaimable";
constexpr std::string_view kHandlerTownQuestAD = "HandlerTownQuestAD";
constexpr std::string_view kClaimTownQuest = "ClaimTownQuest";
constexpr std::string_view kResetTownQuests = "ResetTownQuests";
constexpr std::string_view kTownQuestsKey = "TownQuests";
constexpr std::string_view kTownQuestStateKey = "TownQuestState";

constexpr std::string_view kNoTownQuests = "Your town quests are not ready yet";
constexpr std::string_view kUnknownQuest = "There is no such town quest";
constexpr std::string_view kQuestRunning = "A town quest is already running";
constexpr std::string_view kQuestDone = "This town quest is already done";
constexpr std::string_view kNoActiveQuest = "No town quest is running";
constexpr std::string_view kAdUsed = "The advert of this quest has already been watched";
constexpr std::string_view kNotActiveQuest = "This town quest is not the running one";
constexpr std::string_view kRewardNotDue = "The reward of this quest is not ready yet";

void RegisterTownQuestFunctions(SandboxBackend& backend);

} // namespace sandbox
