#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

namespace protocol {

// The layout of the board: 32 bytes on the wire. gridSize holds the number of columns in x and of
// rows in y.
struct GridDetails {
    Vector2 startPoint;
    Vector2 cellSize;
    Vector2 gridSize;
    Vector2 spacing;
    bool operator==(const GridDetails&) const = default;
};
// Wire order (structure): startPoint, cellSize, gridSize, spacing.
RECORD_WIRE_STRUCT(GridDetails, startPoint, cellSize, gridSize, spacing)
RECORD_JSON(GridDetails, startPoint, cellSize, gridSize, spacing)

} // namespace protocol
