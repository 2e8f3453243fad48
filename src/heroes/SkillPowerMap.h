#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// One row of the effect-strength table: what an item effect of one name does at each rarity tier (index
// tier - 1). Read at login from title data "SkillPowerMap" ({"Items":[...]}).
struct SkillPowerMap {
    std::string passiveEffect;
    std::vector<std::int32_t> powers;
    std::vector<std::int32_t> percentages;
    std::vector<std::int32_t> durations; // the sub-effect's duration, for wallet items
    std::string icon;
    std::string description; // localisation term, for wallet items
    bool operator==(const SkillPowerMap&) const = default;
};
RECORD_JSON(SkillPowerMap, passiveEffect, powers, percentages, durations, icon, description)

} // namespace game
