#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The shard chests' cloud code.
//
// "OpenShardChest" (hosted function; the JSON text of a protocol::PurchaseItemRequest) opens one chest:
//   a bundle of the catalogue CatalogVersion whose BundledItems are what it can drop, sold for its last
//   virtual-currency price. It takes that price, grants one drop still in stock and answers the JSON text
//   of a protocol::ResponseBody whose result is the granted item's id. The stock is title data
//   "ItemsDropRate" ({"Items":[{itemID, remainItems, ...}]}): a drop listed there with remainItems 0 is
//   out, a granted listed drop loses one; drops not listed are unlimited. Which drop in stock is granted
//   follows the service's clock. A refusal (error true with errorMessage) changes nothing: a chest that
//   is not such a bundle, a price or currency other than the chest's, too few shards, every drop out.
constexpr std::string_view kOpenShardChest = "OpenShardChest";
constexpr std::string_view kShardStockKey = "ItemsDropRate";

constexpr std::string_view kUnknownShardChest = "There is no such shard chest";
constexpr std::string_view kShardChestPriceChanged = "The price of this chest has changed";
constexpr std::string_view kNotEnoughShards = "You do not have enough shards";
constexpr std::string_view kShardChestEmpty = "This chest has nothing left to drop";

void RegisterShardChestFunctions(SandboxBackend& backend);

} // namespace sandbox
