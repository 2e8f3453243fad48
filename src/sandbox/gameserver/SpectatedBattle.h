#pragma once

#include "platform/netlib/NetTypes.h"
#include "sandbox/gameserver/BattleBoard.h"
#include "sandbox/gameserver/Lobby.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

class SandboxGameServer;

// A running room's battle as a player in the lobby watches it: both sides are sandbox players, played
// by UnitTactics in turn, player one first.
//
// - Open: ClientSetupGame with the game mode Spectator and both profiles, ClientSpawnCharacterView for
//   player one's heroes (from the left edge, facing right) and player two's (from the right edge, facing
//   left), each owned by its side's player, then ClientSetGameTimer.
// - PlayTurn: each living unit of the side in turn walks toward its nearest enemy (ClientMove) and
//   strikes the nearest in reach (ClientOnDealDamage, ClientOnUnitDeath).
// - The end, once a side has no unit left or after kMaxTurns (then the side with more health left
//   wins): ClientWinEndGame with the arena result text naming the winner and the game mode Spectator,
//   and the session finished as ended.
//
// Owned by ArenaMatch, which paces the turns; sends through the server. Main thread only.
class SpectatedBattle {
public:
    static constexpr std::int32_t kMaxTurns = 60;
    // The side names a watcher's spawns carry, first player first.
    static constexpr std::string_view kFirstSide = "Player0";
    static constexpr std::string_view kSecondSide = "Player1";

    SpectatedBattle(SandboxGameServer& server, SandboxBackend& backend,
                    platform::netlib::ConnectionId connection, std::string sessionId, RunningRoom room);

    void Open();
    // One side's turn; false once the battle is over.
    bool PlayTurn();
    bool over() const { return over_; }
    std::int32_t turn() const { return turn_; }
    const BattleBoard& board() const { return board_; }

private:
    const SandboxPlayer& PlayerOf(Side side) const;
    void Strike(const BoardUnit& attacker, BoardUnit& target);
    void End(Side winner, std::string_view why);

    SandboxGameServer& server_;
    SandboxBackend& backend_;
    platform::netlib::ConnectionId connection_;
    std::string sessionId_;
    RunningRoom room_;
    BattleBoard board_;
    std::int32_t turn_ = 0;
    bool over_ = false;
    std::map<Side, std::int32_t> damage_;
};

} // namespace sandbox::gameserver
