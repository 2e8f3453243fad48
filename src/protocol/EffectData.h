#pragma once

#include "protocol/Range.h"
#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <optional>

namespace protocol {

// A status effect on a unit or a cell.
struct EffectData {
    std::int32_t duration = 0;
    std::int32_t power = 0;
    std::int32_t percentage = 0;
    std::int32_t priority = 0;
    bool incremental = false;
    bool sameUnitStackable = false;
    bool differentUnitStackable = false;
    bool refreshable = false;
    std::optional<Range> range;
    bool operator==(const EffectData&) const = default;
};
// Wire order (class): duration, power, percentage, priority, incremental, sameUnitStackable,
// differentUnitStackable, refreshable, range (class).
RECORD_WIRE_CLASS(EffectData, duration, power, percentage, priority, incremental, sameUnitStackable,
                  differentUnitStackable, refreshable, range)
RECORD_JSON(EffectData, duration, power, percentage, priority, incremental, sameUnitStackable,
            differentUnitStackable, refreshable, range)

} // namespace protocol
