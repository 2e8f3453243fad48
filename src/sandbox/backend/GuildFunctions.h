#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The guild's hosted functions: "GetGuildMembers" (the caller's guild record as the groups and the
// members' profiles give it), "CreateGuild" {"type","name"} (founding for the "GuildCost" price in gold
// "GD" or gems "GM") and "AcceptInviation" {"Id","Type"} (joining the inviting group). Founding and
// joining answer a ResponseBody; their refusals are results with a message (for an acceptance a term
// the client translates). The groups and their rules are GuildGroups.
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

void RegisterGuildFunctions(SandboxBackend& backend);

} // namespace sandbox
