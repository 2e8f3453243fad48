#pragma once

#include "platform/iap/InAppPurchaseClient.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

class LocalBackend;
class SandboxBackend;

// Purchases paid with real money, as the app store's stand-in reports them, and the two grants that
// redeem them.
//
// RecordRealMoneyPurchase: the store took the player's money for productId (an item of one of
//   kRealMoneyCatalogs, looked for in that order) under transactionId. The player is granted the item
//   with its bundle (its bundled items, from the same catalogue, and its bundled currencies) and an
//   unredeemed receipt {transactionId, productId, catalog, at} joins the internal data kReceiptsKey.
//   Refused, granting nothing, for an empty player or transaction id, a transaction id already
//   recorded and a product no catalogue has.
// "GrantExtraJsonItems" (hosted function; the JSON text of {itemId, catalog "Hot Deals", amount 0})
//   grants the items that the package's custom data lists ({"items":[{ItemId, CatalogVersion}]}) once,
//   redeeming the oldest unredeemed receipt of that package, and takes the package out of the read-only
//   data "CurrentPackages". Refused when the player has no unredeemed receipt of it or when the package
//   was not on offer (listed and unexpired in "CurrentPackages") at the receipt's moment.
// "BuyMythicSkin" (the same argument, catalog "Skin"): grants the bundle's skin (its custom data's
//   "skinId", an item of the catalogue "Skin") once against its receipt and lowers the skin's
//   "ItemsDropRate" stock by one through the document writer. Refused without an unredeemed receipt and
//   while the stock is at the listing floor or below (no stock document counts as none left).
// Both answer the JSON text of a protocol::ResponseBody: {error false}, or error true with the reason,
// changing nothing. A malformed argument is a script error.
constexpr std::array<std::string_view, 5> kRealMoneyCatalogs{"IAP Store", "Packages", "Daily Deals",
                                                             "Hot Deals", "Skin"};
constexpr std::string_view kGrantExtraJsonItems = "GrantExtraJsonItems";
constexpr std::string_view kBuyMythicSkin = "BuyMythicSkin";
constexpr std::string_view kReceiptsKey = "RealMoneyReceipts";
constexpr std::string_view kSkinStockCollection = "ItemsDropRate";
// A skin is sold while more than this many pieces are left.
constexpr std::int64_t kSkinStockFloor = 5;

constexpr std::string_view kNoReceipt = "No purchase of this item is waiting to be granted";
constexpr std::string_view kPackageNotOnOffer = "This package was not on offer when it was bought";
constexpr std::string_view kUnknownRealMoneyItem = "This item is not sold";
constexpr std::string_view kSkinSoldOut = "Stock Empty";

// None when the purchase is recorded; else why it was refused.
std::optional<std::string> RecordRealMoneyPurchase(SandboxBackend& backend, const std::string& playerId,
                                                   const std::string& productId,
                                                   const std::string& transactionId);

// The app store stand-in's purchase sink (RecordingStore::PurchaseSink): each purchase recorded for the
// player that session has signed in. Both must outlive the sink.
std::function<std::optional<std::string>(const platform::iap::Product& product)>
ReceiptSink(SandboxBackend& backend, const LocalBackend& session);

void RegisterPurchaseFunctions(SandboxBackend& backend);

} // namespace sandbox
