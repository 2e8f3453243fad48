/*
 * Applies the rules for one player's items and currency balances on top of SandboxStore, with
 * definitions from EconomyContent. Item calls go through Items or FindItem, which delete expired
 * instances as they meet them, so even a read can change the store. Currency calls go through
 * GrownBalance, which brings a stored balance up to the present before it is shown or changed. The
 * object works with the one time it was built with, so all its answers agree on what has expired
 * and how far a balance has recharged.
 */
#include "sandbox/backend/PlayerInventoryStore.h"

#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/PasswordHash.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace sandbox {

using platform::backend::CatalogItem;
using platform::backend::ConsumeItemResult;
using platform::backend::GetUserInventoryResult;
using platform::backend::VirtualCurrencyRechargeTime;

namespace {

BackendError NotOwned(std::string_view instanceId) {
    return Refusal(ErrorName::ItemNotOwned,
                   "The player does not own the item instance " + std::string(instanceId));
}

BackendError NotPositive(const char* field) {
    return Refusal(ErrorName::InvalidParams, "Invalid input parameters",
                   {{field, {std::string(field) + " must be greater than zero."}}});
}

// An empty value deletes its key, other values replace or add. Changes {a: "", b: "2"} on {a: "1"}
// leave {b: "2"}. When a key comes twice in changes, the later entry wins.
void MergeCustomData(PlayerInventoryStore::CustomData& target,
                     const PlayerInventoryStore::CustomData& changes) {
    for (const auto& [key, value] : changes) {
        const auto found = std::find_if(target.begin(), target.end(),
                                        [&key = key](const auto& entry) { return entry.first == key; });
        if (value.empty()) {
            if (found != target.end())
                target.erase(found);
        } else if (found != target.end()) {
            found->second = value;
        } else {
            target.emplace_back(key, value);
        }
    }
}

// Cuts to the nearest 32-bit limit, where a plain cast could turn a large balance into a negative
// one.
std::int32_t Clamped(std::int64_t amount) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        amount, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The round trip through milliseconds drops any finer part of the time, so times stamped here
// compare equal to ones that went through the same conversion.
PlayerInventoryStore::PlayerInventoryStore(SandboxStore& store, const EconomyContent& economy,
                                           std::string playFabId, engine::UtcTime now)
    : store_(store), economy_(economy), playFabId_(std::move(playFabId)),
      now_(SandboxStore::FromMilliseconds(SandboxStore::ToMilliseconds(now))) {}

// No expiration means the item lasts. One that expires exactly now is already gone.
bool PlayerInventoryStore::Live(const ItemInstance& item) const {
    return !item.Expiration || *item.Expiration > now_;
}

std::vector<PlayerInventoryStore::ItemInstance> PlayerInventoryStore::Items() {
    std::vector<ItemInstance> items = store_.GetItems(playFabId_);
    // The predicate also deletes the expired item from the store, so the returned list and the
    // stored one stay in step.
    std::erase_if(items, [&](const ItemInstance& item) {
        if (Live(item))
            return false;
        store_.RemoveItem(playFabId_, item.ItemInstanceId);
        return true;
    });
    return items;
}

std::optional<PlayerInventoryStore::ItemInstance>
PlayerInventoryStore::FindItem(std::string_view instanceId) {
    auto item = store_.FindItem(playFabId_, instanceId);
    if (item && !Live(*item)) {
        store_.RemoveItem(playFabId_, instanceId);
        return std::nullopt;
    }
    return item;
}

// Either extends an instance the player holds or adds a new one. Extending needs a stackable entry
// with uses or a period to add; otherwise each grant makes its own instance.
Reply<PlayerInventoryStore::ItemInstance> PlayerInventoryStore::GrantItem(std::string_view catalogVersion,
                                                                          std::string_view itemId,
                                                                          const CustomData& customData) {
    const CatalogItem* entry = economy_.FindItem(catalogVersion, itemId);
    if (!entry)
        return Refusal(ErrorName::ItemNotFound, "The catalogue \"" + std::string(catalogVersion) +
                                                    "\" has no item \"" + std::string(itemId) + "\"");
    const std::optional<std::int32_t> uses = entry->Consumable ? entry->Consumable->UsageCount : std::nullopt;
    const std::optional<std::int32_t> period =
        entry->Consumable ? entry->Consumable->UsagePeriod : std::nullopt;
    // Reads period without a test, so it may be called only where period has a value.
    const auto periodLength = [&] { return std::chrono::seconds(*period); };

    if (entry->IsStackable && (uses || period)) {
        // Items has dropped expired instances by now, so a grant does not revive one but makes a
        // new instance. The first instance of the same item and catalogue version takes the grant.
        for (ItemInstance& owned : Items()) {
            if (owned.ItemId != entry->ItemId || owned.CatalogVersion != entry->CatalogVersion)
                continue;
            if (uses) {
                // Added in 64 bits so that the limit can be tested before narrowing: 3 uses left
                // and 5 granted give 8. The refusal comes before UpdateItem, so the stored
                // instance keeps its old count.
                const std::int64_t total = std::int64_t(owned.RemainingUses.value_or(0)) + *uses;
                if (total > std::numeric_limits<std::int32_t>::max())
                    return Refusal(ErrorName::InvalidParams, "The item cannot hold that many uses");
                owned.RemainingUses = static_cast<std::int32_t>(total);
            }
            // The new period is added to the time left: one hour remaining plus a period of 3600
            // seconds ends two hours from now. An instance without an expiration counts from now.
            if (period)
                owned.Expiration = std::max(now_, owned.Expiration.value_or(now_)) + periodLength();
            MergeCustomData(owned.CustomData, customData);
            store_.UpdateItem(playFabId_, owned);
            return owned;
        }
    }

    ItemInstance item;
    item.ItemId = entry->ItemId;
    // Eight random bytes give an identifier of 16 hexadecimal digits.
    item.ItemInstanceId = PasswordHash::RandomHex(8);
    item.ItemClass = entry->ItemClass;
    item.CatalogVersion = entry->CatalogVersion;
    item.DisplayName = entry->DisplayName;
    item.RemainingUses = uses;
    item.PurchaseDate = now_;
    if (period)
        item.Expiration = now_ + periodLength();
    MergeCustomData(item.CustomData, customData);
    store_.AddItem(playFabId_, item);
    return item;
}

Reply<Done> PlayerInventoryStore::RevokeItem(std::string_view instanceId) {
    // An expired instance is removed by FindItem itself and reported as not owned.
    if (!FindItem(instanceId))
        return NotOwned(instanceId);
    store_.RemoveItem(playFabId_, instanceId);
    return Done{};
}

Reply<PlayerInventoryStore::ItemInstance> PlayerInventoryStore::SetCustomData(std::string_view instanceId,
                                                                              const CustomData& data) {
    auto item = FindItem(instanceId);
    if (!item)
        return NotOwned(instanceId);
    // All keys are checked before the merge, so one empty key leaves the item's data as it was.
    for (const auto& [key, value] : data)
        if (key.empty())
            return Refusal(ErrorName::InvalidParams, "Invalid input parameters",
                           {{"Data", {"A key must not be empty."}}});
    MergeCustomData(item->CustomData, data);
    store_.UpdateItem(playFabId_, *item);
    return *item;
}

Reply<ConsumeItemResult> PlayerInventoryStore::ConsumeItem(std::string_view instanceId, std::int32_t count) {
    if (count <= 0)
        return NotPositive("ConsumeCount");
    auto item = FindItem(instanceId);
    if (!item)
        return NotOwned(instanceId);
    // An item without a use count cannot be consumed. With 3 uses left, asking for 4 is refused
    // and takes none.
    if (!item->RemainingUses || *item->RemainingUses < count)
        return Refusal(ErrorName::NoRemainingUses, "The item instance " + std::string(instanceId) +
                                                       " has fewer uses left than asked for");
    item->RemainingUses = *item->RemainingUses - count;
    // The last use removes the instance, yet the answer still names it with 0 uses left.
    if (*item->RemainingUses == 0)
        store_.RemoveItem(playFabId_, instanceId);
    else
        store_.UpdateItem(playFabId_, *item);
    return ConsumeItemResult{item->ItemInstanceId, *item->RemainingUses};
}

// The first look at a currency stores its initial amount, which gives recharging a starting point.
// The growth itself is only computed here; ChangeBalance is what stores it.
StoredBalance PlayerInventoryStore::GrownBalance(const CurrencyDefinition& currency) {
    auto stored = store_.GetBalance(playFabId_, currency.code);
    if (!stored) {
        const StoredBalance initial =
            CurrencyRecharge::Changed(currency, StoredBalance{}, currency.initial, now_);
        store_.SetBalance(playFabId_, currency.code, initial);
        stored = initial;
    }
    return CurrencyRecharge::Grown(currency, *stored, now_);
}

Reply<std::int32_t> PlayerInventoryStore::ChangeBalance(std::string_view code, std::int64_t delta) {
    const CurrencyDefinition* currency = economy_.FindCurrency(code);
    if (!currency)
        return Refusal(ErrorName::InvalidVirtualCurrency,
                       "The title has no virtual currency \"" + std::string(code) + "\"");
    const StoredBalance grown = GrownBalance(*currency);
    // Works from the grown balance, so recharged amounts can be spent. A balance of 30 and a delta
    // of -50 give -20 and are refused, with the text naming 30 and 50.
    const std::int64_t amount = grown.amount + delta;
    if (amount < 0)
        return Refusal(ErrorName::InsufficientFunds, "The balance of " + currency->code + " is " +
                                                         std::to_string(grown.amount) + ", less than " +
                                                         std::to_string(-delta));
    if (amount > kMaxBalance)
        return Refusal(ErrorName::InvalidParams,
                       "The balance of " + currency->code + " cannot grow that far");
    // Stores the new amount together with the growth so far, through Changed, which also gets the
    // present time.
    store_.SetBalance(playFabId_, currency->code, CurrencyRecharge::Changed(*currency, grown, amount, now_));
    return static_cast<std::int32_t>(amount);
}

Reply<std::int32_t> PlayerInventoryStore::AddCurrency(std::string_view code, std::int32_t amount) {
    if (amount <= 0)
        return NotPositive("Amount");
    return ChangeBalance(code, amount);
}

// The amount must be positive here and is negated for ChangeBalance; a negative one would
// otherwise add money.
Reply<std::int32_t> PlayerInventoryStore::SubtractCurrency(std::string_view code, std::int32_t amount) {
    if (amount <= 0)
        return NotPositive("Amount");
    return ChangeBalance(code, -std::int64_t(amount));
}

std::map<std::string, std::int32_t> PlayerInventoryStore::Balances() {
    std::map<std::string, std::int32_t> balances;
    for (const CurrencyDefinition& currency : economy_.currencies())
        balances[currency.code] = Clamped(GrownBalance(currency).amount);
    return balances;
}

std::map<std::string, VirtualCurrencyRechargeTime> PlayerInventoryStore::RechargeTimes() {
    std::map<std::string, VirtualCurrencyRechargeTime> times;
    // Currencies that do not recharge have no entry, so a caller must expect a code found in
    // Balances to be missing here.
    for (const CurrencyDefinition& currency : economy_.currencies())
        if (currency.Recharges())
            times[currency.code] = CurrencyRecharge::RechargeTime(currency, GrownBalance(currency), now_);
    return times;
}

GetUserInventoryResult PlayerInventoryStore::Inventory() {
    GetUserInventoryResult result;
    result.Inventory = Items();
    result.VirtualCurrency = Balances();
    result.VirtualCurrencyRechargeTimes = RechargeTimes();
    return result;
}

} // namespace sandbox
