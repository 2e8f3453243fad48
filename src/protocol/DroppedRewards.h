#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// One reward: an item id (or sprite name) or a currency code such as "GD" or "EXP", and its amount.
struct DroppedRewards {
    Text itemType;
    std::int32_t amount = 0;
    bool operator==(const DroppedRewards&) const = default;
};
// Wire order (structure): itemType, amount.
RECORD_WIRE_STRUCT(DroppedRewards, itemType, amount)
RECORD_JSON(DroppedRewards, itemType, amount)

} // namespace protocol
