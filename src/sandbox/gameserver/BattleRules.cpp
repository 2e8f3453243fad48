/*
 * Plays turn-based battles as a small state machine, with one State per connection that holds the
 * board, the phase, the selected hero and the cells currently highlighted. Open builds the State
 * and sends the client its board; the first turn then waits for the client's PlayerLoaded.
 * OnCommand filters input by phase and hands it to the turn methods, which judge a cell click by
 * the mark its cell carries. Ending the player's turn plays the whole opponent's turn in the same
 * call and starts the next player's turn, unless a blow ended the battle. A turn timer runs beside
 * this as a routine, so whatever ends a turn or drops a State has to stop it.
 */
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/BattleRulesState.h"

#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/gameserver/Battle.h"
#include "sandbox/gameserver/BattleCards.h"
#include "sandbox/gameserver/BattleResults.h"
#include "sandbox/gameserver/BattleRewards.h"
#include "sandbox/gameserver/BattleSessions.h"
#include "sandbox/gameserver/BattleSetup.h"
#include "sandbox/gameserver/LevelFlow.h"
#include "sandbox/gameserver/SandboxGameServer.h"
#include "sandbox/gameserver/TutorialBattle.h"
#include "sandbox/gameserver/UnitTactics.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using protocol::CellHighlight;
using protocol::GameMode;
using protocol::Source;
using AgentCalls = protocol::NetworkAgentTargetCalls;
using Commands = protocol::NetworkAgentCommands;
using HubCalls = protocol::NetworkHubTargetCalls;

namespace {

// The switch has no default, so a compiler that checks enum switches can report a phase added
// later; the last return covers values outside the enum.
std::string_view ToString(BattleRules::Phase phase) {
    switch (phase) {
    case BattleRules::Phase::Opening:
        return "opening";
    case BattleRules::Phase::PlayerTurn:
        return "player's turn";
    case BattleRules::Phase::OpponentTurn:
        return "opponent's turn";
    case BattleRules::Phase::Ended:
        return "ended";
    }
    return "unknown";
}

} // namespace

using namespace battle_rules;

BattleRules::BattleRules(SandboxGameServer& server, SandboxBackend& backend)
    : server_(server), backend_(backend), flow_(std::make_unique<LevelFlow>(server, backend)),
      tutorial_(std::make_unique<TutorialBattle>(backend.content())) {}

// A waiting turn timer resumes in a member function of this object, so the timers have to be
// stopped before the members go. Defined here rather than in the header because the unique_ptr
// members need their complete types to be destroyed.
BattleRules::~BattleRules() {
    Clear();
}

// The map owns each State through a unique_ptr, so the pointer stays valid while other battles
// come and go. It dangles once this connection is forgotten or opened again.
BattleRules::State* BattleRules::Find(ConnectionId connection) {
    const auto found = states_.find(connection);
    return found == states_.end() ? nullptr : found->second.get();
}

bool BattleRules::Plays(ConnectionId connection) const {
    return states_.contains(connection);
}

// The board lives inside the State, so the pointer must not be kept across Forget, Clear or a new
// Open of the connection.
const BattleBoard* BattleRules::FindBoard(ConnectionId connection) const {
    const auto found = states_.find(connection);
    return found == states_.end() ? nullptr : &found->second->board;
}

std::optional<BattleRules::Phase> BattleRules::PhaseOf(ConnectionId connection) const {
    const auto found = states_.find(connection);
    if (found == states_.end())
        return std::nullopt;
    return found->second->phase;
}

// The level flow and the tutorial are told even when no State exists here, since they keep their
// own records per connection.
void BattleRules::Forget(ConnectionId connection) {
    flow_->Forget(connection);
    tutorial_->Forget(connection);
    const auto found = states_.find(connection);
    if (found == states_.end())
        return;
    // The handle is stored in the State, so the timer must be stopped before the erase. A timer
    // left running checks just the connection and the turn number: one from turn 1 of the old
    // battle would match turn 1 of a new battle on the same link and cut it short.
    StopTimeout(*found->second);
    states_.erase(found);
}

void BattleRules::Clear() {
    for (auto& [connection, state] : states_)
        StopTimeout(*state);
    states_.clear();
    flow_->Clear();
    tutorial_->Clear();
}

// ---- The opening ----

void BattleRules::Open(const Battle& battle, const BattleOpening& opening) {
    // Opening twice is allowed: the old State and its timer go first. This also has to come before
    // the tutorial's Begin below, or Forget would undo it.
    Forget(battle.connection());
    const bool tutorial = tutorial_->Fits(battle.request());
    const BattleLineUp lineUp =
        tutorial ? BattleSetup::FromLayout(backend_, battle.playerId(), tutorial_->layout())
                 : BattleSetup::Read(backend_, battle.playerId(), battle.request());
    auto state = std::make_unique<State>();
    state->connection = battle.connection();
    state->sessionId = battle.sessionId();
    state->playerId = battle.playerId();
    state->request = battle.request();
    state->board = BattleBoard(BattleSetup::Rows(lineUp.layout), BattleSetup::Columns(lineUp.layout));
    state->player = lineUp.player;
    // A rival given by the opening replaces the profile only; the units on the board still come
    // from the layout's enemy team.
    state->opponent = opening.opponent ? *opening.opponent : lineUp.opponent;
    state->opponentFirst = opening.opponentFirst;
    state->offerCards = opening.offerCards;
    state->tutorial = tutorial;
    if (tutorial)
        tutorial_->Begin(battle.connection());
    // The reference is taken before the pointer moves into the map. It stays good because moving a
    // unique_ptr does not move the State it points to.
    State& opened = *state;
    states_[battle.connection()] = std::move(state);

    engine::Log::Message("Game server: connection {} plays \"{}\" ({} by {} cells) by the server's rules",
                         opened.connection, lineUp.layout.name, opened.board.rows(), opened.board.columns());
    // The client gets the board and both profiles before any unit is spawned on it. The player
    // comes first in the profile list.
    Hub(opened, HubCalls::kClientSetupGame, lineUp.layout.gridDetails, opened.request.gameMode,
        opened.request.level, protocol::List<protocol::ProfileData>({opened.player, opened.opponent}));
    Spawn(opened, lineUp);
    Hub(opened, HubCalls::kClientSetGameTimer, kGameSeconds);
}

// Places heroes, then enemies, then obstacles, so on a contested cell the earlier one wins. A
// character whose cell is taken or off the board is moved to a free one, while an obstacle in that
// position is left out.
void BattleRules::Spawn(State& state, const BattleLineUp& lineUp) {
    BattleBoard& board = state.board;
    // Returns the unit as it stands on the board, or null when it could not be placed. The wanted
    // cell is tried first, then the first free one from the given side: a second hero on an
    // occupied cell lands elsewhere instead of being lost.
    const auto place = [&](BoardUnit unit, const engine::Vector2& position,
                           bool fromLeft) -> const BoardUnit* {
        BoardCell cell = CellOf(position);
        if (!board.Contains(cell) || board.UnitAt(cell)) {
            const auto free = board.FirstFreeCell(fromLeft);
            if (!free) {
                engine::Log::Error("Game server: {} has no free cell left on the board", unit.guid);
                return nullptr;
            }
            cell = *free;
        }
        unit.cell = cell;
        // Copied because the next line moves the unit away, and the guid is still needed to look
        // the placed unit up.
        const std::string guid = unit.guid;
        return board.Place(std::move(unit)) ? board.Find(guid) : nullptr;
    };
    const auto character = [&](Side side, std::size_t index, const protocol::LevelCharacterData& from) {
        BoardUnit unit;
        unit.side = side;
        // Numbers start at 1 and follow the index in the line-up, giving "hero-1" or "enemy-2". A
        // character that finds no cell leaves a gap, and the later ones keep their numbers.
        unit.guid = fmt::format("{}-{}", side == Side::Player ? "hero" : "enemy", index + 1);
        unit.data = static_cast<const protocol::CharacterData&>(from);
        // The maximum is fixed before the health because it is the upper bound of the next clamp,
        // and std::clamp is undefined when the upper bound is below the lower. So 0 of 0 health
        // becomes 1 of 1, and 250 of 120 becomes 120 of 120.
        unit.data.maxHP = std::max(1, unit.data.maxHP);
        unit.data.hp = std::clamp(unit.data.hp, 1, unit.data.maxHP);
        // A negative maxEnergy is treated as 0 for the bound alone; the field itself keeps its
        // value, which is why HighlightSkill tests for it.
        unit.data.energy = std::clamp(unit.data.energy, 0, std::max(0, unit.data.maxEnergy));
        // Reads the opponent profile from the State, so Open has to fill that in before it calls
        // Spawn.
        if (side == Side::Opponent)
            unit.data.ownerPlayfabId =
                state.opponent.playerId.value_or(std::string(BattleSetup::kOpponentId));
        const BoardUnit* placed = place(std::move(unit), from.position, side == Side::Player);
        if (!placed)
            return;
        // Sends the placed unit's data and cell, not the layout's, so the client sees the clamped
        // values and the substitute cell.
        Hub(state, HubCalls::kClientSpawnCharacterView, protocol::Text(std::string(kHeroUnitType)),
            protocol::Text(placed->guid), std::optional<protocol::CharacterData>(placed->data),
            placed->cell.row, placed->cell.column,
            side == Side::Player ? protocol::Direction::Right : protocol::Direction::Left,
            // The player's own battle: the client sorts the rows by their owner's id.
            protocol::Text(std::string()));
    };
    for (std::size_t i = 0; i < lineUp.heroes.size(); ++i)
        character(Side::Player, i, lineUp.heroes[i]);
    for (std::size_t i = 0; i < lineUp.layout.enemyTeam.size(); ++i)
        character(Side::Opponent, i, lineUp.layout.enemyTeam[i]);
    for (std::size_t i = 0; i < lineUp.layout.obstacles.size(); ++i) {
        const protocol::LevelObstacleData& obstacle = lineUp.layout.obstacles[i];
        const BoardCell cell = CellOf(obstacle.position);
        if (!board.Contains(cell) || board.UnitAt(cell)) {
            engine::Log::Warning("Game server: obstacle {} of \"{}\" left out: its cell ({}, {}) is {}",
                                 i + 1, lineUp.layout.name, cell.row, cell.column,
                                 board.Contains(cell) ? "taken" : "off the board");
            continue;
        }
        BoardUnit unit;
        unit.side = Side::Obstacle;
        unit.guid = fmt::format("obstacle-{}", i + 1);
        // Copies just the UnitData part; the character fields of an obstacle keep their defaults,
        // and the client is sent the same part below.
        static_cast<protocol::UnitData&>(unit.data) = obstacle;
        unit.data.maxHP = std::max(1, unit.data.maxHP);
        unit.data.hp = std::clamp(unit.data.hp, 1, unit.data.maxHP);
        unit.cell = cell;
        board.Place(unit);
        Hub(state, HubCalls::kClientSpawnUnitView, protocol::Text(std::string(kObstacleUnitType)),
            protocol::Text(unit.guid),
            std::optional<protocol::UnitData>(static_cast<protocol::UnitData>(unit.data)), cell.row,
            cell.column);
    }
}

// ---- Commands ----

void BattleRules::OnCommand(Battle& battle, std::uint16_t hash, const engine::Json& arguments) {
    State* found = Find(battle.connection());
    if (!found)
        return;
    State& state = *found;
    const auto ignore = [&](std::string_view why) {
        engine::Log::Warning("Game server ignored a command of connection {}: {} ({})", state.connection, why,
                             ToString(state.phase));
    };
    // After the end, the commands that LevelFlow takes still have an effect. A repeated
    // PlayerLoaded is dropped without a warning.
    if (state.phase == Phase::Ended) {
        if (LevelFlow::Takes(hash)) {
            // A returned level is opened on this same connection. Opening replaces the State, so
            // the reference held above must not be used after PlayLevel.
            if (const auto level = flow_->OnCommand(state.connection, hash, arguments))
                PlayLevel(battle, *level);
        } else if (hash != Commands::kPlayerLoaded.hash) {
            ignore("the battle is over");
        }
        return;
    }
    if (hash == Commands::kPlayerLoaded.hash) {
        // Only the first PlayerLoaded starts a turn; a repeated one would otherwise reset the
        // moves made so far and count another turn.
        if (state.phase != Phase::Opening)
            return;
        if (!state.opponentFirst) {
            StartPlayerTurn(state);
            return;
        }
        // The opponent's turn runs to its end here and then starts the player's. The player's
        // first turn is therefore number 1 in this case too, and the card offer still comes with
        // it.
        state.phase = Phase::OpponentTurn;
        Agent(state, AgentCalls::kClientEndTurn, kTurnSeconds);
        PlayOpponentTurn(state);
        return;
    }
    // Card choices and giving up are handled ahead of the phase check below, so they do not depend
    // on whose turn it is. ChooseCard does its own checks.
    if (hash == Commands::kChooseCard.hash) {
        ChooseCard(state, arguments);
        return;
    }
    if (hash == Commands::kLeaveGame.hash) {
        End(state, false, "the player gave up");
        return;
    }
    const bool turnCommand =
        hash == Commands::kServerCellClicked.hash || hash == Commands::kServerEndTurn.hash ||
        hash == Commands::kServerHighlightSkill.hash || hash == Commands::kServerActivateSkill.hash;
    if (!turnCommand) {
        ignore("the server's rules do not play this command");
        return;
    }
    if (state.phase != Phase::PlayerTurn) {
        ignore("it is not the player's turn");
        return;
    }
    // The tutorial is asked before any handler runs, so a refused input changes nothing on the
    // board. A command that yields no attempt goes on to the usual handlers, which do their own
    // checks.
    if (state.tutorial) {
        const auto attempt = TutorialInput::Of(hash, arguments);
        // Looked up now, while the marks are still those the player clicked on; the handlers below
        // replace them.
        const bool onSkillCell =
            attempt && std::find(state.highlighted.begin(), state.highlighted.end(),
                                 std::pair{attempt->cell, CellHighlight::Skill}) != state.highlighted.end();
        if (attempt && !tutorial_->Take(state.connection, *attempt, onSkillCell))
            return;
    }
    if (hash == Commands::kServerEndTurn.hash)
        EndPlayerTurn(state);
    else if (hash == Commands::kServerCellClicked.hash)
        OnCellClicked(state, arguments);
    else if (hash == Commands::kServerHighlightSkill.hash)
        HighlightSkill(state);
    else
        ActivateSkill(state);
}

void BattleRules::OnCellClicked(State& state, const engine::Json& arguments) {
    // Exactly two integers are taken, row first. A number written as 2.0 is a float to the JSON
    // library and is refused.
    if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_number_integer() ||
        !arguments[1].is_number_integer()) {
        engine::Log::Warning("Game server ignored a cell click of connection {}: no row and column",
                             state.connection);
        return;
    }
    const BoardCell cell{arguments[0].get<std::int32_t>(), arguments[1].get<std::int32_t>()};
    if (!state.board.Contains(cell)) {
        engine::Log::Warning(
            "Game server ignored a click of connection {} on cell ({}, {}): it is off the board",
            state.connection, cell.row, cell.column);
        return;
    }
    // The mark decides what the click means, so reach is not worked out again for attacks. This
    // relies on the marks being rebuilt whenever the selection or the board changes.
    const auto mark = std::find_if(state.highlighted.begin(), state.highlighted.end(),
                                   [&](const auto& each) { return each.first == cell; });
    if (mark == state.highlighted.end()) {
        engine::Log::Warning(
            "Game server ignored a click of connection {} on cell ({}, {}): it is not highlighted",
            state.connection, cell.row, cell.column);
        return;
    }
    const BoardUnit* unit = state.board.UnitAt(cell);
    switch (mark->second) {
    case CellHighlight::Select:
        if (unit && unit->side == Side::Player && !state.done.contains(unit->guid))
            Select(state, *unit);
        return;
    // Clicking the selected hero again drops the selection, and an armed skill with it, and
    // returns to the choice of heroes.
    case CellHighlight::Selected:
        state.selected.clear();
        state.skillArmed = false;
        ShowSelectable(state);
        return;
    case CellHighlight::Move:
        MoveHero(state, cell);
        return;
    case CellHighlight::Attack:
    case CellHighlight::Skill:
        // Both ends of the blow are looked up again: an opponent's unit must stand on the cell and
        // the selected hero must still be on the board.
        if (!unit || unit->side != Side::Opponent || !state.board.Find(state.selected)) {
            engine::Log::Warning(
                "Game server ignored a click of connection {} on cell ({}, {}): no target there",
                state.connection, cell.row, cell.column);
            return;
        }
        // The clicked cell does not single out a target: the skill hits every opponent in its
        // range, just as the skill command does.
        if (mark->second == CellHighlight::Skill)
            ActivateSkill(state);
        else
            Strike(state, state.selected, {unit->guid}, Source::Normal);
        return;
    default:
        engine::Log::Warning(
            "Game server ignored a click of connection {} on cell ({}, {}): nothing to do there",
            state.connection, cell.row, cell.column);
        return;
    }
}

void BattleRules::ChooseCard(State& state, const engine::Json& arguments) {
    const auto refuse = [&](std::string_view why) {
        engine::Log::Warning("Game server refused the card choice of connection {}: {}", state.connection,
                             why);
    };
    // Tested before the empty list because a choice clears the list; the other way round, a second
    // choice would be logged as if no cards had been offered.
    if (state.cardChosen)
        return refuse("a card was chosen already");
    if (state.cards.empty())
        return refuse("no cards were offered");
    // Missing or non-integer input becomes -1 and fails the range check below, so with three cards
    // the indexes 0 to 2 pass.
    const std::int64_t index = arguments.is_array() && !arguments.empty() && arguments[0].is_number_integer()
                                   ? arguments[0].get<std::int64_t>()
                                   : -1;
    if (index < 0 || index >= static_cast<std::int64_t>(state.cards.size()))
        return refuse(fmt::format("{} is not the index of an offered card", arguments.dump()));
    // A copy, since the list it comes from is cleared before the card is applied.
    const protocol::CardData card = state.cards[static_cast<std::size_t>(index)];
    state.cardChosen = true;
    state.cards.clear();
    const std::int32_t strengthened = BattleCards::Apply(state.board, card, Side::Player);
    engine::Log::Message("Game server: connection {} chose \"{}\": +{} attack power for {} heroes",
                         state.connection, card.cardName.value_or(""), card.cardValue, strengthened);
}

// ---- The player's turn ----

void BattleRules::StartPlayerTurn(State& state) {
    // Everything kept per turn is reset before the client hears of the turn, so each living hero
    // can move and act again.
    state.phase = Phase::PlayerTurn;
    ++state.turn;
    state.selected.clear();
    state.skillArmed = false;
    state.moved.clear();
    state.done.clear();
    Agent(state, AgentCalls::kClientStartTurn, kTurnSeconds);
    if (state.offerCards && state.turn == 1) {
        std::vector<std::string> heroes;
        for (const BoardUnit* hero : state.board.Living(Side::Player))
            heroes.push_back(hero->data.name.value_or(""));
        state.cards = BattleCards::Offer(heroes);
        Agent(state, AgentCalls::kClientOpenCardSelection, protocol::List<protocol::CardData>(state.cards));
    }
    ShowSelectable(state);
    // The State has room for one handle, so an earlier timer is stopped before the new one takes
    // its place.
    StopTimeout(state);
    // The tutorial's turns wait for the player, who reads the dialogue between the moves.
    if (!state.tutorial)
        state.timeout = engine::Engine::Current().routines().Start(TurnTimeout(state.connection, state.turn));
}

// Takes the connection and the turn number by value instead of a State, which may be gone after
// the wait. If turn 3 ended early and turn 4 is running, a timer of turn 3 sees the mismatch and
// leaves turn 4 alone.
engine::Routine BattleRules::TurnTimeout(ConnectionId connection, std::int32_t turn) {
    co_await engine::WaitForSecondsRealtime{static_cast<double>(kTurnSeconds)};
    State* state = Find(connection);
    if (!state || state->phase != Phase::PlayerTurn || state->turn != turn)
        co_return;
    state->timeout = {}; // this routine: ending the turn must not stop it from inside
    engine::Log::Message("Game server: turn {} of connection {} timed out", turn, connection);
    EndPlayerTurn(*state);
}

// May be called with no timer running; the handle is empty afterwards in either case.
void BattleRules::StopTimeout(State& state) {
    if (state.timeout)
        engine::Engine::Current().routines().Stop(state.timeout);
    state.timeout = {};
}

// A hero that has moved but is not done still counts. The pointers lead into the board, so use
// them before it changes.
std::vector<const BoardUnit*> BattleRules::Selectable(const State& state) const {
    std::vector<const BoardUnit*> heroes;
    for (const BoardUnit* hero : state.board.Living(Side::Player))
        if (!state.done.contains(hero->guid))
            heroes.push_back(hero);
    return heroes;
}

void BattleRules::ShowSelectable(State& state) {
    ResetHighlight(state);
    std::vector<BoardCell> cells;
    for (const BoardUnit* hero : Selectable(state))
        cells.push_back(hero->cell);
    Highlight(state, cells, CellHighlight::Select);
}

// Rebuilds the marks from nothing for this hero and disarms the skill, since an armed skill
// belongs to the hero it was highlighted for.
void BattleRules::Select(State& state, const BoardUnit& hero) {
    state.selected = hero.guid;
    state.skillArmed = false;
    ResetHighlight(state);
    Highlight(state, {hero.cell}, CellHighlight::Selected);
    // A hero that already moved gets no Move cells, but can still be selected to attack.
    if (!state.moved.contains(hero.guid))
        Highlight(state, state.board.Reachable(hero.cell, hero.data.movementRange), CellHighlight::Move);
    std::vector<BoardCell> targets;
    for (const BoardUnit* target : state.board.InRange(hero.cell, hero.data.attackRange, Side::Opponent))
        targets.push_back(target->cell);
    Highlight(state, targets, CellHighlight::Attack);
    // The other heroes stay selectable, so the player can switch straight to one without
    // deselecting first.
    std::vector<BoardCell> others;
    for (const BoardUnit* other : Selectable(state))
        if (other->guid != hero.guid)
            others.push_back(other->cell);
    Highlight(state, others, CellHighlight::Select);
}

void BattleRules::MoveHero(State& state, BoardCell to) {
    BoardUnit* hero = state.board.Find(state.selected);
    if (!hero || !hero->alive() || state.moved.contains(hero->guid)) {
        engine::Log::Warning("Game server ignored a move of connection {}: no hero to move",
                             state.connection);
        return;
    }
    // Has to be found before the unit is moved, as it starts from the hero's present cell. Its
    // length counts as the steps taken: with a movementRange of 3, a path of three cells passes
    // and one of four is refused.
    const std::vector<BoardCell> path = state.board.Path(hero->cell, to);
    if (path.empty() || static_cast<std::int32_t>(path.size()) > hero->data.movementRange) {
        engine::Log::Warning(
            "Game server ignored a move of connection {} to ({}, {}): out of the hero's reach",
            state.connection, to.row, to.column);
        return;
    }
    state.board.MoveUnit(hero->guid, to);
    state.moved.insert(hero->guid);
    Hub(state, HubCalls::kClientMove, protocol::List<protocol::Vector2>(Vectors(path)),
        protocol::Text(hero->guid));
    // Measured from the new cell, so hero must still point to the moved unit. With nobody in reach
    // and 50 of 100 energy the hero is done; with 100 of 100 it stays selected, because its skill
    // has a range of its own.
    if (state.board.InRange(hero->cell, hero->data.attackRange, Side::Opponent).empty() &&
        hero->data.energy < hero->data.maxEnergy) {
        state.done.insert(hero->guid);
        state.selected.clear();
        ContinueTurn(state);
        return;
    }
    Select(state, *hero);
}

void BattleRules::HighlightSkill(State& state) {
    const BoardUnit* hero = state.board.Find(state.selected);
    if (!hero || !hero->alive()) {
        engine::Log::Warning("Game server ignored the skill of connection {}: no hero is selected",
                             state.connection);
        return;
    }
    // The first test is needed because 0 of 0 energy would otherwise pass as full.
    if (hero->data.maxEnergy <= 0 || hero->data.energy < hero->data.maxEnergy) {
        engine::Log::Warning("Game server ignored the skill of connection {}: {} has {} of {} energy",
                             state.connection, hero->guid, hero->data.energy, hero->data.maxEnergy);
        return;
    }
    // Arming casts nothing yet. The new marks replace the Move and Attack ones, so from here the
    // hero can cast, be deselected, or give way to another choice.
    state.skillArmed = true;
    ResetHighlight(state);
    Highlight(state, {hero->cell}, CellHighlight::Selected);
    std::vector<BoardCell> targets;
    for (const BoardUnit* target : state.board.InRange(hero->cell, SkillRange(hero->data), Side::Opponent))
        targets.push_back(target->cell);
    Highlight(state, targets, CellHighlight::Skill);
}

// Reached from the skill command and from a click on a Skill cell. Energy is not checked again:
// skillArmed stands for the check in HighlightSkill, so code that changes the selection has to
// clear the flag.
void BattleRules::ActivateSkill(State& state) {
    const BoardUnit* hero = state.board.Find(state.selected);
    if (!state.skillArmed || !hero || !hero->alive()) {
        engine::Log::Warning("Game server ignored the skill of connection {}: it was not highlighted first",
                             state.connection);
        return;
    }
    // Guids are kept rather than pointers, because the blows can change which units are on the
    // board.
    std::vector<std::string> targets;
    std::vector<BoardCell> cells;
    for (const BoardUnit* target : state.board.InRange(hero->cell, SkillRange(hero->data), Side::Opponent)) {
        targets.push_back(target->guid);
        cells.push_back(target->cell);
    }
    // Returns with the skill still armed and no energy spent.
    if (targets.empty()) {
        engine::Log::Warning("Game server ignored the skill of connection {}: nobody is in its range",
                             state.connection);
        return;
    }
    // Disarmed before the blow, so one arming gives one cast. The cast is announced before Strike
    // so that the client hears of it ahead of the damage.
    state.skillArmed = false;
    Hub(state, HubCalls::kClientOnUnitCastSkill, protocol::Text(hero->guid),
        protocol::List<protocol::Vector2>(Vectors(cells)));
    Strike(state, hero->guid, std::move(targets), Source::Skill);
}

void BattleRules::ContinueTurn(State& state) {
    // A battle that is over, or a turn that has already passed on, gets no new choice of heroes.
    if (state.phase != Phase::PlayerTurn)
        return;
    if (Selectable(state).empty())
        EndPlayerTurn(state);
    else
        ShowSelectable(state);
}

// Shared by the end-turn command, the timer and the last hero's action. By the time it returns,
// the phase is PlayerTurn again or Ended.
void BattleRules::EndPlayerTurn(State& state) {
    StopTimeout(state);
    ResetHighlight(state);
    state.selected.clear();
    state.skillArmed = false;
    state.phase = Phase::OpponentTurn;
    Agent(state, AgentCalls::kClientEndTurn, kTurnSeconds);
    PlayOpponentTurn(state);
}

// ---- The opponent's turn ----

void BattleRules::PlayOpponentTurn(State& state) {
    // The order is fixed up front by guid and each unit is looked up again at its turn, since
    // blows can change the board in between.
    std::vector<std::string> team;
    for (const BoardUnit* unit : state.board.Living(Side::Opponent))
        team.push_back(unit->guid);
    for (const std::string& guid : team) {
        const BoardUnit* unit = state.board.Find(guid);
        if (!unit || !unit->alive() || state.board.Living(Side::Player).empty())
            continue;
        // An empty path means the unit stays where it is, and no move is sent. Otherwise the last
        // cell of the path is where it ends up.
        if (const auto path = UnitTactics::Approach(state.board, *unit, Side::Player); !path.empty()) {
            state.board.MoveUnit(guid, path.back());
            Hub(state, HubCalls::kClientMove, protocol::List<protocol::Vector2>(Vectors(path)),
                protocol::Text(guid));
        }
        // Reach is measured after the walk, from the new cell. The first unit InRange returns is
        // the one struck, so its ordering decides the target.
        const auto inReach = state.board.InRange(unit->cell, unit->data.attackRange, Side::Player);
        if (!inReach.empty()) {
            Strike(state, guid, {inReach.front()->guid}, Source::Normal);
            // Without this return, StartPlayerTurn below would set the phase back to PlayerTurn
            // and revive a finished battle.
            if (state.phase == Phase::Ended)
                return;
        }
    }
    StartPlayerTurn(state);
}

} // namespace sandbox::gameserver
