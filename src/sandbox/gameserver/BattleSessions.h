#pragma once

#include "engine/Event.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/BattleAdmission.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox::gameserver {

// Where a session's player connects: the game server's loopback address and its port.
struct GameServerEndpoint {
    std::string ip;
    std::uint16_t port = 0;
    bool operator==(const GameServerEndpoint&) const = default;
};

// A session's life: handed out by "StartGameDev"; a connection authenticated with it; the client's
// opening finished ("PlayerLoaded"); over (refunded, replaced by a newer session or left).
enum class BattleSessionState { Issued, Connected, Opened, Finished };

// Why a session finished. The game server closes the link of a session that was replaced, refunded or
// left (the player cancelled a search, closed a lobby or stopped watching); a battle that ended keeps
// its link for what follows the result (the next level, the advert).
enum class FinishCause { Replaced, Refunded, Ended, Left };

std::string_view ToString(BattleSessionState state);
std::string_view ToString(FinishCause cause);

struct BattleSession {
    std::string sessionId; // the player's ticket for the session: a secret, never logged
    std::string playerId;
    protocol::GameServerRequest request;
    // What the admission of its current level took; "Refund" gives it back.
    BattleCharges charge;
    BattleSessionState state = BattleSessionState::Issued;
    std::uint64_t serial = 0; // order of issue
    std::optional<FinishCause> finishedAs;

    bool finished() const { return state == BattleSessionState::Finished; }
};

// The one registry of battle sessions, shared by the backend's battle-session functions (which issue,
// hand out again and refund them) and the game server (which admits connections by them and reports
// their progress). It also holds the running game server's endpoint, which the functions answer with.
//
// In memory, one per process: each client process runs its own game server, so a session only means
// something to the server of the process that issued it. Held through a shared_ptr by the composition
// root, the game server and the registered functions, so neither outlives it. Main thread only; the
// finished event is raised synchronously from the call that finished the session.
class BattleSessions {
public:
    BattleSessions() = default;
    BattleSessions(const BattleSessions&) = delete;
    BattleSessions& operator=(const BattleSessions&) = delete;

    // A new session with a fresh random id, keeping what its admission charged; the player's unfinished
    // sessions are finished first.
    const BattleSession& Issue(std::string playerId, protocol::GameServerRequest request,
                               BattleCharges charge = {});
    const BattleSession* Find(std::string_view sessionId) const;
    // The player's unfinished session (there is at most one), if any.
    const BattleSession* RunningOf(std::string_view playerId) const;

    // Issued becomes Connected; a session that is connected or opened already keeps its state (a
    // reconnect). False for an unknown or finished session.
    bool MarkConnected(std::string_view sessionId);
    // Issued or Connected becomes Opened. False for an unknown or finished session.
    bool MarkOpened(std::string_view sessionId);
    // False for an unknown session or one finished already.
    bool Finish(std::string_view sessionId, FinishCause cause);
    // A session whose battle ended goes on with another level on the same link: Connected again, its
    // request at that level, keeping what that level's admission charged. False for an unknown session,
    // one not finished as ended, or one whose player has been issued a newer session since (see
    // Resumable).
    bool Resume(std::string_view sessionId, std::int32_t level, BattleCharges charge = {});
    bool Resumable(std::string_view sessionId) const;

    // Set by the game server while it listens; empty while none does.
    void SetEndpoint(std::optional<GameServerEndpoint> endpoint) { endpoint_ = std::move(endpoint); }
    const std::optional<GameServerEndpoint>& endpoint() const { return endpoint_; }

    std::size_t size() const { return sessions_.size(); }

    // A session became finished.
    engine::Event<const BattleSession&, FinishCause> finished;

private:
    BattleSession* FindMutable(std::string_view sessionId);

    std::map<std::string, BattleSession, std::less<>> sessions_;
    std::uint64_t nextSerial_ = 1;
    std::optional<GameServerEndpoint> endpoint_;
};

} // namespace sandbox::gameserver
