#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The shard chests' cloud code.
//
// "OpenShardChest" (hosted function; the JSON text of a protocol::PurchaseItemRequest) opens one chest:
//   a bundle of the catalogue CatalogVersion whose BundledItems are what it can drop, sold for its last
//   virtual-currency price. It takes that price, grants one drop still in stock and answers the JSON text
//   of a protocol::ResponseBody whose result is the granted item's id. A drop's stock is the document of
//   its id in the collection "ItemsDropRate" (the one the client shows): remainItems 0 is out of stock, a
//   granted drop's remainItems goes down by one (a merge write, applied once the call commits); a drop
//   without a document is unlimited. The title data "ItemsDropRate" is the showroom's list only. Which
//   drop in stock is granted follows the service's clock. A refusal (error true with errorMessage)
//   changes nothing: a chest that is not such a bundle, a price or currency other than the chest's, too
//   few shards, every drop out. A stock document without a whole remainItems is a script error.
constexpr std::string_view kOpenShardChest = "OpenShardChest";
constexpr std::string_view kShardStockCollection = "ItemsDropRate";

constexpr std::string_view kUnknownShardChest = "There is no such shard chest";
constexpr std::string_view kShardChestPriceChanged = "The price of this chest has changed";
constexpr std::string_view kNotEnoughShards = "You do not have enough shards";
constexpr std::string_view kShardChestEmpty = "This chest has nothing left to drop";

void RegisterShardChestFunctions(SandboxBackend& backend);

} // namespace sandbox
