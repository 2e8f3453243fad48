#pragma once

#include "heroes/DropRate.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

// Which item each campaign level may drop, and the limited supplies of items, both from title data.
// Static state, one per run; main thread only.
class ItemDropMaster {
public:
    static constexpr const char* kMapItemDropKey = "MapItemDropLive";
    static constexpr const char* kItemsDropRateKey = "ItemsDropRate";

    // Catalogue item ids by level: entry k + 1 belongs to level k. Empty until loaded.
    static std::vector<std::string>& mapDropItems();

    // Loads mapDropItems from title data. A failed call or a malformed list is logged and leaves the list
    // as it was; an absent key leaves it as it was too.
    static void GetItemDropInformation();
    // The item level levelIndex drops; "" for a level outside the list (or before it was loaded).
    static std::string GetLevelDropItem(std::int32_t levelIndex);
    // Calls onResult once with the supply entries of the given item ids (letter case ignored), in the
    // order of the list. Nothing is called when the key is absent, the call fails or the list is malformed.
    static void GetItemsDropRate(const std::vector<std::string>& itemIds,
                                 std::function<void(const std::vector<DropRate>&)> onResult);
};

} // namespace game
