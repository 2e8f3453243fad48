/*
 * Keeps the chests of two tabs in the order they were added and answers lookups by tab and
 * position, with a null or 0 for anything out of range.
 */
#include "heroes/CraftingModel.h"

namespace game {

void CraftingModel::Add(ChestMap& map, const CatalogItem& item, Price price) {
    for (Chest& chest : map)
        if (chest.first.ItemId == item.ItemId) {
            // Overwriting in place leaves the positions of the other chests unchanged.
            chest = {item, std::move(price)};
            return;
        }
    map.emplace_back(item, std::move(price));
}

void CraftingModel::AddWeaponChestData(const CatalogItem& item, Price price) {
    Add(chests[kWeaponsTab], item, std::move(price));
}

void CraftingModel::AddAccessoriesChestData(const CatalogItem& item, Price price) {
    Add(chests[kAccessoriesTab], item, std::move(price));
}

std::size_t CraftingModel::GetChestsDataCount(int index) const {
    return index == kWeaponsTab || index == kAccessoriesTab ? chests[index].size() : 0;
}

const CraftingModel::Chest* CraftingModel::GetChest(int tab, int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= GetChestsDataCount(tab))
        return nullptr;
    // The pointer leads into the tab's vector, so don't hold it across a later add, which may move
    // the elements.
    return &chests[tab][position];
}

CraftingModel::Price CraftingModel::PriceOf(const CatalogItem& item) {
    if (item.VirtualCurrencyPrices.empty())
        return {"", 0};
    return item.VirtualCurrencyPrices.back();
}

} // namespace game
