#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace game {

// The limited supply of one item kind, one entry of title data "ItemsDropRate" ({"Items":[...]}): how
// many there are, how many are left, and how many halving steps its price has taken.
struct DropRate {
    std::string rarity; // sprite name of the item's rarity picture
    std::int32_t totalItems = 0;
    std::int32_t currentHalving = 0;
    std::int32_t remainItems = 0;
    std::string itemID;
    std::string MergeItemID;
    bool operator==(const DropRate&) const = default;
};
RECORD_JSON(DropRate, rarity, totalItems, currentHalving, remainItems, itemID, MergeItemID)

} // namespace game
