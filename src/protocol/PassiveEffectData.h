#pragma once

#include "protocol/EffectData.h"
#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// A named effect with the duration of its sub-effect, carried by heroes and by items. The item
// catalogue shares one such record between its entry and the owned items made from it.
struct PassiveEffectData : EffectData {
    Text name;
    std::int32_t subEffectDuration = 0;
    bool operator==(const PassiveEffectData&) const = default;
};
// Wire order (class): name, subEffectDuration, then the nine EffectData fields.
RECORD_WIRE_DERIVED(PassiveEffectData, EffectData, name, subEffectDuration)
RECORD_JSON_DERIVED(PassiveEffectData, EffectData, name, subEffectDuration)

} // namespace protocol
