#pragma once

#include "protocol/WireTypes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sandbox::gameserver {

// Which object of a battle a targeted call goes out on.
enum class CallTarget { Agent, Hub };

// One step of a scripted battle: wait, or send one targeted call to the battle's client. The payload is
// the call's encoded arguments, as protocol's calls give them:
//
//     BattleScript script{ScriptStep::Wait(1.5),
//                         ScriptStep::AgentCall(kClientStartTurn.hash, kClientStartTurn.Encode(30).value())};
struct ScriptStep {
    enum class Kind { Wait, Call };

    Kind kind = Kind::Wait;
    double seconds = 0; // Wait: real seconds on the engine clock
    CallTarget target = CallTarget::Agent;
    std::uint16_t hash = 0;
    protocol::Bytes payload;

    static ScriptStep Wait(double seconds) { return ScriptStep{Kind::Wait, seconds}; }
    static ScriptStep AgentCall(std::uint16_t hash, protocol::Bytes payload) {
        return ScriptStep{Kind::Call, 0, CallTarget::Agent, hash, std::move(payload)};
    }
    static ScriptStep HubCall(std::uint16_t hash, protocol::Bytes payload) {
        return ScriptStep{Kind::Call, 0, CallTarget::Hub, hash, std::move(payload)};
    }
};

// The steps run in order once the battle's client is ready (its PlayerReady ticket was checked). Plain
// values: the game server keeps its own copy for each battle.
using BattleScript = std::vector<ScriptStep>;

} // namespace sandbox::gameserver
