#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// One item an event stage gives.
struct EventStageDropData {
    std::string itemId;
    std::string catalog;
    std::int32_t amount = 0;
    bool operator==(const EventStageDropData&) const = default;
};
RECORD_JSON(EventStageDropData, itemId, catalog, amount)

// The loot of one event stage (title data "EventDrops"): what it always gives and what it may give.
struct EventStageDrop {
    std::vector<EventStageDropData> loot;
    std::vector<EventStageDropData> possibleLoot;
    bool operator==(const EventStageDrop&) const = default;
};
RECORD_JSON(EventStageDrop, loot, possibleLoot)

} // namespace game
