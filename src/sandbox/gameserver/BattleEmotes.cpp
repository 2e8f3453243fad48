/*
 * Checks a player's emote, sends it back over the same connection and, when a rival id is given,
 * starts a timed answer. Two collections keyed by connection carry the state: answers_ holds the
 * routines still waiting, while answered_ remembers that the one answer was used up and outlives
 * the routine. Forget and Clear stop waiting routines before dropping their handles, because a
 * routine goes on using this object after its wait.
 */
#include "sandbox/gameserver/BattleEmotes.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "protocol/Utf8.h"
#include "sandbox/gameserver/Battle.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <utility>

namespace sandbox::gameserver {

using platform::netlib::ConnectionId;
using HubCalls = protocol::NetworkHubTargetCalls;

namespace {

// Characters as the client counts them: UTF-16 units.
std::size_t Length(std::string_view text) {
    // A character outside the basic plane takes two units, so 64 units hold only 32 such emoji.
    std::size_t units = 0;
    protocol::ForEachUtf16Unit(text, [&](std::uint16_t) { ++units; });
    return units;
}

} // namespace

void BattleEmotes::OnEmote(const Battle& battle, const engine::Json& arguments,
                           const std::optional<std::string>& rivalId) {
    const ConnectionId connection = battle.connection();
    // Arguments that are not an array starting with a string become an empty text, which the next
    // check refuses.
    const std::string emote = arguments.is_array() && !arguments.empty() && arguments[0].is_string()
                                  ? arguments[0].get<std::string>()
                                  : std::string();
    if (emote.empty() || Length(emote) > kMaxLength) {
        engine::Log::Warning("Game server refused an emote of connection {}: it is {}", connection,
                             emote.empty() ? "empty" : "longer than 64 characters");
        return;
    }
    server_.SendHub(connection, HubCalls::kClientDisplayEmote, protocol::Text(emote),
                    protocol::Text(battle.playerId()));
    if (!rivalId || answered_.contains(connection))
        return;
    // Marked before the wait begins, so a second emote within those seconds starts no second
    // answer.
    answered_.insert(connection);
    answers_[connection] = engine::Engine::Current().routines().Start(Answer(connection, *rivalId));
}

// Both parameters are taken by value: the coroutine outlives the call to OnEmote, and a reference
// to its rivalId could dangle after the wait.
engine::Routine BattleEmotes::Answer(ConnectionId connection, std::string rivalId) {
    co_await engine::WaitForSecondsRealtime{kAnswerSeconds};
    answers_.erase(connection);
    // The battle may have ended during the wait; then nothing is sent.
    if (!server_.FindBattle(connection))
        co_return;
    server_.SendHub(connection, HubCalls::kClientDisplayEmote, protocol::Text(std::string(kRivalEmote)),
                    protocol::Text(rivalId));
}

void BattleEmotes::Forget(ConnectionId connection) {
    if (const auto found = answers_.find(connection); found != answers_.end()) {
        engine::Engine::Current().routines().Stop(found->second);
        answers_.erase(found);
    }
    // Once the mark is gone, an emote under the same connection id can be answered again.
    answered_.erase(connection);
}

void BattleEmotes::Clear() {
    for (auto& [connection, handle] : answers_)
        engine::Engine::Current().routines().Stop(handle);
    answers_.clear();
    answered_.clear();
}

} // namespace sandbox::gameserver
