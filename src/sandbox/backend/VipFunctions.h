#pragma once

#include <chrono>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The legacy scripts of the VIP withdrawal window. A window opens every Monday 00:00 UTC and stays open
// for kVipWindowLength; a VIP player (read-only data "Vip", a protocol::VIP of level 1 or more) may
// withdraw the VIP level's withdrawal amount once per window. Both answer the JSON text of a
// protocol::VipResultBody: vipLevel, remainTime (the moment the open window ends or, while it is closed,
// the moment the next one ends, in the invariant form "M/d/yyyy h:mm:ss tt", UTC: always in the future)
// and withdrawal (what may still be withdrawn in this window).
//
// "GetClaimVipTimeWindow" (no argument) only reads.
// "ClaimWithdraw" (no argument) grants the withdrawal as transfer potions (currency "TP"), records it in
//   the internal data kLastWithdrawKey and answers the window after it; refused (error true) for a player
//   without a VIP level, while no window is open, and a second time in one window.
// "CalculateWalletPoints" (no argument) answers the JSON text of a protocol::VipPointsBody: inGamePoints
//   the exp of the player's "Vip", nftPoints the count of the linked wallet's items (0 without one),
//   knightPoints 0, totalPoints their sum. It writes "Vip" as the row of the title data's VIP table
//   (kVipTableKey) of the level the total reaches (the count of rows whose exp is at most the total; level 0
//   has no bonuses), with exp the total.
// An argument, or a "Vip" record that does not read, is a script error.
constexpr std::string_view kGetClaimVipTimeWindow = "GetClaimVipTimeWindow";
constexpr std::string_view kClaimWithdraw = "ClaimWithdraw";
constexpr std::string_view kCalculateWalletPoints = "CalculateWalletPoints";
constexpr std::string_view kVipTableKey = "Vip";
constexpr std::string_view kTransferPotionCode = "TP";
constexpr std::string_view kLastWithdrawKey = "Vip.LastWithdraw";
constexpr std::chrono::hours kVipWindowLength{48};
constexpr std::string_view kNotVip = "Withdrawals are open to VIP players only";
constexpr std::string_view kWindowClosed = "The withdrawal window is closed, come back on Monday";
constexpr std::string_view kAlreadyWithdrawn = "You have already withdrawn in this window";

void RegisterVipFunctions(SandboxBackend& backend);

} // namespace sandbox
