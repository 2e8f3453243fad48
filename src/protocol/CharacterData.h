#pragma once

#include "protocol/Enumerations.h"
#include "protocol/InventoryItem.h"
#include "protocol/PassiveEffectData.h"
#include "protocol/SkillData.h"
#include "protocol/UnitData.h"
#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace protocol {

// A hero on the board. Its skill record is shared by DeepCopy; everything else is its own.
struct CharacterData : UnitData {
    std::int32_t attackPower = 50;
    std::int32_t attackRange = 1;
    std::int32_t attackPoints = 1;
    std::int32_t movementRange = 3;
    EnergyType energyType = EnergyType::Mana;
    std::int32_t energy = 0;
    std::int32_t maxEnergy = 100;
    std::shared_ptr<SkillData> activeSkillData;
    List<std::optional<PassiveEffectData>> passiveEffects;
    List<std::optional<InventoryItem>> inventoryItems;

    // A new CharacterData with the six unit fields and the seven combat numbers; it refers to the same
    // skill record, and its effects and items are absent.
    CharacterData DeepCopy() const;

    // Equal values, the shared skill compared by what it holds.
    bool operator==(const CharacterData& other) const;
};
// Wire order (class): attackPower, attackRange, attackPoints, movementRange, energyType, energy,
// maxEnergy, activeSkillData (class), passiveEffects (array of class), inventoryItems (array of class),
// then the six UnitData fields.
RECORD_WIRE_DERIVED(CharacterData, UnitData, attackPower, attackRange, attackPoints, movementRange,
                    energyType, energy, maxEnergy, activeSkillData, passiveEffects, inventoryItems)
RECORD_JSON_DERIVED(CharacterData, UnitData, attackPower, attackRange, attackPoints, movementRange,
                    energyType, energy, maxEnergy, activeSkillData, passiveEffects, inventoryItems)

inline CharacterData CharacterData::DeepCopy() const {
    CharacterData copy;
    static_cast<UnitData&>(copy) = UnitData::DeepCopy();
    copy.attackPower = attackPower;
    copy.attackRange = attackRange;
    copy.attackPoints = attackPoints;
    copy.movementRange = movementRange;
    copy.energyType = energyType;
    copy.energy = energy;
    copy.maxEnergy = maxEnergy;
    copy.activeSkillData = activeSkillData;
    return copy;
}

inline bool CharacterData::operator==(const CharacterData& other) const {
    return static_cast<const UnitData&>(*this) == static_cast<const UnitData&>(other) &&
           attackPower == other.attackPower && attackRange == other.attackRange &&
           attackPoints == other.attackPoints && movementRange == other.movementRange &&
           energyType == other.energyType && energy == other.energy && maxEnergy == other.maxEnergy &&
           SameValue(activeSkillData, other.activeSkillData) && passiveEffects == other.passiveEffects &&
           inventoryItems == other.inventoryItems;
}

} // namespace protocol
