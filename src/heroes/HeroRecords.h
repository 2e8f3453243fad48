#pragma once

#include "engine/Button.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <string>
#include <utility>

namespace game {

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

// What a hero wears: the backend instance id of an item of the player's per slot, empty for a free
// slot. Each slot is one key of the hero character's writable data.
struct HeroEquipments {
    std::string necklace;
    std::string ring;
    std::string weapon;
    std::string skin; // a skin or a chroma
    std::string rune;
    bool operator==(const HeroEquipments&) const = default;
};
RECORD_JSON(HeroEquipments, necklace, ring, weapon, skin, rune)

// One hero of a screen's hero list, as the scene builder sets it up.
struct HeroItem {
    protocol::HeroClass hero = protocol::HeroClass::None;
    engine::Handle<engine::Button> heroListItem;
    engine::Handle<engine::Text> heroLevel;
    engine::Handle<engine::Object> heroObject;
};

} // namespace game
