#pragma once

#include "engine/Json.h"
#include "protocol/PassiveEffectData.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

// The catalogue record of one item kind, read from the item database of the title data by field name.
// category, heroClass and Rarity are value names of InventoryItemCategory, HeroClass and
// InventoryItemRarity; Rarity is also a key of the rarity tier table. passiveEffect is shared with every
// owned item made from the record (absent when the kind has no effect).
struct ItemDB {
    std::string itemID; // the id of copies at prestige 0
    std::string weaponName;
    std::string skillDescription; // localisation term
    std::string skillIcon;
    std::int32_t attack = 0;
    std::int32_t defence = 0;
    std::int32_t health = 0;
    std::string itemSprite;
    std::shared_ptr<protocol::PassiveEffectData> passiveEffect;
    std::string category;
    std::string heroClass;
    std::string MergeItemID; // the backend id of enhanced copies
    std::int32_t AtkIncreaseValue = 0;
    std::int32_t DefIncreaseValue = 0;
    std::int32_t HpIncreaseValue = 0;
    std::string Rarity;
    std::string type; // "NFT" for tradable token items
    bool transferable = false;
    std::string cryptoId;
    std::string Expansion;

    // A copy with skillIcon replaced; power and percentage are written into the effect, which the copy
    // shares with this record.
    ItemDB DeepCopy(std::int32_t power, std::int32_t percentage, const std::string& skillIcon) const;
};
RECORD_JSON(ItemDB, itemID, weaponName, skillDescription, skillIcon, attack, defence, health, itemSprite,
            passiveEffect, category, heroClass, MergeItemID, AtkIncreaseValue, DefIncreaseValue,
            HpIncreaseValue, Rarity, type, transferable, cryptoId, Expansion)

} // namespace game
