#pragma once

#include "engine/Json.h"
#include "engine/Routine.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"
#include "protocol/GameServerRecords.h"
#include "protocol/ProfileData.h"
#include "protocol/WireTypes.h"
#include "sandbox/gameserver/BattleBoard.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

class Battle;
class LevelFlow;
class SandboxGameServer;
class TutorialBattle;
struct BattleLineUp;

// How a battle opens besides its layout: an arena rival in place of the layout's opponent, who moves
// first, and whether the player is offered cards (BattleCards) at the start of the first turn.
struct BattleOpening {
    std::optional<protocol::ProfileData> opponent;
    bool opponentFirst = false;
    bool offerCards = false;
};

// The game server's own way of playing a battle when no script plays it: simple, deterministic rules
// (no randomness at all), enough for a whole short battle.
//
// - Opening (Open, after PlayerReady): ClientSetupGame with the layout's board, the session's game mode
//   and level and both profiles; ClientSpawnCharacterView for the player's heroes (facing right, on the
//   layout's allied cells or the leftmost free ones) and the opponent's team (facing left);
//   ClientSpawnUnitView for the obstacles; ClientSetGameTimer. The first turn waits for PlayerLoaded;
//   it is the player's, or with BattleOpening::opponentFirst the opponent's (ClientEndTurn, then its
//   turn as below).
// - Cards (BattleOpening::offerCards): the player's first turn opens with ClientOpenCardSelection
//   after ClientStartTurn; the first ChooseCard with an index of the offer strengthens the heroes, and
//   nothing is sent back.
// - The player's turn: ClientStartTurn, then the heroes that can still act highlighted to select. A
//   selected hero shows its free cells within movementRange (Move) until it moved, and the opponent's
//   units within attackRange (Attack). A move walks a shortest way over free cells (ClientMove); an
//   attack deals attackPower − defence/2, at least 1 (ClientOnDealDamage, source Normal) and gives the
//   attacker kEnergyPerAttack energy (ClientUpdateEnergy). With full energy the skill button highlights
//   the units within the skill's range (Skill); activating it casts on all of them (ClientOnUnitCastSkill,
//   then the damage with source Skill) and empties the energy. A hero is done once it struck, or once
//   it moved with nobody in reach; the turn ends when every hero is done, on ServerEndTurn, or after
//   kTurnSeconds of real time (ClientEndTurn).
// - The opponent's turn: each of its units in order walks toward the nearest hero, as far as its
//   movementRange lets it, and strikes the nearest hero in reach.
// - A unit at 0 health dies (ClientOnUnitDeath); one of the opponent's drops kGoldPerLevel gold and
//   kExperiencePerLevel experience per level (ClientDropRewards). Every blow counts toward what its
//   unit dealt this battle. The battle is won when the opponent has no unit left and lost when the
//   player has no hero left or gives up (LeaveGame).
// - The end: first the backend's writes (BattleRewards.h), then the game mode's result
//   (BattleResults.h: ClientWinEndGame with its result text, or ClientLoseEndGame), then the session
//   finished as ended. An arena or lobby loss goes out as ClientWinEndGame naming the opponent as
//   winner, since those result panels read the winner from the result text alone. What may follow on
//   the same link (the advert, the next level, the restart) is LevelFlow's; a level it opens starts
//   with ClientResetGame and then opens as above, in the same battle.
//
// - The tutorial (TutorialBattle.h): a Tutorial battle at the tutorial battle's level opens on its fixed
//   layout with its allied team as it stands, has no turn time-out, and takes a turn command
//   (ServerCellClicked, ServerEndTurn, ServerHighlightSkill, ServerActivateSkill) only when it is the
//   path's next input, playing it then as above; any other is refused (logged) and changes nothing.
//   LeaveGame stays a give-up. Without a usable tutorial section it plays as any other battle.
//
// Only cells it highlighted are taken; any other click, a command in the wrong phase or after the end,
// and a command the rules do not play are logged and change nothing.
//
// Owned by SandboxGameServer, which tells it about ready battles, their commands and their end. Sends
// through the server, so every call is journaled. Main thread only.
class BattleRules {
public:
    enum class Phase { Opening, PlayerTurn, OpponentTurn, Ended };

    static constexpr std::int32_t kTurnSeconds = 30;
    static constexpr std::int32_t kGameSeconds = 600;
    static constexpr std::int32_t kEnergyPerAttack = 50;
    static constexpr std::int32_t kGoldPerLevel = 10;
    static constexpr std::int32_t kExperiencePerLevel = 5;
    static constexpr std::string_view kHeroUnitType = "Units";
    static constexpr std::string_view kObstacleUnitType = "Obstacles";
    static constexpr std::string_view kGold = "GD";
    static constexpr std::string_view kExperience = "EXP";

    BattleRules(SandboxGameServer& server, SandboxBackend& backend);
    ~BattleRules();
    BattleRules(const BattleRules&) = delete;
    BattleRules& operator=(const BattleRules&) = delete;

    // Sets a ready battle up and plays it from now on; a battle it plays already starts anew.
    void Open(const Battle& battle, const BattleOpening& opening = {});
    bool Plays(platform::netlib::ConnectionId connection) const;
    // A command of a battle it plays, with its hash and its arguments as the server logged them.
    void OnCommand(Battle& battle, std::uint16_t hash, const engine::Json& arguments);
    // Stops playing the battle (its link closed, or a script took it over).
    void Forget(platform::netlib::ConnectionId connection);
    void Clear();

    // What tests look at: the board and the phase of a battle it plays.
    const BattleBoard* FindBoard(platform::netlib::ConnectionId connection) const;
    std::optional<Phase> PhaseOf(platform::netlib::ConnectionId connection) const;
    // What follows the ends of the battles it played.
    const LevelFlow& flow() const { return *flow_; }
    // The first battle's fixed board and path.
    const TutorialBattle& tutorial() const { return *tutorial_; }

private:
    struct State;

    State* Find(platform::netlib::ConnectionId connection);
    void Spawn(State& state, const BattleLineUp& lineUp);
    void StartPlayerTurn(State& state);
    void EndPlayerTurn(State& state);
    void PlayOpponentTurn(State& state);
    void OnCellClicked(State& state, const engine::Json& arguments);
    void ChooseCard(State& state, const engine::Json& arguments);
    void Select(State& state, const BoardUnit& hero);
    void MoveHero(State& state, BoardCell to);
    void HighlightSkill(State& state);
    void ActivateSkill(State& state);
    void Strike(State& state, const std::string& attacker, std::vector<std::string> targets,
                protocol::Source source);
    void GainEnergy(State& state, BoardUnit& unit, std::int32_t amount);
    bool CheckEnd(State& state);
    void End(State& state, bool won, std::string_view why);
    void AddEventLoot(State& state);
    // ClientResetGame, then the level opened anew on the same link.
    void PlayLevel(Battle& battle, std::int32_t level);
    // After a hero acted: the next choice, or the end of the turn when no hero can act any more.
    void ContinueTurn(State& state);
    void ShowSelectable(State& state);
    std::vector<const BoardUnit*> Selectable(const State& state) const;
    void Highlight(State& state, const std::vector<BoardCell>& cells, protocol::CellHighlight highlight);
    void ResetHighlight(State& state);
    void StopTimeout(State& state);
    engine::Routine TurnTimeout(platform::netlib::ConnectionId connection, std::int32_t turn);

    template <class Call, class... Args> void Hub(State& state, const Call& call, const Args&... args);
    template <class Call, class... Args> void Agent(State& state, const Call& call, const Args&... args);

    SandboxGameServer& server_;
    SandboxBackend& backend_;
    std::map<platform::netlib::ConnectionId, std::unique_ptr<State>> states_;
    std::unique_ptr<LevelFlow> flow_;
    std::unique_ptr<TutorialBattle> tutorial_;
};

} // namespace sandbox::gameserver
