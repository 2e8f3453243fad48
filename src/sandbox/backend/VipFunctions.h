#pragma once

#include <chrono>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the VIP withdrawal window. A window opens every Monday 00:00 UTC and stays open
// for kVipWindowLength; a VIP player (read-only data "Vip", a protocol::VIP of level 1 or more) may
// withdraw the VIP level's withdrawal amount once per window. Both answer the JSON text of a
// protocol::VipResultBody: vipLevel, remainTime (the time left in the open window as "h:mm:ss", hours
// counted past 24; "0:00:00" while no window is open) and withdrawal (what may still be withdrawn in this
// window).
//
// "GetClaimVipTimeWindow" (no argument) only reads.
// "ClaimWithdraw" (no argument) records the withdrawal in the internal data kLastWithdrawKey and answers
//   the window after it; refused (error true) for a player without a VIP level, while no window is
//   open, and a second time in one window.
// An argument, or a "Vip" record that does not read, is a script error.
constexpr std::string_view kGetClaimVipTimeWindow = "GetClaimVipTimeWindow";
constexpr std::string_view kClaimWithdraw = "ClaimWithdraw";
constexpr std::string_view kLastWithdrawKey = "Vip.LastWithdraw";
constexpr std::chrono::hours kVipWindowLength{48};
constexpr std::string_view kNotVip = "Withdrawals are open to VIP players only";
constexpr std::string_view kWindowClosed = "The withdrawal window is closed, come back on Monday";
constexpr std::string_view kAlreadyWithdrawn = "You have already withdrawn in this window";

void RegisterVipFunctions(SandboxBackend& backend);

} // namespace sandbox
