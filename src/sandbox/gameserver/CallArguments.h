#pragma once

#include "engine/Json.h"
#include "engine/Result.h"
#include "protocol/WireTypes.h"

#include <cstdint>
#include <string>

namespace sandbox::gameserver {

// A command or targeted call as the game server logs and journals it: its name and its arguments as
// JSON, in order. An absent text, list or record is null; a record is its JSON record.
struct DecodedCall {
    std::string name;
    engine::Json arguments = engine::Json::array();
};

// The call of this hash among the player agent's commands, the agent's targeted calls or the battle
// hub's targeted calls, read from the whole payload. An error for a hash the object does not have and
// for a payload that does not decode to the call's arguments. Pure functions, safe from any thread.
engine::Result<DecodedCall> DecodeAgentCommand(std::uint16_t hash, protocol::ByteView payload);
engine::Result<DecodedCall> DecodeAgentCall(std::uint16_t hash, protocol::ByteView payload);
engine::Result<DecodedCall> DecodeHubCall(std::uint16_t hash, protocol::ByteView payload);

} // namespace sandbox::gameserver
