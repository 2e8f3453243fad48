/*
 * Holds one battle's progress in a State that the rules' methods pass along, and sends calls to
 * that battle's client. Hub and Agent work alike: encode the arguments, log and give up on
 * failure, otherwise send to the state's connection. The helpers supply fallback values for heroes
 * without usable skill data and keep the drop list merged by item type.
 */
#pragma once

// What the battle rules' source files share: a battle's state, the senders of hub and agent calls and
// the small helpers over cells, skills and drops.

#include "sandbox/gameserver/BattleRules.h"

#include "engine/Log.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "sandbox/gameserver/BattleBoard.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sandbox::gameserver {

struct BattleRules::State {
    platform::netlib::ConnectionId connection = 0;
    std::string sessionId;
    std::string playerId;
    // For an event battle, the level in here is the stage number that picks the loot.
    protocol::GameServerRequest request;
    BattleBoard board{0, 0};
    Phase phase = Phase::Opening;
    std::int32_t turn = 0;
    std::string selected; // the guid of the selected hero; empty for none
    // Cleared together with the selection after a player's unit has struck.
    bool skillArmed = false;
    std::set<std::string> moved;
    // Guids of the player's units that have struck. A blow that hit nobody does not add one.
    std::set<std::string> done;
    // What the client holds tappable: every highlight since the last reset.
    std::vector<std::pair<BoardCell, protocol::CellHighlight>> highlighted;
    // Filled through AddDrop, which keeps one entry per item type.
    std::vector<protocol::DroppedRewards> drops;
    // Counts hit points really taken, without overkill. A unit that has hit nobody has no entry.
    std::map<std::string, std::int32_t> damageDealt; // by guid
    // Decides the stars of the result.
    std::int32_t heroesLost = 0;
    protocol::ProfileData player;
    protocol::ProfileData opponent;
    engine::RoutineHandle timeout;
    bool opponentFirst = false;
    bool offerCards = false;
    std::vector<protocol::CardData> cards; // offered; emptied once one was chosen
    bool cardChosen = false;
    bool tutorial = false; // played along the tutorial's path, without a turn time-out
};

// Defined in the header because the rules' source files instantiate it with their own calls and
// argument types.
template <class Call, class... Args>
void BattleRules::Hub(State& state, const Call& call, const Args&... args) {
    // A call that cannot be encoded is logged and dropped. The caller is not told, so changes it
    // has already made to the state stand.
    auto payload = call.Encode(args...);
    if (!payload) {
        engine::Log::Error("Game server: {} not sent to connection {}: {}", call.name, state.connection,
                           payload.error());
        return;
    }
    server_.SendHubCall(state.connection, call.hash, *payload);
}

// The counterpart of Hub for calls on the client's agent object, with the same handling of
// failures.
template <class Call, class... Args>
void BattleRules::Agent(State& state, const Call& call, const Args&... args) {
    auto payload = call.Encode(args...);
    if (!payload) {
        engine::Log::Error("Game server: {} not sent to connection {}: {}", call.name, state.connection,
                           payload.error());
        return;
    }
    server_.SendAgentCall(state.connection, call.hash, *payload);
}

namespace battle_rules {

// Rounds toward zero: 2.9 becomes 2, and -0.5 becomes 0 rather than -1.
inline BoardCell CellOf(const engine::Vector2& position) {
    return {static_cast<std::int32_t>(std::trunc(position.x)),
            static_cast<std::int32_t>(std::trunc(position.y))};
}

// Keeps the order of the cells, which Strike needs to match positions with its damage values.
inline std::vector<protocol::Vector2> Vectors(const std::vector<BoardCell>& cells) {
    std::vector<protocol::Vector2> vectors;
    for (const BoardCell cell : cells)
        vectors.push_back(cell.ToVector());
    return vectors;
}

// Without skill data, or with a range of 0 or less, the skill reaches one cell further than the
// attack: an attack range of 1 gives 2.
inline std::int32_t SkillRange(const protocol::CharacterData& hero) {
    return hero.activeSkillData && hero.activeSkillData->range > 0 ? hero.activeSkillData->range
                                                                   : hero.attackRange + 1;
}

// Without a positive ability power, the skill hits with twice the attack power: 40 gives 80.
inline std::int32_t SkillPower(const protocol::CharacterData& hero) {
    return hero.activeSkillData && hero.activeSkillData->abilityPower > 0 ? hero.activeSkillData->abilityPower
                                                                          : 2 * hero.attackPower;
}

// Adds to the entry of the same type or appends a new one. Gold 10 followed by gold 15 leaves a
// single entry of 25.
inline void AddDrop(std::vector<protocol::DroppedRewards>& drops, std::string_view type,
                    std::int32_t amount) {
    for (protocol::DroppedRewards& drop : drops)
        if (drop.itemType == type) {
            drop.amount += amount;
            return;
        }
    drops.push_back({std::string(type), amount});
}

} // namespace battle_rules

} // namespace sandbox::gameserver
