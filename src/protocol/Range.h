#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

namespace protocol {

// The reach of an effect, along the board's two axes.
struct Range {
    Vector2 horizontal;
    Vector2 vertical;
    bool operator==(const Range&) const = default;
};
// Wire order (class): horizontal, vertical.
RECORD_WIRE_CLASS(Range, horizontal, vertical)
RECORD_JSON(Range, horizontal, vertical)

} // namespace protocol
