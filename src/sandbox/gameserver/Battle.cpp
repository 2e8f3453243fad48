/*
 * Copies what it needs from the admitted session, then moves the phase forward as told; the
 * setters don't check the current phase, so the caller keeps their order.
 */
#include "sandbox/gameserver/Battle.h"

#include <utility>

namespace sandbox::gameserver {

Battle::Battle(platform::netlib::ConnectionId connection, const BattleSession& session, std::string scene)
    : connection_(connection), sessionId_(session.sessionId), playerId_(session.playerId),
      request_(session.request), scene_(std::move(scene)) {}

void Battle::SetSpawned(platform::netlib::NetId agent) {
    agent_ = agent;
    phase_ = BattlePhase::Spawned;
}

void Battle::SetReady() {
    phase_ = BattlePhase::Ready;
}

void Battle::SetLoaded() {
    phase_ = BattlePhase::Loaded;
}

void Battle::PlayLevel(std::int32_t level) {
    request_.level = level;
    // Ready still holds, so only Loaded steps back; an earlier phase stays.
    if (phase_ == BattlePhase::Loaded)
        phase_ = BattlePhase::Ready;
}

} // namespace sandbox::gameserver
