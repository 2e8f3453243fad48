#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// Legacy scripts of the player's account that the request layer calls by name.
//
// "SubstractCurrency" (the JSON text of a protocol::SubtractCurrenyBody) spends amount of the currency
//   currenyKey and answers true; it answers false, spending nothing, for a zero or negative amount, a
//   currency the title lacks or a balance that does not cover the amount.
// "MutePlayer" (a protocol::BanBody) mutes the target for hours (1 to kMaxMuteHours, five hundred years)
//   by writing its read-only data kMuteKey = {"ExpireTime": the end, "M/d/yyyy h:mm:ss tt" in UTC}, counted
//   in whole seconds so that an end past the year 2262 still reads, and answers the JSON text of a
//   protocol::ResponseBody {error false}. Only a moderator (read-only "IsSuperMod", "IsLeadMod", "IsMod"
//   or "IsGuardMod" is "true") may mute, and not themself: a caller without a rank (kMuteNotModerator),
//   the caller as target (kMuteSelf) and an unknown target (kMuteNoSuchPlayer) are refused with a
//   ResponseBody {error true, errorMessage}, writing nothing.
// A malformed argument (hours out of range included) is a script error.
constexpr std::string_view kSubstractCurrency = "SubstractCurrency";
constexpr std::string_view kMutePlayer = "MutePlayer";
// The read-only keys of the moderator ranks, highest first.
constexpr std::string_view kModeratorKeys[] = {"IsSuperMod", "IsLeadMod", "IsMod", "IsGuardMod"};
constexpr std::string_view kMuteKey = "IsMuted";
constexpr std::int32_t kMaxMuteHours = 4383000;
constexpr std::string_view kMuteNotModerator = "Only a moderator may mute a player";
constexpr std::string_view kMuteSelf = "A moderator cannot mute themself";
constexpr std::string_view kMuteNoSuchPlayer = "There is no such player";

void RegisterAccountFunctions(SandboxBackend& backend);

} // namespace sandbox
