/*
 * Builds sample records for the codec tests, each call returning a fresh value with no shared
 * state. The builders nest: the burn effect goes into the axe, and the axe goes into both the hero
 * and the card, so changing one of the inner records changes what the outer ones encode to.
 * Together they cover absent values, empty texts and present ones, which the codec has to keep
 * apart.
 */
#pragma once

// Records with every kind of field filled, shared by the codec's tests.
#include "protocol/ActiveRoomData.h"
#include "protocol/CardData.h"
#include "protocol/CharacterData.h"
#include "protocol/DroppedRewards.h"
#include "protocol/GridDetails.h"
#include "protocol/ProfileData.h"
#include "protocol/RoomData.h"

#include <memory>

namespace wire_samples {

inline protocol::PassiveEffectData Burn() {
    protocol::PassiveEffectData effect;
    effect.name = "Burn";
    effect.subEffectDuration = 2;
    effect.duration = 3;
    effect.power = 10;
    effect.priority = 1;
    effect.incremental = true;
    return effect;
}

inline protocol::InventoryItem Axe() {
    protocol::InventoryItem item;
    item.itemId = "w1";
    item.itemClass = protocol::HeroClass::Mage;
    // Each call allocates its own effect, so two axes are equal only if the comparison looks at
    // what the pointer holds.
    item.passiveEffect = std::make_shared<protocol::PassiveEffectData>(Burn());
    item.prestige = 1;
    item.attack = 5;
    item.itemCategory = protocol::InventoryItemCategory::Weapons;
    item.itemRarity = protocol::InventoryItemRarity::Epic;
    item.skillPower = 4;
    item.itemName = "Axe";
    item.count = 1;
    return item;
}

// A hero with a skill, two effects (one absent, one with a range), an item and an absent item.
inline protocol::CharacterData FullHero() {
    protocol::CharacterData hero;
    hero.name = "Paladin";
    hero.hp = 870;
    hero.ownerPlayfabId = "ABC123";
    hero.energyType = protocol::EnergyType::Rage;
    hero.energy = 40;
    hero.activeSkillData =
        std::make_shared<protocol::SkillData>(protocol::SkillData{"Smite", "", 120, 2, "SmiteIcon"});
    // The range is set on a copy, so the axe's effect stays without one.
    protocol::PassiveEffectData ranged = Burn();
    ranged.range = protocol::Range{{1.0f, -1.0f}, {0.5f, 2.0f}};
    // Here the absent entry comes first and in the items below it comes last, which covers both
    // orders.
    hero.passiveEffects = std::vector<std::optional<protocol::PassiveEffectData>>{std::nullopt, ranged};
    hero.inventoryItems = std::vector<std::optional<protocol::InventoryItem>>{Axe(), std::nullopt};
    return hero;
}

inline protocol::ProfileData Profile() {
    protocol::ProfileData profile;
    profile.playerName = "Rin";
    profile.level = 12;
    // Whole colour bytes divided by 255: 235 gives 0.92156863 and 4 gives 0.015686275.
    profile.color = {1.0f, 0.92156863f, 0.015686275f, 1.0f};
    profile.image = "TamberlowIcon";
    profile.frame = "DefaultFrame";
    profile.playerId = "P-1";
    profile.trophies = 340;
    profile.guildName = "";
    profile.emotes = std::vector<protocol::Text>{"HelloEmote", std::nullopt, ""};
    profile.lastOnline = "1/15/2026 12:00:00 PM";
    return profile;
}

inline protocol::CardData Card() {
    protocol::CardData card;
    card.cardName = "A";
    card.cardIcon = "";
    card.cardTier = protocol::CardTier::Gold;
    card.cardValue = 7;
    card.herosNames = std::vector<protocol::Text>{"Mage"};
    card.inventoryItem = Axe();
    return card;
}

} // namespace wire_samples
