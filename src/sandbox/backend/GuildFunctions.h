#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The guild's hosted functions: "GetGuildMembers" (the caller's guild record as the groups and the
// members' profiles give it), "CreateGuild" {"type","name"} (founding for the "GuildCost" price in gold
// "GD" or gems "GM") and "AcceptInviation" {"Id","Type"} (joining the inviting group). Founding and
// joining answer a ResponseBody; their refusals are results with a message (for an acceptance a term
// the client translates). The groups and their rules are GuildGroups.
//
// "ClaimMissionRewardGuild" {"name", "progress", "missionType"} pays a quest of the caller's guild: only
// an admin claims, for a quest the guild's document holds, at its target (its progress reaches the first
// target of its "args") and not yet claimed. The reward goes to every current member; the quest is then
// marked "completed" in the document. Refusals are ResponseBody results; an argument without a quest
// name is a function error.
constexpr std::string_view kGetGuildMembers = "GetGuildMembers";
constexpr std::string_view kCreateGuild = "CreateGuild";
constexpr std::string_view kAcceptInviation = "AcceptInviation";
constexpr std::string_view kGuildCostKey = "GuildCost";

constexpr std::string_view kGuildInGuild = "You are already in a guild";
constexpr std::string_view kGuildNameTaken = "A guild of that name already exists";
constexpr std::string_view kGuildNotEnoughGold = "Not enough gold to found a guild";
constexpr std::string_view kGuildNotEnoughGems = "Not enough gems to found a guild";
constexpr std::string_view kGuildBadType = "A guild is paid in gold (GD) or gems (GM)";
constexpr std::string_view kGuildNoPrice = "Guilds cannot be founded now";
constexpr std::string_view kClaimMissionRewardGuild = "ClaimMissionRewardGuild";
constexpr std::string_view kGuildClaimNotAdmin = "Only an admin of the guild can claim its quests";
constexpr std::string_view kGuildQuestMissing = "Your guild has no such quest";
constexpr std::string_view kGuildQuestBelowTarget = "The guild has not reached this quest's target yet";
constexpr std::string_view kGuildQuestClaimed = "This quest's reward has already been claimed";

void RegisterGuildFunctions(SandboxBackend& backend);

} // namespace sandbox
