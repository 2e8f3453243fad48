#pragma once

#include "protocol/ActiveRoomData.h"
#include "protocol/CardData.h"
#include "protocol/Enumerations.h"
#include "protocol/RemoteCall.h"
#include "protocol/RoomData.h"
#include "protocol/WireTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

namespace protocol {

// The targeted calls of the player's agent (NetworkAgent), server to one client, in registration order.
// Cells are vectors with x = row and y = column.
struct NetworkAgentTargetCalls {
    // The turn length in seconds.
    static constexpr RemoteCall<std::int32_t> kClientStartTurn{0x0F1A, "ClientStartTurn"};
    static constexpr RemoteCall<std::int32_t> kClientEndTurn{0x6281, "ClientEndTurn"};
    // Cells, and how to mark them.
    static constexpr RemoteCall<List<Vector2>, CellHighlight> kClientHighlightCells{0xAB95,
                                                                                    "ClientHighlightCells"};
    static constexpr RemoteCall<> kClientResetHighlight{0x054F, "ClientResetHighlight"};
    // Whether the unit is inside the fog.
    static constexpr RemoteCall<bool> kClientUpdateFog{0xD28A, "ClientUpdateFog"};
    static constexpr RemoteCall<Text> kClientOnError{0xA243, "ClientOnError"};
    static constexpr RemoteCall<List<std::optional<RoomData>>> kClientUpdateRooms{0x347E,
                                                                                  "ClientUpdateRooms"};
    static constexpr RemoteCall<List<std::optional<ActiveRoomData>>> kClientUpdateActiveRooms{
        0x1A7E, "ClientUpdateActiveRooms"};
    static constexpr RemoteCall<> kClientDisplayRockPaperScissors{0x78A6, "ClientDisplayRockPaperScissors"};
    static constexpr RemoteCall<List<CardData>> kClientOpenCardSelection{0xCBB6, "ClientOpenCardSelection"};
    // firstIndex, secondIndex, winnerId, draw.
    static constexpr RemoteCall<std::int32_t, std::int32_t, Text, bool>
        kClientDisplayRockPaperScissorsResults{0xC329, "ClientDisplayRockPaperScissorsResults"};

    // Every call, for code that goes over all of them (the fuzz target, the tests).
    static constexpr std::tuple kCalls{kClientStartTurn,
                                       kClientEndTurn,
                                       kClientHighlightCells,
                                       kClientResetHighlight,
                                       kClientUpdateFog,
                                       kClientOnError,
                                       kClientUpdateRooms,
                                       kClientUpdateActiveRooms,
                                       kClientDisplayRockPaperScissors,
                                       kClientOpenCardSelection,
                                       kClientDisplayRockPaperScissorsResults};
    static constexpr auto kAll = NameTable(kCalls);
};

} // namespace protocol
