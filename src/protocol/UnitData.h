#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// A unit on the board: a hero's base, or an obstacle of its own.
struct UnitData {
    Text name = "Hero";
    std::int32_t hp = 1000;
    std::int32_t maxHP = 1000;
    std::int32_t defense = 20;
    std::int32_t level = 1;
    // The backend player id of the player who owns the unit.
    Text ownerPlayfabId;

    // A new UnitData with these six fields. Called on a CharacterData it still copies only these: the
    // unit view keeps such a copy as the unit's default state.
    UnitData DeepCopy() const { return UnitData(*this); }

    bool operator==(const UnitData&) const = default;
};
// Wire order (class): name, hp, maxHP, defense, level, ownerPlayfabId.
RECORD_WIRE_CLASS(UnitData, name, hp, maxHP, defense, level, ownerPlayfabId)
RECORD_JSON(UnitData, name, hp, maxHP, defense, level, ownerPlayfabId)

} // namespace protocol
