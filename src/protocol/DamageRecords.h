#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The unit a damage line of an arena result speaks of: the hero's name (the unitName of its UnitDetails),
// what it wore and its statistics in that match.
struct UnitInfoData {
    std::string unitName;
    std::string skinId;
    std::string weaponId;
    std::string neckaclesId;
    std::string ringId;
    std::int32_t attack = 0;
    std::int32_t defense = 0;
    std::int32_t hp = 0;
    bool operator==(const UnitInfoData&) const = default;
};
RECORD_JSON(UnitInfoData, unitName, skinId, weaponId, neckaclesId, ringId, attack, defense, hp)

// The damage one unit dealt in the match.
struct UnitDamage {
    UnitInfoData unitInfo;
    std::int32_t damage = 0;
    bool operator==(const UnitDamage&) const = default;
};
RECORD_JSON(UnitDamage, unitInfo, damage)

// One player's damage summary of an arena match.
struct DamageDoneData {
    std::int32_t totalDamage = 0;
    std::string playerName;
    std::string playerId;
    std::vector<UnitDamage> unitDamages;
    bool operator==(const DamageDoneData&) const = default;
};
RECORD_JSON(DamageDoneData, totalDamage, playerName, playerId, unitDamages)

} // namespace protocol
