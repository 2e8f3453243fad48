#pragma once

#include "protocol/Enumerations.h"
#include "protocol/Item.h"
#include "protocol/PassiveEffectData.h"
#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>
#include <memory>

namespace protocol {

// One owned item instance, as the item model builds it and as heroes and cards carry it in battle.
// passiveEffect is shared with the catalogue entry the item was made from, so the item model's change
// of an effect's strength reaches every item of that kind.
struct InventoryItem : Item {
    Text itemId;
    Text uniqueId;
    HeroClass itemClass = HeroClass::None;
    std::shared_ptr<PassiveEffectData> passiveEffect;
    std::int32_t prestige = 0;
    std::int32_t attack = 0;
    std::int32_t defence = 0;
    std::int32_t health = 0;
    Text skillIcon;
    InventoryItemCategory itemCategory = InventoryItemCategory::None;
    InventoryItemRarity itemRarity = InventoryItemRarity::Common;
    bool transferable = false;
    Text type;
    Text cryptoId;
    Text mergeItemId;
    bool isCrypto = false;
    std::int32_t skillPower = 0;

    // Equal values, the shared effect compared by what it holds.
    bool operator==(const InventoryItem& other) const;
};
// Wire order (class): itemId, uniqueId, itemClass, passiveEffect (class), prestige, attack, defence,
// health, skillIcon, itemCategory, itemRarity, transferable, type, cryptoId, mergeItemId, isCrypto,
// skillPower, then the four Item fields itemName, desc, count, iconName.
RECORD_WIRE_DERIVED(InventoryItem, Item, itemId, uniqueId, itemClass, passiveEffect, prestige, attack,
                    defence, health, skillIcon, itemCategory, itemRarity, transferable, type, cryptoId,
                    mergeItemId, isCrypto, skillPower)
// JSON writes the Item fields first.
RECORD_JSON_DERIVED(InventoryItem, Item, itemId, uniqueId, itemClass, passiveEffect, prestige, attack,
                    defence, health, skillIcon, itemCategory, itemRarity, transferable, type, cryptoId,
                    mergeItemId, isCrypto, skillPower)

inline bool InventoryItem::operator==(const InventoryItem& other) const {
    return static_cast<const Item&>(*this) == static_cast<const Item&>(other) && itemId == other.itemId &&
           uniqueId == other.uniqueId && itemClass == other.itemClass &&
           SameValue(passiveEffect, other.passiveEffect) && prestige == other.prestige &&
           attack == other.attack && defence == other.defence && health == other.health &&
           skillIcon == other.skillIcon && itemCategory == other.itemCategory &&
           itemRarity == other.itemRarity && transferable == other.transferable && type == other.type &&
           cryptoId == other.cryptoId && mergeItemId == other.mergeItemId && isCrypto == other.isCrypto &&
           skillPower == other.skillPower;
}

} // namespace protocol
