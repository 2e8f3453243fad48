#include "sandbox/backend/ShardChestFunctions.h"

#include "engine/Json.h"
#include "protocol/PurchaseItemRequest.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using platform::backend::CatalogItem;

constexpr const char* kInvalidArgument = "InvalidArgument";
// Where a chest's drops are looked for when its own catalogue lacks them.
constexpr std::string_view kDropCatalogs[] = {"Weapons", "Rings", "Necklaces", "Accessories"};

// The stock list of title data; an absent or unreadable one counts as no limits.
engine::Json StockList(FunctionContext& context) {
    const auto data = context.store.GetTitleData({std::string(kShardStockKey)});
    if (data.empty())
        return engine::Json::object();
    auto json = engine::ParseJson(data.front().second);
    if (!json || !json->is_object() || !json->contains("Items") || !(*json)["Items"].is_array())
        return engine::Json::object();
    return std::move(*json);
}

// The stock entry of an item; null when the item is unlimited.
engine::Json* StockOf(engine::Json& stock, const std::string& itemId) {
    if (!stock.contains("Items"))
        return nullptr;
    for (engine::Json& entry : stock["Items"])
        if (entry.is_object() && entry.value("itemID", "") == itemId)
            return &entry;
    return nullptr;
}

std::int64_t Remaining(const engine::Json& entry) {
    const auto found = entry.find("remainItems");
    return found != entry.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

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
    if (!chest || !chest->Bundle || chest->Bundle->BundledItems.empty() ||
        chest->VirtualCurrencyPrices.empty())
        return ResponseRefusal(kUnknownShardChest);
    const auto& [code, price] = chest->VirtualCurrencyPrices.back();
    if (request->VirtualCurrency != code || request->Price < 0 ||
        static_cast<std::uint32_t>(request->Price) != price)
        return ResponseRefusal(kShardChestPriceChanged);

    engine::Json stock = StockList(context);
    std::vector<std::string> inStock;
    for (const std::string& drop : chest->Bundle->BundledItems) {
        const engine::Json* entry = StockOf(stock, drop);
        if ((!entry || Remaining(*entry) > 0) && DropCatalog(context, request->CatalogVersion, drop))
            inStock.push_back(drop);
    }
    if (inStock.empty())
        return ResponseRefusal(kShardChestEmpty);

    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    const auto balance = balances.find(code);
    if (balance == balances.end() || std::int64_t(balance->second) < std::int64_t(price))
        return ResponseRefusal(kNotEnoughShards);
    if (price > 0 && !inventory.SubtractCurrency(code, static_cast<std::int32_t>(price)).ok())
        throw std::runtime_error("the balance of " + code + " changed while the chest opened");

    const auto since = context.now.time_since_epoch();
    const auto pick = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    const std::string granted = inStock[static_cast<std::size_t>(pick % std::int64_t(inStock.size()))];
    if (!inventory.GrantItem(*DropCatalog(context, request->CatalogVersion, granted), granted).ok())
        throw std::runtime_error("the drop " + granted + " could not be granted"); // undoes the price
    if (engine::Json* entry = StockOf(stock, granted)) {
        (*entry)["remainItems"] = Remaining(*entry) - 1;
        context.store.SetTitleData(kShardStockKey, engine::DumpJson(stock));
    }
    protocol::ResponseBody body;
    body.result = granted;
    return ResponseAnswer(body);
}

} // namespace

void RegisterShardChestFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kOpenShardChest), &OpenShardChest);
}

} // namespace sandbox
