#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The town shop's three purchase functions (hosted functions). Each takes the JSON text of a
// BuyRequest {itemId, catalog, amount} and answers the JSON text of a protocol::ResponseBody.
//
// "BuyItemFromShop": an offer of the store "TownShop" of the catalogue `catalog` (Weapons, Rings,
//   Necklaces), at its last non-zero price.
// "BuyEnjinItemFromShopDev": a limited item of the title data "EnjinTownShop", at its itemPrice in its
//   currencyCode. Its drop document ("ItemsDropRate"/itemId) must hold at least `amount` in
//   "remainItems"; the sale lowers it by `amount` through the document writer and, when that leaves at
//   most totalItems / 2^(currentHalving + 1), raises "currentHalving" by one.
// "BuyBossItemFromShop": a boss item of the title data "BossTownShopDebug", at its price text's price.
//
// For all three an item with a drop document costs the limited-item price rule of
// protocol::shopprices (its halving, then the player's VIP discount from the read-only "Vip"). The
// total is unit × amount; it is taken from a balance (GD, GM, RN) or from one token entry of the
// inventory that alone holds it (BT, RT, PT, WC, as protocol::shopprices::PaymentOf finds it); then
// `amount` copies of the item are granted from `catalog`. Refused as results, changing nothing: an item
// not on sale there (kNotOnSale), an amount outside 1 to 10 (kBadQuantity), funds short of the total
// (kNotEnoughFunds) and, for a limited item, fewer left than asked (kNotEnoughLeft). An argument that is
// not a BuyRequest is a script error.
constexpr std::string_view kBuyItemFromShop = "BuyItemFromShop";
constexpr std::string_view kBuyEnjinItemFromShop = "BuyEnjinItemFromShopDev";
constexpr std::string_view kBuyBossItemFromShop = "BuyBossItemFromShop";
constexpr std::string_view kTownShopStore = "TownShop";
constexpr std::string_view kDropRateCollection = "ItemsDropRate";

constexpr std::string_view kNotOnSale = "This item is not on sale here";
constexpr std::string_view kBadQuantity = "You can buy from 1 to 10 at a time";
constexpr std::string_view kNotEnoughFunds = "Not enough funds for purchase";
constexpr std::string_view kNotEnoughLeft = "Not enough of this item is left";

void RegisterTownShopFunctions(SandboxBackend& backend);

} // namespace sandbox
