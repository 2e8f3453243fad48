#pragma once

#include "engine/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace protocol {

// One row of the title data "Characters": a unit's base statistics and their growth per level in
// percent (105: times 1.05 per level). Heroes are looked up by heroName, their HeroClass value name.
struct CharacterBaseStats {
    std::string heroName;
    std::int32_t baseHp = 0;
    std::int32_t baseAtk = 0;
    std::int32_t baseDef = 0;
    std::int32_t hpMultiplier = 0;
    std::int32_t atkMultiplier = 0;
    std::int32_t defMultiplier = 0;
};
RECORD_JSON(CharacterBaseStats, heroName, baseHp, baseAtk, baseDef, hpMultiplier, atkMultiplier,
            defMultiplier)

// A hero's statistics as the server computed them ("CalculateHeroesState"), or as asked for.
struct CharacterStats {
    std::string heroName;
    std::int32_t attack = 0;
    std::int32_t defence = 0;
    std::int32_t health = 0;

    CharacterStats() = default;
    CharacterStats(std::string heroName, std::int32_t attack, std::int32_t defence, std::int32_t health)
        : heroName(std::move(heroName)), attack(attack), defence(defence), health(health) {}
    bool operator==(const CharacterStats&) const = default;
};
RECORD_JSON(CharacterStats, heroName, attack, defence, health)

// base × (multiplier / 100)^level, floored, in single precision: the game shows and the backend computes
// the same numbers only when both round the same way. Beyond the 32-bit range the value is held at the
// nearest end; a value that is not a number counts as 0.
inline std::int32_t GrownStatistic(std::int32_t base, std::int32_t multiplier, std::int32_t level) {
    const float growth = std::pow(static_cast<float>(multiplier) / 100.0f, static_cast<float>(level));
    const float value = std::floor(static_cast<float>(base) * growth);
    if (std::isnan(value))
        return 0;
    if (!(value > static_cast<float>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(value < static_cast<float>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

} // namespace protocol
