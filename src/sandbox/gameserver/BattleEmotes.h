#pragma once

#include "engine/Json.h"
#include "engine/Routine.h"
#include "platform/netlib/NetTypes.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sandbox::gameserver {

class Battle;
class SandboxGameServer;

// Emotes in a battle the rules play: ServerDisplayEmote comes back at once as the hub call
// ClientDisplayEmote(emote, sender's player id), which shows it on the sender's plate. An empty emote or
// one longer than kMaxLength characters is refused (logged). Where a sandbox rival plays the other side,
// it answers the first emote of the battle kAnswerSeconds later with kRivalEmote on its own plate.
//
// Owned by SandboxGameServer, which forgets a connection when its link closes. Main thread only.
class BattleEmotes {
public:
    static constexpr std::size_t kMaxLength = 64;
    static constexpr double kAnswerSeconds = 2.0;
    static constexpr std::string_view kRivalEmote = "Emote_Laugh";

    explicit BattleEmotes(SandboxGameServer& server) : server_(server) {}
    ~BattleEmotes() { Clear(); }
    BattleEmotes(const BattleEmotes&) = delete;
    BattleEmotes& operator=(const BattleEmotes&) = delete;

    // The command's arguments as the server logged them; rivalId is the sandbox rival's player id, if
    // one plays the battle.
    void OnEmote(const Battle& battle, const engine::Json& arguments,
                 const std::optional<std::string>& rivalId);
    void Forget(platform::netlib::ConnectionId connection);
    void Clear();

private:
    engine::Routine Answer(platform::netlib::ConnectionId connection, std::string rivalId);

    SandboxGameServer& server_;
    std::map<platform::netlib::ConnectionId, engine::RoutineHandle> answers_;
    std::set<platform::netlib::ConnectionId> answered_;
};

} // namespace sandbox::gameserver
