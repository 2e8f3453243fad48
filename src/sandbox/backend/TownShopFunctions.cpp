/*
 * Sells items from three price sources through one purchase path. Buy reads the request, takes an
 * offer from the source its kind selects, checks catalog and stock, works out the total, charges
 * it, grants the copies and, for limited items, lowers the stock. The checks come before the
 * charge and the charge before the grants, so a refusal leaves the player's inventory as it was.
 * Ordinary refusals are answered through ResponseRefusal; a malformed request or a failed grant is
 * a function failure.
 */
#include "sandbox/backend/TownShopFunctions.h"

#include "engine/Json.h"
#include "protocol/PlayerRecords.h"
#include "protocol/TownShopPrices.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <optional>
#include <string>

namespace sandbox {

namespace {

using engine::Json;
namespace prices = protocol::shopprices;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kEnjinTownShopKey = "EnjinTownShop";
constexpr const char* kBossTownShopKey = "BossTownShopDebug";

struct Request {
    std::string itemId;
    std::string catalog;
    std::int32_t amount = 0;
};

// None when the argument is no record, a text is missing or of another type, or the amount is not
// an integer. Buy turns that into an argument failure.
std::optional<Request> ReadRequest(const FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return std::nullopt;
    const Json& json = *record;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    const auto amount = json.find("amount");
    const auto itemId = text("itemId");
    const auto catalog = text("catalog");
    if (!itemId || !catalog || amount == json.end() || !amount->is_number_integer())
        return std::nullopt;
    // Read in 64 bits and then clamped, so the cast cannot wrap into a valid count: 5000000000
    // becomes 1000 and -7 becomes -1.
    const std::int64_t count = amount->get<std::int64_t>();
    // Far outside the range is refused below like any other count outside 1 to 10.
    return Request{*itemId, *catalog,
                   count < 0 ? -1 : static_cast<std::int32_t>(std::min<std::int64_t>(count, 1000))};
}

// What one copy costs, before the limit data of a drop document.
struct Offer {
    std::string code;
    std::int32_t unitPrice = 0;
};

// None covers three cases alike: no document database, no document for the item, or one that is
// not an object. The item then sells at its plain offer price and without a stock limit.
std::optional<Json> DropDocument(FunctionContext& context, const std::string& itemId) {
    if (!context.documents)
        return std::nullopt;
    auto document = context.documents->Read(std::string(kDropRateCollection), itemId);
    if (!document || !document->is_object())
        return std::nullopt;
    return document;
}

// A missing field, another type and a value outside 32 bits all give none, so each caller decides
// whether that means 0 or no offer.
std::optional<std::int32_t> IntField(const Json& document, const char* key) {
    const auto found = document.find(key);
    if (found == document.end() || !found->is_number_integer())
        return std::nullopt;
    const std::int64_t value = found->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A player without a VIP record, or with one that does not read, pays without a discount; neither
// stops the purchase.
float VipDiscount(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, "Vip");
    if (!stored)
        return 0;
    auto vip = engine::ReadRecord<protocol::VIP>(stored->Value);
    return vip ? vip->nftDiscount : 0.0f;
}

// The unit price the client shows: the limited-item rule wherever the item has a drop document.
std::int32_t UnitPrice(FunctionContext& context, const Offer& offer, const std::optional<Json>& drop) {
    // Without a drop document the VIP discount does not apply either. The kind of shop plays no
    // part here: a store or boss item with such a document is priced by the same rule.
    if (!drop)
        return offer.unitPrice;
    // A missing halving step counts as 0.
    return prices::LimitedItemPrice(offer.unitPrice, IntField(*drop, "currentHalving").value_or(0),
                                    VipDiscount(context));
}

std::optional<Offer> StoreOffer(FunctionContext& context, const Request& request) {
    if (!context.economy)
        return std::nullopt;
    // The store is looked up within the catalog the request names, so an item of another catalog's
    // store is not found.
    const auto* store = context.economy->FindStore(request.catalog, kTownShopStore);
    if (!store)
        return std::nullopt;
    // An entry for the item without a usable price is passed over, and a later entry for the same
    // item can still supply one.
    for (const auto& item : *store)
        if (item.ItemId == request.itemId)
            if (auto price = prices::StoreItemPrice(item.VirtualCurrencyPrices))
                return Offer{price->first, price->second};
    return std::nullopt;
}

std::optional<Offer> LimitedOffer(FunctionContext& context, const Request& request) {
    const auto data = context.store.GetTitleData({kEnjinTownShopKey});
    const std::string* text = platform::backend::FindValue(data, kEnjinTownShopKey);
    if (!text)
        return std::nullopt;
    auto parsed = engine::ParseJson(*text);
    // The member's presence is tested before it is read, and anything but an array means nothing
    // is on sale.
    if (!parsed || !parsed->is_object() || !parsed->contains("Items") || !(*parsed)["Items"].is_array())
        return std::nullopt;
    for (const Json& entry : (*parsed)["Items"]) {
        // Comparing JSON values copes with odd entries: a missing id is null and a number is no
        // text, so neither equals the requested id.
        if (!entry.is_object() || entry.value("itemId", Json()) != Json(request.itemId))
            continue;
        const auto price = IntField(entry, "itemPrice");
        const auto code = entry.find("currencyCode");
        // The first entry with the id decides. If its price or currency does not read, the item is
        // not on sale, and later entries are not tried.
        if (!price || code == entry.end() || !code->is_string())
            return std::nullopt;
        return Offer{code->get<std::string>(), *price};
    }
    return std::nullopt;
}

std::optional<Offer> BossOffer(FunctionContext& context, const Request& request) {
    const auto data = context.store.GetTitleData({kBossTownShopKey});
    const std::string* text = platform::backend::FindValue(data, kBossTownShopKey);
    if (!text)
        return std::nullopt;
    // The view points into the title data held above, which has to stay alive while the list is
    // walked.
    std::string_view list = *text;
    // The list reads as id:price pairs split by commas. For B in "A:p1,B:p2", the first entry
    // "A:p1" does not match, five characters are dropped, and "B:p2" is the last entry, as no
    // comma follows.
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view entry = list.substr(0, comma);
        const auto colon = entry.find(':');
        // Only the first colon splits the entry, and the id must match exactly, spaces included.
        // An entry whose price does not split is passed over.
        if (colon != std::string_view::npos && entry.substr(0, colon) == request.itemId)
            if (auto split = prices::SplitBossPrice(entry.substr(colon + 1)))
                return Offer{split->first, split->second};
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return std::nullopt;
}

// The token entry that alone holds total, as the client's funds check finds it.
std::optional<PlayerInventoryStore::ItemInstance>
TokenEntry(PlayerInventoryStore& inventory, const prices::CurrencyPayment& payment, std::int32_t total) {
    // Entries are not added up: stacks of 3 and 4 cannot pay 5. An entry without a use count
    // stands for one token.
    for (auto& item : inventory.Items()) {
        const std::string& id = payment.byInstanceId ? item.ItemInstanceId : item.ItemId;
        if (id == payment.id && item.RemainingUses.value_or(1) >= total)
            return item;
    }
    return std::nullopt;
}

// Takes total in code; false (nothing taken) when the funds are short.
bool Charge(FunctionContext& context, PlayerInventoryStore& inventory, const std::string& code,
            std::int32_t total) {
    // The out-of-range mark is no real price, so it is turned away before it can be compared with
    // any funds.
    if (total == prices::kPriceOutOfRange)
        return false;
    const prices::CurrencyPayment payment = prices::PaymentOf(code);
    switch (payment.kind) {
    case prices::CurrencyPayment::Kind::Balance: {
        const auto balances = inventory.Balances();
        const auto found = balances.find(code);
        // A currency the player has never held is missing from the balances and counts as 0.
        const std::int64_t balance = found == balances.end() ? 0 : found->second;
        if (!prices::Affordable(balance, total))
            return false;
        // A price of 0 succeeds without a subtraction being sent.
        return total == 0 || inventory.SubtractCurrency(code, total).ok();
    }
    case prices::CurrencyPayment::Kind::Token: {
        // Looked up even when the total is 0, so a free item priced in a token still requires the
        // player to hold that token.
        const auto entry = TokenEntry(inventory, payment, total);
        if (!entry)
            return false;
        if (total == 0)
            return true;
        // A counted entry loses only the uses the total asks for; an uncounted one has none to
        // consume and is revoked whole.
        if (entry->RemainingUses)
            return inventory.ConsumeItem(entry->ItemInstanceId, total).ok();
        // A token without uses counts as one: a total of 1 takes it.
        return inventory.RevokeItem(entry->ItemInstanceId).ok();
    }
    // A currency that cannot pay falls through to false, which Buy reports as too little funds.
    case prices::CurrencyPayment::Kind::Never:
        break;
    }
    (void)context;
    return false;
}

enum class Kind { Store, Limited, Boss };

// The kind picks the price source and decides whether stock is counted; the function name serves
// only the error messages.
FunctionOutcome Buy(FunctionContext& context, Kind kind, std::string_view function) {
    const auto request = ReadRequest(context);
    if (!request)
        return FunctionOutcome::Fail(
            kInvalidArgument, std::string(function) + ": expected a BuyRequest {itemId, catalog, amount}");
    if (request->amount < prices::kMinQuantity || request->amount > prices::kMaxQuantity)
        return ResponseRefusal(kBadQuantity);
    const std::optional<Offer> offer = kind == Kind::Store     ? StoreOffer(context, *request)
                                       : kind == Kind::Limited ? LimitedOffer(context, *request)
                                                               : BossOffer(context, *request);
    // The item must also exist in the requested catalog. Checking this before the charge keeps a
    // listed but undefined item from being paid for.
    if (!offer || !context.economy || !context.economy->FindItem(request->catalog, request->itemId))
        return ResponseRefusal(kNotOnSale);

    const std::optional<Json> drop = DropDocument(context, request->itemId);
    std::int32_t remain = 0;
    // Stock binds limited sales alone. A document without a readable remainItems counts as sold
    // out, whereas a limited item with no document has no limit at all.
    if (kind == Kind::Limited && drop) {
        remain = IntField(*drop, "remainItems").value_or(0);
        if (remain < request->amount)
            return ResponseRefusal(kNotEnoughLeft);
    }
    // All copies are charged at the unit price that holds before this purchase, even if the
    // purchase itself brings on the next halving step.
    const std::int32_t total = prices::Total(UnitPrice(context, *offer, drop), request->amount);
    PlayerInventoryStore inventory = context.inventory();
    // Charged once for all copies, before the first grant, so short funds never leave the player
    // with part of the order.
    if (!Charge(context, inventory, offer->code, total))
        return ResponseRefusal(kNotEnoughFunds);
    // Each copy is granted by its own call, and the first failure ends the purchase.
    for (std::int32_t i = 0; i < request->amount; ++i)
        if (auto granted = inventory.GrantItem(request->catalog, request->itemId); !granted)
            return FunctionOutcome::Fail("InternalServerError", std::string(function) + ": cannot grant " +
                                                                    request->itemId + " (" +
                                                                    granted.error().message + ")");

    if (kind == Kind::Limited && drop) {
        // Cannot go below 0, since the stock check above refused any amount larger than what
        // remains.
        const std::int32_t left = remain - request->amount;
        const std::int32_t halving = IntField(*drop, "currentHalving").value_or(0);
        // Held in 64 bits so that the shift below, at most 62, stays within the type's width. With
        // 1000 items in total, step 0 ends once 500 are left and step 1 once 250 are left. Buying
        // 5 of 505 leaves 500, so the step becomes 1. One purchase raises it by one at most.
        const std::int64_t totalItems = IntField(*drop, "totalItems").value_or(0);
        Json fields{{"remainItems", left}};
        // The next halving step comes once what is left falls to the next power of two's share.
        if (halving >= 0 && halving < 62 && left <= (totalItems >> (halving + 1)))
            fields["currentHalving"] = halving + 1;
        // Only the changed fields are handed over, and the halving step is among them only when it
        // moved.
        context.documents->Merge(std::string(kDropRateCollection), request->itemId, fields);
    }
    return ResponseAnswer(protocol::ResponseBody{});
}

} // namespace

// Each name is bound to its kind here, so the three functions differ in their price source and
// stock rule but share all other steps.
void RegisterTownShopFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kBuyItemFromShop), [](FunctionContext& context) {
        return Buy(context, Kind::Store, kBuyItemFromShop);
    });
    backend.RegisterFunction(std::string(kBuyEnjinItemFromShop), [](FunctionContext& context) {
        return Buy(context, Kind::Limited, kBuyEnjinItemFromShop);
    });
    backend.RegisterFunction(std::string(kBuyBossItemFromShop), [](FunctionContext& context) {
        return Buy(context, Kind::Boss, kBuyBossItemFromShop);
    });
}

} // namespace sandbox
