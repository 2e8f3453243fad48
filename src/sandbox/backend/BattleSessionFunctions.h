#pragma once

#include <memory>
#include <string_view>

namespace sandbox {

class SandboxBackend;

namespace gameserver {
class BattleSessions;
}

// The hosted functions of a battle session. Each answers the JSON text of a protocol::GameServerResponse
// as a string, as the hosted service does; a refusal is that record with error true and its message.
//
// "StartGameDev" (the JSON text of a protocol::GameServerRequest) issues a session to the calling player
//   and answers the game server to connect to: {error false, errorMessage "", ports
//   [{"Name":"gameport","Num":<port>,"Protocol":"UDP"}], ip, playerSessionId <fresh random id>}. The
//   player's earlier unfinished sessions are finished. Refused: a request that is not such a record, a
//   game mode without a battle scene, a mine or stage type the game does not have, a level below 1, any
//   request while no game server runs, and then what the backend's admission table (BattleAdmission.h)
//   refuses, with its row's text. An admitted request pays its row's cost, which the session keeps.
// "ReconnectDev" (no argument) answers the player's unfinished session again, same record and same id;
//   it charges nothing.
// "Refund" (no argument) finishes the player's unfinished session while its opening has not finished
//   (the client has not sent PlayerLoaded), gives back what its admission charged and answers error
//   false.
constexpr std::string_view kStartGameDev = "StartGameDev";
constexpr std::string_view kReconnectDev = "ReconnectDev";
constexpr std::string_view kRefund = "Refund";
constexpr std::string_view kNoBattleToReconnect = "There is no battle to reconnect to";
constexpr std::string_view kNoBattleToRefund = "There is no battle to refund";
constexpr std::string_view kBattleAlreadyStarted = "The battle has already started";
constexpr std::string_view kNoGameServer = "No game server is running";
// Followed by ": " and why.
constexpr std::string_view kMalformedBattleRequest = "The battle request is malformed";
constexpr std::string_view kGamePortName = "gameport";
constexpr std::string_view kGamePortProtocol = "UDP";

// Registers the functions on the sessions' registry; the endpoint they answer is the one the running
// game server set on it. The functions hold the registry with the backend.
void RegisterBattleSessionFunctions(SandboxBackend& backend,
                                    std::shared_ptr<gameserver::BattleSessions> sessions);
// The backend's own start: a registry of its own that no game server serves, so "StartGameDev" refuses
// (kNoGameServer) until the composition root registers the functions on its game server's registry.
void RegisterBattleSessionFunctions(SandboxBackend& backend);

} // namespace sandbox
