#pragma once

#include "engine/Json.h"

#include <string>
#include <vector>

namespace protocol {

// What a unit or hero model looks and sounds like, loaded by path from "Characters Data/" followed by the
// unit's name; it goes beside the unit's wire records and is never sent. Pictures are sprite names,
// effects are template paths and sounds are clip names. All of it is authored content: there are no
// defaults.
struct UnitDetails {
    std::string unitName;
    std::string secondrayUnitName; // read by no code
    std::string squareIcon;
    std::string rectIcon;
    std::string triangleIcon;
    std::string skillImage;
    std::string splashImage;
    // Localisation terms of the skill's name and description.
    std::string skill;
    std::string skillDescription;
    // Put on each skill target cell other than the caster's own, and on the caster's own cell.
    std::vector<std::string> skillVfxPrefabs;
    std::vector<std::string> skillSelfVfxPrefabs;
    // The attack effect that travels to each target cell, and the impact shown where it ends.
    std::string attackVfxPrefabs;
    std::string endAttackVfxPrefabs;
    std::string stepSound;
    std::string onAttackSound;
    std::string onAttackVoiceLine;
    std::string onHitSound;
    std::string onCastSkillVoiceLine;
    std::string onCastSkillEffect;
    std::string onDeathSound;
    bool operator==(const UnitDetails&) const = default;
};
RECORD_JSON(UnitDetails, unitName, secondrayUnitName, squareIcon, rectIcon, triangleIcon, skillImage,
            splashImage, skill, skillDescription, skillVfxPrefabs, skillSelfVfxPrefabs, attackVfxPrefabs,
            endAttackVfxPrefabs, stepSound, onAttackSound, onAttackVoiceLine, onHitSound,
            onCastSkillVoiceLine, onCastSkillEffect, onDeathSound)

} // namespace protocol
