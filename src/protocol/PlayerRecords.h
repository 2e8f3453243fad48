#pragma once

#include "engine/Json.h"
#include "protocol/Item.h"

#include <cstdint>
#include <string>

namespace protocol {

// One level of the VIP table, and the player's own VIP record.
struct VIP {
    std::int32_t level = 0;
    std::int32_t exp = 0;
    float goldDrop = 0;
    float foodRegen = 0;
    float itemDrop = 0;
    float expGain = 0;
    std::int32_t withdrawal = 0;
    std::int32_t freeNameGlows = 0;
    float chestTime = 0;
    float nftDiscount = 0;
    std::string backgroundName;
    bool operator==(const VIP&) const = default;
};
RECORD_JSON(VIP, level, exp, goldDrop, foodRegen, itemDrop, expGain, withdrawal, freeNameGlows, chestTime,
            nftDiscount, backgroundName)

// The player's boosts, as the backend keeps them.
struct Booster {
    std::int32_t expGainPerc = 0;
    float goldDropPerc = 0;
    float foodRegenPerc = 0;
    bool unlimitedFood = false;
    bool unlimitedMine = false;
    float itemDropPerc = 0;
    float chestTimePerc = 0;
    float nftDiscountPerc = 0;
    std::int32_t foodLimit = 0;
    bool operator==(const Booster&) const = default;
};
RECORD_JSON(Booster, expGainPerc, goldDropPerc, foodRegenPerc, unlimitedFood, unlimitedMine, itemDropPerc,
            chestTimePerc, nftDiscountPerc, foodLimit)

// A profile picture: an item line whose iconImage is the picture's catalogue item id.
struct Icon : Item {
    Text iconImage;
    bool operator==(const Icon&) const = default;
};
RECORD_JSON_DERIVED(Icon, Item, iconImage)

} // namespace protocol
