#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// An open custom arena room. playerId is its owner's player id, which is also what joining it sends.
struct RoomData {
    Text playerName;
    std::int32_t numberOfPlayers = 0;
    Text playerId;
    bool operator==(const RoomData&) const = default;
};
// Wire order (class): playerName, numberOfPlayers, playerId.
RECORD_WIRE_CLASS(RoomData, playerName, numberOfPlayers, playerId)
RECORD_JSON(RoomData, playerName, numberOfPlayers, playerId)

} // namespace protocol
