#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// Legacy scripts of the player's account that the request layer calls by name.
//
// "SubstractCurrency" (the JSON text of a protocol::SubtractCurrenyBody) spends amount of the currency
//   currenyKey and answers true; it answers false, spending nothing, for a zero or negative amount, a
//   currency the title lacks or a balance that does not cover the amount.
// "MutePlayer" (a protocol::BanBody) records a mute of hours (1 to a year) on the target's internal data
//   (kMuteKey: {"until": milliseconds since the epoch, "reason", "by"}) and answers true. Only a
//   moderator (read-only data "IsMod" is "true") may mute, and not themself: a caller without that rank
//   (kMuteNotModerator), the caller as target (kMuteSelf) and an unknown target (kMuteNoSuchPlayer) are
//   refused with the JSON text of a protocol::ResponseBody {error true, errorMessage}, writing nothing.
// A malformed argument (hours outside 1 to a year included) is a script error.
constexpr std::string_view kSubstractCurrency = "SubstractCurrency";
constexpr std::string_view kMutePlayer = "MutePlayer";
constexpr std::string_view kModeratorKey = "IsMod";
constexpr std::string_view kMuteKey = "Muted";
constexpr std::string_view kMuteNotModerator = "Only a moderator may mute a player";
constexpr std::string_view kMuteSelf = "A moderator cannot mute themself";
constexpr std::string_view kMuteNoSuchPlayer = "There is no such player";

void RegisterAccountFunctions(SandboxBackend& backend);

} // namespace sandbox
