/*
 * Turns a real-money purchase into inventory and a stored receipt, then lets two hosted functions
 * exchange that receipt for further grants. Record grants the bought product with its bundle and
 * appends an open receipt. GrantExtraJsonItems and BuyMythicSkin later look up the oldest open
 * receipt of the same product, grant what the item's custom data names and mark the receipt
 * redeemed. The shared state is one JSON array in the player's internal data, read once per call,
 * changed in memory and written back whole. A purchase therefore has to be recorded before either
 * function will grant anything for it.
 */
#include "sandbox/backend/PurchaseFunctions.h"

#include "engine/DateText.h"
#include "engine/Journal.h"
#include "engine/Json.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/ShopFunctions.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <stdexcept>

namespace sandbox {

namespace {

using engine::Json;
using platform::backend::CatalogItem;

// Codes of script errors, as opposed to the refusals the client reads in a reply: the first for an
// argument or purchase that cannot be accepted, the second for content or services the call needs
// and does not find in order.
constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";

// The player's receipts, oldest first; a value that does not read counts as none (it is rewritten whole
// with the next receipt).
Json ReadReceipts(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, kReceiptsKey);
    if (!stored)
        return Json::array();
    auto parsed = engine::ParseJson(stored->Value);
    return parsed && parsed->is_array() ? *parsed : Json::array();
}

// Replaces the whole stored array, so callers pass every receipt they read along with their
// change; a partial array would drop the others.
void WriteReceipts(FunctionContext& context, const Json& receipts) {
    context.store.SetData(context.playFabId, DataKind::Internal, std::string(kReceiptsKey),
                          engine::DumpJson(receipts), "Private", context.now);
}

// Grants one item and turns a refusal into an exception. Callers grant several things in a row,
// and a later one can be refused when earlier ones are already in the inventory, so an ordinary
// return value would not be enough to stop the call there.
void Grant(PlayerInventoryStore& inventory, std::string_view catalog, const std::string& itemId) {
    // Thrown to undo the call: the content names an item its catalogue lacks.
    if (!inventory.GrantItem(catalog, itemId).ok())
        throw std::runtime_error("the item " + itemId + " of " + std::string(catalog) +
                                 " could not be granted");
}

FunctionOutcome Record(FunctionContext& context, const std::string& productId,
                       const std::string& transactionId) {
    // Stays null when there is no economy or no catalogue has the product, which is the refusal
    // below.
    const CatalogItem* item = nullptr;
    std::string_view catalog;
    // The first catalogue that has the product wins: an id present in both "Packages" and "Hot
    // Deals" is granted from "Packages", and its bundled items are looked up there too.
    for (std::string_view version : kRealMoneyCatalogs)
        if (context.economy && (item = context.economy->FindItem(version, productId))) {
            catalog = version;
            break;
        }
    if (!item)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kUnknownRealMoneyItem) + ": " + productId);
    // Checked before anything is granted, so a purchase reported twice under one transaction id is
    // granted once. Redeemed receipts are compared as well, which is why redeeming marks a receipt
    // instead of deleting it.
    Json receipts = ReadReceipts(context);
    for (const Json& receipt : receipts)
        if (receipt.value("transactionId", "") == transactionId)
            return FunctionOutcome::Fail(kInvalidArgument,
                                         "The transaction " + transactionId + " is recorded");

    PlayerInventoryStore inventory = context.inventory();
    Grant(inventory, catalog, productId);
    if (item->Bundle) {
        for (const std::string& bundled : item->Bundle->BundledItems)
            Grant(inventory, catalog, bundled);
        // Amounts of zero or less are passed over because AddCurrency refuses them, and a refusal
        // here throws. What still throws is a currency code the title lacks or a sum above the
        // largest balance.
        for (const auto& [code, amount] : item->Bundle->BundledVirtualCurrencies)
            if (amount > 0 && !inventory.AddCurrency(code, amount).ok())
                throw std::runtime_error("the bundled currency " + code + " could not be granted");
    }
    Json receipt{{"transactionId", transactionId},
                 {"productId", productId},
                 {"catalog", catalog},
                 {"at", SandboxStore::ToMilliseconds(context.now)},
                 {"redeemed", false}};
    // Journalled before the push, which moves the receipt away and leaves nothing to log.
    engine::Journal::Write("receipt", receipt);
    // Appending keeps the array oldest first, the order OpenReceipt relies on.
    receipts.push_back(std::move(receipt));
    WriteReceipts(context, receipts);
    return FunctionOutcome::Value(true);
}

struct GrantRequest {
    std::string itemId;
    std::string catalog;
};

// Reads the argument both hosted functions share. The catalogue it names must equal the one the
// calling function serves, so a "Skin" request sent to GrantExtraJsonItems ends as an error before
// any receipt is looked at.
engine::Result<GrantRequest> ReadRequest(FunctionContext& context, std::string_view catalog) {
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    const Json& json = *record;
    const auto itemId = json.find("itemId");
    const auto version = json.find("catalog");
    if (itemId == json.end() || !itemId->is_string() || version == json.end() || !version->is_string())
        return engine::Error{"expected {itemId, catalog, amount}"};
    if (version->get<std::string>() != catalog)
        return engine::Error{"expected the catalogue " + std::string(catalog)};
    return GrantRequest{itemId->get<std::string>(), version->get<std::string>()};
}

// The index of the oldest unredeemed receipt of productId; none without one.
std::optional<std::size_t> OpenReceipt(const Json& receipts, const std::string& productId) {
    // A receipt without a "redeemed" field counts as redeemed, so only an explicit false can be
    // spent. With receipts A (redeemed), B (open), A (open), A (open), asking for A gives index 2.
    for (std::size_t i = 0; i < receipts.size(); ++i)
        if (receipts[i].is_object() && receipts[i].value("productId", "") == productId &&
            !receipts[i].value("redeemed", true))
            return i;
    return std::nullopt;
}

// Converts the receipt's "at", stored by Record in milliseconds, back to a time for the offer
// check.
engine::UtcTime ReceiptTime(const Json& receipt) {
    const auto at = receipt.find("at");
    return SandboxStore::FromMilliseconds(
        at != receipt.end() && at->is_number_integer() ? at->get<std::int64_t>() : 0);
}

// The index must come from OpenReceipt on this same array, with no elements added or removed in
// between.
void Redeem(FunctionContext& context, Json& receipts, std::size_t index) {
    receipts[index]["redeemed"] = true;
    WriteReceipts(context, receipts);
}

// The stored "CurrentPackages" entries; an unreadable value counts as none.
Json StoredPackages(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kCurrentPackagesKey);
    if (!stored)
        return Json::array();
    auto parsed = engine::ParseJson(stored->Value);
    if (!parsed || !parsed->is_object() || !parsed->contains("Items") || !(*parsed)["Items"].is_array())
        return Json::array();
    return (*parsed)["Items"];
}

// Judges the offer at the moment passed in, which is the purchase time and not now: a package
// bought at 11:59 that expires at 12:00 can still be claimed at 12:05. An expiry equal to the
// moment is already over, and one that does not parse never counts. An expired entry does not end
// the search, as a later one of the same name may still be valid.
bool OnOffer(const Json& packages, const std::string& name, engine::UtcTime at) {
    for (const Json& entry : packages) {
        if (!entry.is_object() || entry.value("packageName", "") != name)
            continue;
        const auto end = engine::FromInvariantText(entry.value("expiryDate", ""));
        if (end && *end > at)
            return true;
    }
    return false;
}

FunctionOutcome GrantExtraJsonItems(FunctionContext& context) {
    const auto request = ReadRequest(context, kHotDealsCatalog);
    if (!request)
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kGrantExtraJsonItems) + ": " + request.error());
    // Every check down to the custom data runs before the inventory is touched, so those exits
    // leave the player's data as it was.
    const CatalogItem* package =
        context.economy ? context.economy->FindItem(kHotDealsCatalog, request->itemId) : nullptr;
    if (!package)
        return ResponseRefusal(kUnknownPackage);
    Json receipts = ReadReceipts(context);
    const auto receipt = OpenReceipt(receipts, request->itemId);
    if (!receipt)
        return ResponseRefusal(kNoReceipt);
    const Json packages = StoredPackages(context);
    if (!OnOffer(packages, request->itemId, ReceiptTime(receipts[*receipt])))
        return ResponseRefusal(kPackageNotOnOffer);

    const auto custom = engine::ParseJson(package->CustomData);
    if (!custom || !custom->is_object() || !custom->contains("items") || !(*custom)["items"].is_array())
        return FunctionOutcome::Fail(kInvalidData, "The package " + request->itemId + " lists no items");
    PlayerInventoryStore inventory = context.inventory();
    for (const Json& entry : (*custom)["items"]) {
        if (!entry.is_object() || !entry.contains("ItemId") || !entry["ItemId"].is_string())
            return FunctionOutcome::Fail(kInvalidData,
                                         "The package " + request->itemId + " lists a bad item");
        // Each listed item names its own catalogue, so a package can hand out items from outside
        // "Hot Deals".
        Grant(inventory, entry.value("CatalogVersion", ""), entry["ItemId"].get<std::string>());
    }
    // Reached only after every listed item went in, because a refused Grant throws past it; the
    // receipt stays open in that case.
    Redeem(context, receipts, *receipt);
    // Drops every entry with the package's name, expired ones included, and copies the rest
    // unchanged, even entries that are not records.
    Json left = Json::array();
    for (const Json& entry : packages)
        if (!entry.is_object() || entry.value("packageName", "") != request->itemId)
            left.push_back(entry);
    context.store.SetData(context.playFabId, DataKind::ReadOnly, std::string(kCurrentPackagesKey),
                          engine::DumpJson(Json{{"Items", left}}), "Private", context.now);
    return ResponseAnswer({});
}

FunctionOutcome BuyMythicSkin(FunctionContext& context) {
    const auto request = ReadRequest(context, "Skin");
    if (!request)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kBuyMythicSkin) + ": " + request.error());
    const CatalogItem* bundle =
        context.economy ? context.economy->FindItem("Skin", request->itemId) : nullptr;
    // The product must be a bundle whose custom data holds a "skinId"; the skin granted is that
    // id, while the receipt is looked up under the bundle's own id.
    if (!bundle || !bundle->Bundle)
        return ResponseRefusal(kUnknownRealMoneyItem);
    const auto custom = engine::ParseJson(bundle->CustomData);
    if (!custom || !custom->is_object() || !custom->contains("skinId") || !(*custom)["skinId"].is_string())
        return ResponseRefusal(kUnknownRealMoneyItem);
    const std::string skinId = (*custom)["skinId"].get<std::string>();
    Json receipts = ReadReceipts(context);
    const auto receipt = OpenReceipt(receipts, request->itemId);
    if (!receipt)
        return ResponseRefusal(kNoReceipt);
    if (!context.documents)
        return FunctionOutcome::Fail(kInvalidData, std::string(kBuyMythicSkin) + ": no document store");
    const auto stock = context.documents->Read(std::string(kSkinStockCollection), skinId);
    // Points into the document held by stock, so it is valid only while stock lives. The default
    // iterator used without a document is never compared, since the test for stock comes first.
    const auto remaining = stock ? stock->find("remainItems") : Json::const_iterator{};
    // With the floor at 5, a stock of 6 sells one piece and becomes 5, and the next buyer is
    // refused. A count that is not a whole number is treated as sold out.
    if (!stock || remaining == stock->end() || !remaining->is_number_integer() ||
        remaining->get<std::int64_t>() <= kSkinStockFloor)
        return ResponseRefusal(kSkinSoldOut);

    PlayerInventoryStore inventory = context.inventory();
    Grant(inventory, "Skin", skinId);
    // The skin is already granted here, so a failed stock write throws rather than answering, and
    // the receipt is not marked redeemed.
    if (!context.documents->Merge(std::string(kSkinStockCollection), skinId,
                                  Json{{"remainItems", remaining->get<std::int64_t>() - 1}}))
        throw std::runtime_error("the stock of " + skinId + " could not be lowered");
    Redeem(context, receipts, *receipt);
    return ResponseAnswer({});
}

} // namespace

std::optional<std::string> RecordRealMoneyPurchase(SandboxBackend& backend, const std::string& playerId,
                                                   const std::string& productId,
                                                   const std::string& transactionId) {
    // Both ids are checked before RunAs, so no function runs for a purchase that could not be tied
    // to a player or told apart from another.
    if (playerId.empty())
        return std::string("No player is signed in");
    if (transactionId.empty())
        return std::string("The purchase has no transaction id");
    const FunctionOutcome outcome = backend.RunAs(
        playerId, [&](FunctionContext& context) { return Record(context, productId, transactionId); });
    // Falls back to the error's code when it has no message, so the caller still gets a text to
    // show for the refusal.
    if (outcome.error())
        return outcome.error()->Message.empty() ? outcome.error()->Error : outcome.error()->Message;
    return std::nullopt;
}

std::function<std::optional<std::string>(const platform::iap::Product& product)>
ReceiptSink(SandboxBackend& backend, const LocalBackend& session) {
    // The player id is read from the session at each purchase, not when the sink is made, so a
    // later sign-in is followed; with nobody signed in, an empty id is refused above.
    return [&backend, &session](const platform::iap::Product& product) {
        return RecordRealMoneyPurchase(backend, session.playFabId(), product.id, product.transactionId);
    };
}

// Makes both functions callable by name; Record is not registered and is reached only through
// RecordRealMoneyPurchase.
void RegisterPurchaseFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kGrantExtraJsonItems), &GrantExtraJsonItems);
    backend.RegisterFunction(std::string(kBuyMythicSkin), &BuyMythicSkin);
}

} // namespace sandbox
