/*
 * Resolves blows and carries a battle from its last death to its result, then on to a next level.
 * Strike takes hit points, moves energy, and counts losses and drops in the shared State before
 * CheckEnd looks for a side with nobody living. CheckEnd calls End, which writes the rewards,
 * tells the client and finishes the session. PlayLevel relies on that finish: it has the next
 * level admitted, resumes the session and opens the battle again. Highlight and ResetHighlight
 * keep the state's list of lit cells in step with the client.
 */
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/BattleRulesState.h"

#include "engine/Numbers.h"
#include "sandbox/backend/EventFunctions.h"
#include "sandbox/backend/RewardGrants.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/gameserver/Battle.h"
#include "sandbox/gameserver/BattleCards.h"
#include "sandbox/gameserver/BattleResults.h"
#include "sandbox/gameserver/BattleRewards.h"
#include "sandbox/gameserver/BattleSessions.h"
#include "sandbox/gameserver/BattleSetup.h"
#include "sandbox/gameserver/LevelFlow.h"
#include "sandbox/gameserver/TutorialBattle.h"
#include "sandbox/gameserver/UnitTactics.h"

#include <fmt/format.h>

#include <algorithm>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using protocol::CellHighlight;
using protocol::GameMode;
using protocol::Source;
using AgentCalls = protocol::NetworkAgentTargetCalls;
using Commands = protocol::NetworkAgentCommands;
using HubCalls = protocol::NetworkHubTargetCalls;
using namespace battle_rules;

// ---- Blows, deaths and the end ----

void BattleRules::Strike(State& state, const std::string& attackerGuid, std::vector<std::string> targets,
                         Source source) {
    // An unknown or dead attacker ends the blow here, before any state changes or any call goes
    // out.
    BoardUnit* attacker = state.board.Find(attackerGuid);
    if (!attacker || !attacker->alive())
        return;
    const std::int32_t power =
        source == Source::Skill ? SkillPower(attacker->data) : attacker->data.attackPower;
    // The first three lists run in parallel: index i holds the damage, the remaining hit points
    // and the cell of the same target. Skipped targets leave no gap in them.
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> totals;
    std::vector<BoardCell> cells;
    std::vector<std::string> fallen;
    for (const std::string& guid : targets) {
        BoardUnit* target = state.board.Find(guid);
        if (!target || !target->alive())
            continue;
        // Damage is capped at the hit points left, so they cannot drop below zero and overkill is
        // not counted. A computed 50 against 30 left deals 30 and leaves 0.
        const std::int32_t dealt =
            std::min(UnitTactics::Damage(power, target->data.defense), target->data.hp);
        target->data.hp -= dealt;
        values.push_back(dealt);
        totals.push_back(target->data.hp);
        cells.push_back(target->cell);
        // A first hit creates the attacker's entry at 0. End turns these sums into the damage
        // summaries of both sides.
        state.damageDealt[attackerGuid] += dealt;
        if (!target->alive())
            fallen.push_back(guid);
    }
    // With no living target the blow does not count: no energy moves and the hero is not marked as
    // done.
    if (values.empty())
        return;
    Hub(state, HubCalls::kClientOnDealDamage, protocol::List<std::int32_t>(values),
        protocol::List<std::int32_t>(totals), protocol::List<protocol::Vector2>(Vectors(cells)),
        protocol::Text(attackerGuid), source);
    // A skill costs the whole energy bar, whichever side used it. A plain attack earns energy for
    // the player's units alone.
    if (source == Source::Skill)
        GainEnergy(state, *attacker, -attacker->data.energy);
    else if (attacker->side == Side::Player)
        GainEnergy(state, *attacker, kEnergyPerAttack);
    // The hero has spent its action, so the selection and the armed skill are dropped with it.
    if (attacker->side == Side::Player) {
        state.done.insert(attackerGuid);
        state.selected.clear();
        state.skillArmed = false;
    }
    // Deaths are reported after the damage call, so the client hears of the blow before its
    // consequences.
    for (const std::string& guid : fallen) {
        const BoardUnit* dead = state.board.Find(guid);
        Hub(state, HubCalls::kClientOnUnitDeath, protocol::Text(guid));
        if (dead->side == Side::Player) {
            ++state.heroesLost;
        } else if (dead->side == Side::Opponent) {
            // A level of 0 or below counts as 1, so a fallen opponent still pays one level's worth
            // of gold and experience.
            const std::int32_t level = std::max(1, dead->data.level);
            const std::vector<protocol::DroppedRewards> drop{
                {std::string(kGold), kGoldPerLevel * level},
                {std::string(kExperience), kExperiencePerLevel * level}};
            // The running total merges equal item types, while the client is sent just what this
            // one unit dropped.
            for (const auto& each : drop)
                AddDrop(state.drops, *each.itemType, each.amount);
            Hub(state, HubCalls::kClientDropRewards, protocol::List<protocol::DroppedRewards>(drop));
        }
    }
    // Once End has run, the turn must not go on, so this check comes before ContinueTurn.
    if (CheckEnd(state))
        return;
    if (attacker->side == Side::Player)
        ContinueTurn(state);
}

// Adds a positive or negative amount and keeps the result between 0 and the unit's maximum. With a
// maximum of 100, a gain of 30 at 90 stops at 100 and is reported as 10.
void BattleRules::GainEnergy(State& state, BoardUnit& unit, std::int32_t amount) {
    const std::int32_t before = unit.data.energy;
    // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined
    // when its bounds are reversed.
    unit.data.energy = std::clamp(before + amount, 0, std::max(0, unit.data.maxEnergy));
    // A full or already empty bar does not change, and then no call is sent.
    if (unit.data.energy == before)
        return;
    Hub(state, HubCalls::kClientUpdateEnergy, unit.data.energy - before, unit.data.energy,
        protocol::Text(unit.guid));
}

// The opponent's side is looked at first, so if neither side has a living unit the player wins.
// True means End has run and the caller must stop.
bool BattleRules::CheckEnd(State& state) {
    if (state.board.Living(Side::Opponent).empty()) {
        End(state, true, "the opponent has no unit left");
        return true;
    }
    if (state.board.Living(Side::Player).empty()) {
        End(state, false, "the player has no hero left");
        return true;
    }
    return false;
}

// An event stage's win also gives the stage's loot of the title data "EventDrops" (stage n at n - 1).
void BattleRules::AddEventLoot(State& state) {
    // The loot goes into the battle's drops, so this has to run before End copies them into the
    // result and the outcome.
    const engine::Json drops = TitleItemList(backend_.store(), kEventDropsKey);
    const std::int32_t stage = state.request.level;
    // Testing for values below 1 first keeps a negative stage from turning into a huge unsigned
    // number. With 5 entries, stage 5 reads index 4 and stage 6 gives nothing.
    if (stage < 1 || static_cast<std::size_t>(stage) > drops.size() || !drops[stage - 1].is_object())
        return;
    const auto loot = drops[stage - 1].find("loot");
    if (loot == drops[stage - 1].end() || !loot->is_array())
        return;
    // A malformed item is skipped by itself and the rest of the list still counts. An item without
    // an amount, or with one of 0 or less, gives nothing.
    for (const engine::Json& item : *loot) {
        if (!item.is_object() || !item.contains("itemId") || !item["itemId"].is_string())
            continue;
        const auto amount = item.contains("amount") ? engine::JsonInt32(item["amount"], false) : std::nullopt;
        if (amount && *amount > 0)
            AddDrop(state.drops, item["itemId"].get<std::string>(), *amount);
    }
}

// Closes the battle in a fixed order: stop play, total the loot, write the rewards, tell the
// client, finish the session, then inform the level flow.
void BattleRules::End(State& state, bool won, std::string_view why) {
    // The turn timer is stopped first, so that it does not run on into a battle that is over.
    StopTimeout(state);
    ResetHighlight(state);
    state.phase = Phase::Ended;
    const GameMode mode = state.request.gameMode;
    engine::Log::Message("Game server: connection {} {} the battle: {}", state.connection,
                         won ? "won" : "lost", why);
    // Lobby battles are settled like arena ones, with trophies, a chest for a win and damage
    // records.
    const bool arena = mode == GameMode::Arena || mode == GameMode::Lobby;
    if (won && mode == GameMode::Event)
        AddEventLoot(state);
    // An opponent without a player id gives an empty string, which is also the winner id when the
    // player loses to it.
    const std::string opponentId = state.opponent.playerId.value_or("");
    BattleResult result;
    result.gameMode = mode;
    result.stageType = state.request.stageType;
    result.won = won;
    result.stars = BattleResults::Stars(state.heroesLost);
    result.drops = state.drops;
    result.playerDamage =
        BattleResults::DamageSummary(state.board, Side::Player, state.player, state.damageDealt);
    result.opponentDamage =
        BattleResults::DamageSummary(state.board, Side::Opponent, state.opponent, state.damageDealt);
    result.winnerId = won ? state.playerId : opponentId;
    // Both trophy figures are filled in whoever won, but the chest is named just for a win.
    if (arena) {
        result.chestName = won ? std::string(BattleResults::kWinnerChest) : std::string();
        result.winnerTrophies = BattleResults::kWinnerTrophies;
        result.loserTrophies = BattleResults::kLoserTrophies;
    }

    BattleOutcome outcome;
    outcome.playerId = state.playerId;
    outcome.opponentId = opponentId;
    outcome.request = state.request;
    outcome.won = won;
    outcome.drops = state.drops;
    outcome.stars = result.stars;
    // The total is read back from the summary built above, so the stored figure and the one shown
    // to the client agree.
    outcome.damageDealt = result.playerDamage["totalDamage"].get<std::int32_t>();
    outcome.winnerTrophies = result.winnerTrophies;
    outcome.loserTrophies = result.loserTrophies;
    if (arena) {
        outcome.chestName = result.chestName;
        auto playerDamage = engine::ReadRecord<protocol::DamageDoneData>(result.playerDamage);
        auto opponentDamage = engine::ReadRecord<protocol::DamageDoneData>(result.opponentDamage);
        // The two damage records are stored together or not at all. If either cannot be read, both
        // stay at their defaults.
        if (playerDamage && opponentDamage) {
            outcome.playerDamage = std::move(playerDamage).value();
            outcome.opponentDamage = std::move(opponentDamage).value();
        }
    }
    // Rewards are written before the client hears of the end, so they are in place when it reacts
    // to the result.
    BattleRewards::Write(backend_, state.connection, outcome);

    // A lost arena or lobby battle also goes out through the win call, because that call carries
    // the result text, including the winner's id. The lose call carries nothing but the game mode.
    if (won || arena)
        Hub(state, HubCalls::kClientWinEndGame, protocol::Text(BattleResults::Text(result)), mode);
    else
        Hub(state, HubCalls::kClientLoseEndGame, mode);
    // The cause matters: Resumable accepts just a session that finished as Ended, so the next
    // level depends on it.
    server_.sessions().Finish(state.sessionId, FinishCause::Ended);
    flow_->Ended(state.connection, {state.playerId, mode, state.request.level, won, state.drops});
}

// Takes the same connection on to another level. A refusal is logged and leaves the session
// finished as it was.
void BattleRules::PlayLevel(Battle& battle, std::int32_t level) {
    State* state = Find(battle.connection());
    if (!state)
        return;
    BattleSessions& sessions = server_.sessions();
    const BattleSession* session = sessions.Find(battle.sessionId());
    // Checked before admission, so a session that cannot go on is not charged for a level.
    if (!session || !sessions.Resumable(battle.sessionId())) {
        engine::Log::Warning("Game server refused level {} on connection {}: its session cannot go on", level,
                             battle.connection());
        return;
    }
    // The next level is admitted, and paid for, by the same row as the first.
    protocol::GameServerRequest request = session->request;
    request.level = level;
    BattleCharges charge;
    std::string refusal;
    // Admission runs as the player. A refusal is returned as an ordinary value and its text kept
    // aside, so the test below has to look at both the error and the text.
    const FunctionOutcome admitted = backend_.RunAs(state->playerId, [&](FunctionContext& context) {
        auto taken = backend_.admission().Admit(context, request);
        if (!taken) {
            refusal = taken.error();
            return FunctionOutcome::Value(false);
        }
        charge = std::move(taken).value();
        return FunctionOutcome::Value(true);
    });
    if (admitted.error() || !refusal.empty()) {
        engine::Log::Warning("Game server refused level {} on connection {}: {}", level, battle.connection(),
                             admitted.error() ? admitted.error()->Message : refusal);
        return;
    }
    // From here the session holds this level's charge in place of the previous one, so a refund
    // would give back the right level.
    sessions.Resume(battle.sessionId(), level, std::move(charge));
    engine::Log::Message("Game server: connection {} goes on with level {} of game mode {}",
                         battle.connection(), level, static_cast<int>(battle.gameMode()));
    // The client clears the old level before the battle moves to the new one and opens.
    Hub(*state, HubCalls::kClientResetGame);
    battle.PlayLevel(level);
    Open(battle);
}

// ---- Highlights ----

void BattleRules::Highlight(State& state, const std::vector<BoardCell>& cells, CellHighlight highlight) {
    if (cells.empty())
        return;
    // Cells are appended, not replaced, so several highlights can be held at once until
    // ResetHighlight empties the list.
    for (const BoardCell cell : cells)
        state.highlighted.push_back({cell, highlight});
    Agent(state, AgentCalls::kClientHighlightCells, protocol::List<protocol::Vector2>(Vectors(cells)),
          highlight);
}

void BattleRules::ResetHighlight(State& state) {
    state.highlighted.clear();
    Agent(state, AgentCalls::kClientResetHighlight);
}

} // namespace sandbox::gameserver
