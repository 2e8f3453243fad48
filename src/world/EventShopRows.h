#pragma once

#include "engine/Handle.h"
#include "world/LevelDetails.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

class ShopItemHandler;

// What the two event shops share: their rows over the title data "EventShop" and the purchase.

// How a shop counts what the player holds of a currency item.
using OwnedAmount = std::function<std::int64_t(const std::string& itemId)>;
// The count of the first item of the player's item list with that id (0 for none).
std::int64_t FirstListedCount(const std::string& itemId);
// The remaining uses of the backend's item instance with that id (0 for none).
std::int64_t RemainingUses(const std::string& itemId);

// Removes the rows made before and makes one per offer, in order, under parent; a row's buy button is on
// when owned covers the offer's price.
void BuildShopRows(const engine::Handle<engine::Object>& parent, const std::string& rowTemplate,
                   std::vector<engine::Handle<ShopItemHandler>>& rows, const OwnedAmount& owned,
                   const std::function<void(const ShopItemData&)>& buy,
                   const std::function<void(const ShopItemData&)>& info);

// Plays "Buy" and asks "PurchaseItem" for the offer. A refusal shows its message; a sale shows the item in
// the reward panel and reads the inventory again, then runs afterRefresh.
void BuyEventOffer(const ShopItemData& offer, std::function<void()> afterRefresh);

} // namespace game
