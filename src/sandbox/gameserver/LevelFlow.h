#pragma once

#include "engine/Json.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

class SandboxGameServer;

// What may follow a battle's end on the same link, until the link closes or another level opens:
//
// - The advert: a Stage or Event win with gold or experience drops is offered it (ShowAdButton, after
//   the end call). WatchAD marks the advert as being watched; FinishAD(true) after it grants those gold
//   and experience drops once more and answers ShowAdsDoubleReward with them (the extra amounts).
//   FinishAD(false) grants nothing and ends the watch (the player may watch again); FinishAD without a
//   WatchAD, or any advert command once the doubling was granted or where none was offered, is refused.
// - The next level: a Mine or SanctumOfMysteries win takes ServerNextLevel once; the level after it
//   opens.
// - The restart: an Underworld loss takes ServerRestartLevel once; the same level opens again.
//
// Refusals are logged and change nothing. Owned by BattleRules, which opens the level it answers. Sends
// through the server and writes through BattleRewards; main thread only.
class LevelFlow {
public:
    struct Ending {
        std::string playerId;
        protocol::GameMode gameMode = protocol::GameMode::Stage;
        std::int32_t level = 1;
        bool won = false;
        std::vector<protocol::DroppedRewards> drops;
    };

    LevelFlow(SandboxGameServer& server, SandboxBackend& backend);

    // Whether hash is a command of what follows an end.
    static bool Takes(std::uint16_t hash);
    // Remembers a battle's end and offers the advert when it doubles something.
    void Ended(platform::netlib::ConnectionId connection, Ending ending);
    // A command of Takes after the end: the level to open now, or none.
    std::optional<std::int32_t> OnCommand(platform::netlib::ConnectionId connection, std::uint16_t hash,
                                          const engine::Json& arguments);
    void Forget(platform::netlib::ConnectionId connection) { states_.erase(connection); }
    void Clear() { states_.clear(); }

    // What tests look at: whether the connection's advert doubling was granted.
    bool Doubled(platform::netlib::ConnectionId connection) const;

private:
    struct State {
        Ending ending;
        std::vector<protocol::DroppedRewards> doubled; // empty: no advert offered
        bool watching = false;
        bool granted = false;
        bool moved = false; // a next level or restart was taken
    };

    void FinishAdvert(platform::netlib::ConnectionId connection, State& state, const engine::Json& arguments);

    SandboxGameServer& server_;
    SandboxBackend& backend_;
    std::map<platform::netlib::ConnectionId, State> states_;
};

} // namespace sandbox::gameserver
