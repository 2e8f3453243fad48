#pragma once

#include "engine/Json.h"
#include "engine/Routine.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <string>
#include <vector>

namespace sandbox::gameserver {

// One message the game server received, as its log keeps it:
//     "AuthRequestMessage"  {"PlayerSessionId":"***","PlayerId":"..."}, or {"malformed":"why"}
//     a command's name      its arguments in order (PlayerReady's ticket and room passwords as "***")
//     "Disconnected"        null
struct ReceivedMessage {
    platform::netlib::ConnectionId connection = 0;
    std::string name;
    engine::Json arguments;
};

// How far a battle's opening has come on the server.
enum class BattlePhase {
    Authenticated, // the client was admitted and sent to the battle scene
    Spawned,       // the client loaded the scene; the hub and its agent were spawned
    Ready,         // PlayerReady came with the player's own session ticket
    Loaded,        // PlayerLoaded: the client's opening finished
};

// The game server's side of one client's battle: the admitted session, its player and game mode, the
// battle scene and agent, and what the client sent. Made by SandboxGameServer when it admits a
// connection and dropped when the connection closes; the server changes it, everyone else reads it.
// The battle rules keep their state beside it. Main thread only.
class Battle {
public:
    Battle(platform::netlib::ConnectionId connection, const BattleSession& session, std::string scene);

    platform::netlib::ConnectionId connection() const { return connection_; }
    // The admitted session's id: a secret, never to be logged.
    const std::string& sessionId() const { return sessionId_; }
    const std::string& playerId() const { return playerId_; }
    const protocol::GameServerRequest& request() const { return request_; }
    protocol::GameMode gameMode() const { return request_.gameMode; }
    const std::string& scene() const { return scene_; }
    // The player's agent; 0 until it was spawned.
    platform::netlib::NetId agent() const { return agent_; }
    BattlePhase phase() const { return phase_; }
    bool ready() const { return phase_ >= BattlePhase::Ready; }
    // The commands the client sent, in order, as the server's log has them.
    const std::vector<ReceivedMessage>& received() const { return received_; }

    void SetSpawned(platform::netlib::NetId agent);
    void SetReady();
    void SetLoaded();
    // The same link plays another level of its game mode: the request names that level and the opening
    // starts again (PlayerLoaded is awaited anew).
    void PlayLevel(std::int32_t level);
    void Record(ReceivedMessage message) { received_.push_back(std::move(message)); }
    // The routine of the battle's script, if one runs; stopped when the battle goes.
    engine::RoutineHandle script;

private:
    platform::netlib::ConnectionId connection_;
    std::string sessionId_;
    std::string playerId_;
    protocol::GameServerRequest request_;
    std::string scene_;
    platform::netlib::NetId agent_ = 0;
    BattlePhase phase_ = BattlePhase::Authenticated;
    std::vector<ReceivedMessage> received_;
};

} // namespace sandbox::gameserver
