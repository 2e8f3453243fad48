#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// A running arena room that can be watched.
struct ActiveRoomData {
    Text roomGuid;
    Text playerOneName;
    Text playerTwoName;
    std::int32_t numberOfPlayers = 0;
    bool operator==(const ActiveRoomData&) const = default;
};
// Wire order (class): roomGuid, playerOneName, playerTwoName, numberOfPlayers.
RECORD_WIRE_CLASS(ActiveRoomData, roomGuid, playerOneName, playerTwoName, numberOfPlayers)
RECORD_JSON(ActiveRoomData, roomGuid, playerOneName, playerTwoName, numberOfPlayers)

} // namespace protocol
