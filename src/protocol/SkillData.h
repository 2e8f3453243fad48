#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// A hero's active skill.
struct SkillData {
    Text name;
    Text description;
    std::int32_t abilityPower = 0;
    std::int32_t range = 0;
    Text skillIcon;
    bool operator==(const SkillData&) const = default;
};
// Wire order (class): name, description, abilityPower, range, skillIcon.
RECORD_WIRE_CLASS(SkillData, name, description, abilityPower, range, skillIcon)
RECORD_JSON(SkillData, name, description, abilityPower, range, skillIcon)

} // namespace protocol
