#pragma once

#include "engine/Button.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "protocol/Enumerations.h"
#include "protocol/HeroStats.h"

#include <cstdint>
#include <string>
#include <utility>

namespace game {

// The base statistics and the computed statistics travel between the title data, the backend and the
// client; their records live with the other cloud records.
using protocol::CharacterBaseStats;
using protocol::CharacterStats;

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
