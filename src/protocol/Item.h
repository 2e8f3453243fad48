#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// The base of an item line: what every list of items shows.
struct Item {
    Text itemName;
    Text desc;
    std::int32_t count = 0;
    Text iconName;
    bool operator==(const Item&) const = default;
};
// Wire order (class): itemName, desc, count, iconName. On the link it travels only as the tail of an
// InventoryItem.
RECORD_WIRE_CLASS(Item, itemName, desc, count, iconName)
RECORD_JSON(Item, itemName, desc, count, iconName)

} // namespace protocol
