/*
 * Keeps a record of how each connection's last battle ended and decides from it which follow-up
 * commands to accept. Ended must come first, as a command without a record is refused. Advert
 * commands change the record and may grant rewards, while level commands only return the level,
 * which the caller has to open.
 */
#include "sandbox/gameserver/LevelFlow.h"

#include "engine/Log.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "sandbox/gameserver/BattleRewards.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <utility>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using protocol::GameMode;
using Commands = protocol::NetworkAgentCommands;
using HubCalls = protocol::NetworkHubTargetCalls;

LevelFlow::LevelFlow(SandboxGameServer& server, SandboxBackend& backend)
    : server_(server), backend_(backend) {}

bool LevelFlow::Takes(std::uint16_t hash) {
    return hash == Commands::kWatchAD.hash || hash == Commands::kFinishAD.hash ||
           hash == Commands::kServerNextLevel.hash || hash == Commands::kServerRestartLevel.hash;
}

bool LevelFlow::Doubled(ConnectionId connection) const {
    const auto found = states_.find(connection);
    return found != states_.end() && found->second.granted;
}

// A fresh state replaces any earlier one, so a new ending also resets the watching, granted and
// moved flags.
void LevelFlow::Ended(ConnectionId connection, Ending ending) {
    State state;
    const bool stage = ending.gameMode == GameMode::Stage || ending.gameMode == GameMode::Event;
    // The drops have to be read before the ending is moved into the state below.
    if (ending.won && stage)
        state.doubled = BattleRewards::GoldAndExperience(ending.drops);
    state.ending = std::move(ending);
    // Noted before the move into the map, after which the local state can no longer be asked.
    const bool offered = !state.doubled.empty();
    states_[connection] = std::move(state);
    if (offered)
        server_.SendHub(connection, HubCalls::kShowAdButton);
}

// The hash must be one that Takes accepts: whatever is not matched by name below is handled as
// ServerRestartLevel.
std::optional<std::int32_t> LevelFlow::OnCommand(ConnectionId connection, std::uint16_t hash,
                                                 const engine::Json& arguments) {
    const auto found = states_.find(connection);
    if (found == states_.end()) {
        engine::Log::Warning("Game server refused a command of connection {}: its battle has not ended",
                             connection);
        return std::nullopt;
    }
    State& state = found->second;
    const auto refuse = [&](std::string_view what, std::string_view why) {
        engine::Log::Warning("Game server refused {} of connection {}: {}", what, connection, why);
        return std::nullopt;
    };
    if (hash == Commands::kWatchAD.hash) {
        if (state.doubled.empty())
            return refuse("WatchAD", "no advert was offered");
        if (state.granted)
            return refuse("WatchAD", "the advert's doubling was granted already");
        state.watching = true;
        engine::Log::Message("Game server: connection {} watches the advert", connection);
        return std::nullopt;
    }
    if (hash == Commands::kFinishAD.hash) {
        FinishAdvert(connection, state, arguments);
        return std::nullopt;
    }
    // From here on only the two level commands are left. They share the moved flag, so one ending
    // opens at most one further level.
    const bool next = hash == Commands::kServerNextLevel.hash;
    const std::string_view what = next ? "ServerNextLevel" : "ServerRestartLevel";
    const GameMode mode = state.ending.gameMode;
    if (state.moved)
        return refuse(what, "another level was asked for already");
    if (next && !(state.ending.won && (mode == GameMode::Mine || mode == GameMode::SanctumOfMysteries)))
        return refuse(what, "only a won mine or sanctum level goes on to the next");
    if (!next && !(!state.ending.won && mode == GameMode::Underworld))
        return refuse(what, "only a lost underworld level starts again");
    state.moved = true;
    // A won mine level 4 answers 5; a lost underworld level 4 answers 4 again.
    return next ? state.ending.level + 1 : state.ending.level;
}

void LevelFlow::FinishAdvert(ConnectionId connection, State& state, const engine::Json& arguments) {
    const auto refuse = [&](std::string_view why) {
        engine::Log::Warning("Game server refused FinishAD of connection {}: {}", connection, why);
    };
    // The shape is tested before the first element is read, and a badly formed command leaves the
    // watch as it was.
    if (!arguments.is_array() || arguments.size() != 1 || !arguments[0].is_boolean())
        return refuse("it carries no state");
    // Tested before the watch flag, which is also down after a grant, so that the log gives the
    // real reason.
    if (state.granted)
        return refuse("the advert's doubling was granted already");
    if (!state.watching)
        return refuse("no advert was being watched");
    // Lowered whatever the outcome, so each FinishAD that gets this far uses up one WatchAD. After
    // an unfinished advert or a failed write the player has to send WatchAD again.
    state.watching = false;
    if (!arguments[0].get<bool>()) {
        engine::Log::Message(
            "Game server: the advert of connection {} was not watched to its reward; nothing "
            "granted",
            connection);
        return;
    }
    if (!BattleRewards::Grant(backend_, connection, state.ending.playerId, state.doubled))
        return refuse("the doubled rewards could not be written");
    // Set only once the rewards are written, so a failed write does not use up the offer.
    state.granted = true;
    server_.SendHub(connection, HubCalls::kShowAdsDoubleReward,
                    protocol::List<protocol::DroppedRewards>(state.doubled));
}

} // namespace sandbox::gameserver
