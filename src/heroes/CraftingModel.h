#pragma once

#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The items one shard chest can drop; title data "ShardDropItem" holds {"Items":[...]} of them.
struct ChestDrops {
    std::vector<std::string> drops; // catalogue item ids
    std::string chestName;          // the key of the chest's drop list on the screen
};
RECORD_JSON(ChestDrops, drops, chestName)

// The shard chests of the two tabs, each with its price, in the order the catalogues listed them.
class CraftingModel {
public:
    using CatalogItem = platform::backend::CatalogItem;
    using Price = std::pair<std::string, std::uint32_t>; // currency code, amount
    using Chest = std::pair<CatalogItem, Price>;
    using ChestMap = std::vector<Chest>; // keyed by the item id, in insertion order

    static constexpr int kWeaponsTab = 0;
    static constexpr int kAccessoriesTab = 1;

    // A chest already present (same item id) keeps its place and takes the new data.
    void AddWeaponChestData(const CatalogItem& item, Price price);
    void AddAccessoriesChestData(const CatalogItem& item, Price price);
    // 0 for an index that is no tab.
    std::size_t GetChestsDataCount(int index) const;
    const std::array<ChestMap, 2>& GetChestsData() const { return chests; }
    // The chest at position of tab; null outside the tab or the list.
    const Chest* GetChest(int tab, int position) const;

    // The last virtual-currency price of the item; no code and 0 when it has none.
    static Price PriceOf(const CatalogItem& item);

private:
    static void Add(ChestMap& map, const CatalogItem& item, Price price);

    // index 0: weaponChests, index 1: accessoriesChests
    std::array<ChestMap, 2> chests;
};

} // namespace game
