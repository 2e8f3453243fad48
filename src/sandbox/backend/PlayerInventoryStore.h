#pragma once

#include "engine/Clock.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/SandboxTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

class EconomyContent;
class SandboxStore;
struct CurrencyDefinition;
struct StoredBalance;

// One player's items and virtual currencies with the rules a real service applies to them: grants from
// the catalogue, consumption, expiry, custom data, balances that never go below zero and regenerating
// currencies. SandboxBackend's inventory operations and the cloud functions (through
// FunctionContext::inventory()) both work through it.
//
// An expired instance is no longer owned: reads leave it out and remove it from the store. A balance the
// player never had starts at the currency's "initial" amount the first time it is read. Refusals are the
// replies of ErrorTable.h; a refused call writes nothing.
//
// Holds references to the store and the economy, which must outlive it; built per operation inside its
// transaction, on the main thread, and not kept beyond it.
class PlayerInventoryStore {
public:
    using ItemInstance = platform::backend::ItemInstance;
    using CustomData = std::vector<std::pair<std::string, std::string>>;

    PlayerInventoryStore(SandboxStore& store, const EconomyContent& economy, std::string playFabId,
                         engine::UtcTime now);

    // The live instances in grant order.
    std::vector<ItemInstance> Items();
    std::optional<ItemInstance> FindItem(std::string_view instanceId);

    // Grants one item of a catalogue (ItemNotFound when it has no such item). A stackable consumable
    // joins the player's live instance of that item: its uses add up and its usage period extends the
    // expiration from the later of now and the old expiration. Anything else is a new instance with the
    // item's uses and, with a usage period, an expiration that far from now. customData is set on the
    // instance (a key already there takes the new value). Answers the granted or joined instance.
    Reply<ItemInstance> GrantItem(std::string_view catalogVersion, std::string_view itemId,
                                  const CustomData& customData = {});
    // ItemNotOwned for an instance the player does not have (or that expired).
    Reply<Done> RevokeItem(std::string_view instanceId);
    // Sets keys of the instance's custom data; a key keeps its place, a new one goes last and an empty
    // value removes the key. Answers the instance as it now is.
    Reply<ItemInstance> SetCustomData(std::string_view instanceId, const CustomData& data);
    // Uses count uses (InvalidParams unless count > 0; ItemNotOwned; NoRemainingUses for an item without
    // uses or with fewer left). The instance goes when none are left.
    Reply<platform::backend::ConsumeItemResult> ConsumeItem(std::string_view instanceId, std::int32_t count);

    // Change a balance by amount > 0 (InvalidParams otherwise; InvalidVirtualCurrency for a code the
    // title lacks; InsufficientFunds when a subtraction would go below zero; InvalidParams when an
    // addition would pass the largest balance). Answers the new balance.
    Reply<std::int32_t> AddCurrency(std::string_view code, std::int32_t amount);
    Reply<std::int32_t> SubtractCurrency(std::string_view code, std::int32_t amount);
    // Every currency of the title, grown by its recharge up to now.
    std::map<std::string, std::int32_t> Balances();
    // The recharge record of every regenerating currency.
    std::map<std::string, platform::backend::VirtualCurrencyRechargeTime> RechargeTimes();

    // Items, balances and recharge records together, as the inventory read answers.
    platform::backend::GetUserInventoryResult Inventory();

    // The largest balance the seam can carry.
    static constexpr std::int64_t kMaxBalance = INT32_MAX;

private:
    bool Live(const ItemInstance& item) const;
    StoredBalance GrownBalance(const CurrencyDefinition& currency);
    Reply<std::int32_t> ChangeBalance(std::string_view code, std::int64_t delta);

    SandboxStore& store_;
    const EconomyContent& economy_;
    std::string playFabId_;
    engine::UtcTime now_;
};

} // namespace sandbox
