#pragma once

#include "engine/Json.h"
#include "engine/Routine.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/Enumerations.h"
#include "sandbox/gameserver/Lobby.h"
#include "sandbox/gameserver/SpectatedBattle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

class Battle;
class BattleRules;
class SandboxGameServer;

// What comes before an arena or lobby battle, where the other player is a sandbox player:
//
// - Arena: after PlayerReady the player searches (the client shows its search panel); kSearchSeconds
//   later Lobby::Rival() is matched. CancelMatchmaking while searching finishes the session as left,
//   which closes the link; later it is refused.
// - Lobby: after PlayerReady, ClientUpdateRooms and ClientUpdateActiveRooms (Lobby.h). CreateRoom opens
//   the player's room (the lists again) and kRoomFillSeconds later the rival joins it; a second one is
//   refused with ClientOnError(Lobby::kHasRoom). JoinRoom with the owner's player id and the room's
//   password matches that owner; else ClientOnError with Lobby::kRoomNotFound, kOwnRoom or
//   kWrongPassword and nothing changes. SpectatingRoom of a running room's guid plays it to the player
//   as a SpectatedBattle, a side's turn every kWatchTurnSeconds; an unknown guid gets
//   ClientOnError(Lobby::kRoomNotFound). A spectator's commands other than LeaveGame (which finishes the
//   session as left) are ignored. CloseRoom, with or without a room, finishes the session as left.
// - The first-turn pick, once matched: ClientDisplayRockPaperScissors; ChooseRockPaperScissors(0..2)
//   (FirstTurnPick.h) against the rival's pick of the round gives
//   ClientDisplayRockPaperScissorsResults(player's pick, rival's pick, winner's id or "", draw). No pick
//   within kPickSeconds loses: the player's pick is sent as the one that loses to the rival's. After a
//   draw, kResultSeconds later, the next round; after a decided pick, kResultSeconds later, the battle
//   opens by the rules (BattleRules::Open) against the rival, its winner moving first, with cards.
//
// Commands out of their stage are refused (logged) and change nothing. Owned by SandboxGameServer, which
// hands it the commands of its battles first; sends through the server. Main thread only.
class ArenaMatch {
public:
    enum class Stage { Searching, InLobby, Picking, Opening, Playing, Watching, Over };

    static constexpr double kSearchSeconds = 3.0;
    static constexpr double kRoomFillSeconds = 5.0;
    // The client's 10 s countdown and a second of grace.
    static constexpr double kPickSeconds = 11.0;
    // How long the client shows a pick's result.
    static constexpr double kResultSeconds = 5.0;
    static constexpr double kWatchTurnSeconds = 1.0;

    ArenaMatch(SandboxGameServer& server, SandboxBackend& backend, BattleRules& rules,
               const engine::Json& content);
    ~ArenaMatch();
    ArenaMatch(const ArenaMatch&) = delete;
    ArenaMatch& operator=(const ArenaMatch&) = delete;

    // Game modes whose battles begin here rather than with the rules.
    static bool Begins(protocol::GameMode gameMode);
    void Begin(const Battle& battle);
    // True when the command was the match's to take (played, refused or ignored); false leaves it to the
    // rules. Arguments as decoded, passwords included.
    bool OnCommand(const Battle& battle, std::uint16_t hash, const engine::Json& arguments);
    // The rival's player id once matched.
    std::optional<std::string> RivalOf(platform::netlib::ConnectionId connection) const;
    std::optional<Stage> StageOf(platform::netlib::ConnectionId connection) const;
    const SpectatedBattle* FindWatched(platform::netlib::ConnectionId connection) const;
    const Lobby& lobby() const { return lobby_; }
    void Forget(platform::netlib::ConnectionId connection);
    void Clear();

private:
    struct Match;

    Match* Find(platform::netlib::ConnectionId connection);
    void Refuse(const Match& match, std::string_view command, std::string_view why);
    void Error(Match& match, std::string_view message);
    void SendRooms(Match& match);
    void Leave(Match& match, std::string_view why);
    void CreateRoom(Match& match, const engine::Json& arguments);
    void JoinRoom(Match& match, const engine::Json& arguments);
    void Watch(Match& match, const engine::Json& arguments);
    void Matched(Match& match, SandboxPlayer rival);
    void StartRound(Match& match);
    void Pick(Match& match, const engine::Json& arguments);
    void ShowResult(Match& match, std::int32_t playerPick);
    void OpenBattle(Match& match);
    // Starts the match's one timer in place of the running one; `then` runs unless the match moved on.
    void StartTimer(Match& match, double seconds, void (ArenaMatch::*then)(Match&));
    void StopTimer(Match& match);
    engine::Routine Timer(platform::netlib::ConnectionId connection, std::uint64_t serial, double seconds,
                          void (ArenaMatch::*then)(Match&));
    void SearchEnded(Match& match);
    void RoomFilled(Match& match);
    void PickMissed(Match& match);
    void ResultShown(Match& match);
    void WatchTurn(Match& match);

    SandboxGameServer& server_;
    SandboxBackend& backend_;
    BattleRules& rules_;
    Lobby lobby_;
    std::map<platform::netlib::ConnectionId, std::unique_ptr<Match>> matches_;
    std::uint64_t nextSerial_ = 1;
};

} // namespace sandbox::gameserver
