#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The hosted functions of a battle session that the reconnect overlay calls, each without an argument,
// each answering the JSON text of a protocol::GameServerResponse as a string:
// "ReconnectDev" hands out the running session of the player again; "Refund" gives back what a battle
// that could not be played cost. With no battle sessions kept yet, both refuse: there is nothing to
// rejoin or refund.
constexpr std::string_view kReconnectDev = "ReconnectDev";
constexpr std::string_view kRefund = "Refund";
constexpr std::string_view kNoBattleToReconnect = "There is no battle to reconnect to";
constexpr std::string_view kNoBattleToRefund = "There is no battle to refund";

void RegisterBattleSessionFunctions(SandboxBackend& backend);

} // namespace sandbox
