/*
 * Opens a shard chest in one call that checks first and writes last. OpenShardChest matches the
 * request against the catalogue, gathers the drops that StockOf and DropCatalog both let through,
 * and then compares the player's balance with the price. The writes follow: the price is taken,
 * one drop is granted and a limited drop's stock goes down by one. Refusals are returned before
 * the first write, while a failure between writes is thrown, so that the call's earlier changes
 * are undone.
 */
#include "sandbox/backend/ShardChestFunctions.h"

#include "engine/Json.h"
#include "protocol/PurchaseItemRequest.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using platform::backend::CatalogItem;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";
// Where a chest's drops are looked for when its own catalogue lacks them.
constexpr std::string_view kDropCatalogs[] = {"Weapons", "Rings", "Necklaces", "Accessories"};

// A drop's stock: its "ItemsDropRate" document's remainItems. No document: unlimited.
struct Stock {
    bool limited = false;
    std::int64_t remaining = 0;
};

// A missing document means unlimited stock, but a document whose remainItems is absent or not an
// integer is an error, so broken content is not mistaken for an endless supply.
engine::Result<Stock> StockOf(FunctionContext& context, const std::string& itemId) {
    const auto document = context.documents->Read(std::string(kShardStockCollection), itemId);
    if (!document)
        return Stock{};
    const auto remaining = document->find("remainItems");
    if (remaining == document->end() || !remaining->is_number_integer())
        return engine::Error{"the stock document of " + itemId + " has no whole \"remainItems\""};
    return Stock{true, remaining->get<std::int64_t>()};
}

// The chest's own catalogue wins over the shared ones, which are tried in array order, so an id
// present in several catalogues resolves to the same one on each call.
std::optional<std::string> DropCatalog(const FunctionContext& context, const std::string& chestCatalog,
                                       const std::string& itemId) {
    if (context.economy->FindItem(chestCatalog, itemId))
        return chestCatalog;
    for (std::string_view catalog : kDropCatalogs)
        if (context.economy->FindItem(catalog, itemId))
            return std::string(catalog);
    return std::nullopt;
}

FunctionOutcome OpenShardChest(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kOpenShardChest) + ": " + record.error());
    auto request = engine::ReadRecord<protocol::PurchaseItemRequest>(*record);
    if (!request)
        return FunctionOutcome::Fail(kInvalidArgument, std::string(kOpenShardChest) + ": " + request.error());
    const CatalogItem* chest =
        context.economy ? context.economy->FindItem(request->CatalogVersion, request->ItemId) : nullptr;
    // An empty bundle or price list is turned away here because the code below takes back() of the
    // prices and needs at least one possible drop.
    if (!chest || !chest->Bundle || chest->Bundle->BundledItems.empty() ||
        chest->VirtualCurrencyPrices.empty())
        return ResponseRefusal(kUnknownShardChest);
    const auto& [code, price] = chest->VirtualCurrencyPrices.back();
    // The negative check must come before the cast: as an unsigned number, a Price of -1 would
    // become 4294967295 and could be compared as if it were a real price.
    if (request->VirtualCurrency != code || request->Price < 0 ||
        static_cast<std::uint32_t>(request->Price) != price)
        return ResponseRefusal(kShardChestPriceChanged);

    if (!context.documents)
        return FunctionOutcome::Fail(kInvalidData, std::string(kOpenShardChest) + ": no document store");
    std::vector<std::pair<std::string, Stock>> inStock;
    for (const std::string& drop : chest->Bundle->BundledItems) {
        const auto stock = StockOf(context, drop);
        if (!stock)
            return FunctionOutcome::Fail(kInvalidData, std::string(kOpenShardChest) + ": " + stock.error());
        // A drop needs both stock and a catalogue that knows it. An id listed twice in
        // BundledItems enters twice and is therefore picked twice as often.
        if ((!stock->limited || stock->remaining > 0) && DropCatalog(context, request->CatalogVersion, drop))
            inStock.emplace_back(drop, *stock);
    }
    if (inStock.empty())
        return ResponseRefusal(kShardChestEmpty);

    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    const auto balance = balances.find(code);
    // A currency missing from the balances is refused even when the price is 0. Both sides are
    // widened to 64 bits so that signedness cannot distort the comparison.
    if (balance == balances.end() || std::int64_t(balance->second) < std::int64_t(price))
        return ResponseRefusal(kNotEnoughShards);
    if (price > 0 && !inventory.SubtractCurrency(code, static_cast<std::int32_t>(price)).ok())
        throw std::runtime_error("the balance of " + code + " changed while the chest opened");

    const auto since = context.now.time_since_epoch();
    const auto pick = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // The clock's milliseconds choose the index: with 3 drops in stock and a count ending up at
    // 1000, 1000 % 3 = 1 picks the second. The list is known not to be empty here.
    const auto& [granted, stock] = inStock[static_cast<std::size_t>(pick % std::int64_t(inStock.size()))];
    // Dereferencing the catalogue is sound because inStock holds just the drops for which
    // DropCatalog found one.
    if (!inventory.GrantItem(*DropCatalog(context, request->CatalogVersion, granted), granted).ok())
        throw std::runtime_error("the drop " + granted + " could not be granted"); // undoes the price
    // The new value comes from the stock read earlier in this call: 5 becomes 4. A limited drop
    // got here with at least 1 remaining, so the result is not negative.
    if (stock.limited && !context.documents->Merge(std::string(kShardStockCollection), granted,
                                                   engine::Json{{"remainItems", stock.remaining - 1}}))
        throw std::runtime_error("the stock of " + granted + " could not be lowered");
    protocol::ResponseBody body;
    body.result = granted;
    return ResponseAnswer(body);
}

} // namespace

void RegisterShardChestFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kOpenShardChest), &OpenShardChest);
}

} // namespace sandbox
