/*
 * Shared steps for functions that pay or charge players: reading a title data list, granting,
 * counting and taking uses, and refusing arguments. Refusals come back as a text or an outcome for
 * the caller to turn into its answer, whereas TakeUses throws. UsesOf and TakeUses belong
 * together: both pass over instances without remaining uses, so a count checked with the first can
 * be taken with the second.
 */
#include "sandbox/backend/RewardGrants.h"

#include "engine/Log.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <stdexcept>

namespace sandbox {

engine::Json TitleItemList(SandboxStore& store, std::string_view key) {
    for (const auto& [name, value] : store.GetTitleData({std::string(key)})) {
        if (name != key)
            continue;
        auto parsed = engine::ParseJson(value);
        // The key is tested before it is indexed, so a list without "Items" reaches the log line
        // instead.
        if (parsed && parsed->is_object() && parsed->contains("Items") && (*parsed)["Items"].is_array())
            return std::move((*parsed)["Items"]);
        engine::Log::Error("Sandbox backend: the title data \"{}\" is not a list of items", key);
    }
    return engine::Json::array();
}

std::optional<std::string> GrantReward(const FunctionContext& context, PlayerInventoryStore& inventory,
                                       const std::string& catalog, const std::string& itemId,
                                       std::int32_t amount) {
    // Refused before the inventory is touched; the text quotes the amount and id, such as a grant
    // of 0 "Gem".
    if (itemId.empty() || amount <= 0)
        return "a grant of " + std::to_string(amount) + " \"" + itemId + "\"";
    if (catalog == kCurrenciesCatalog) {
        const auto added = inventory.AddCurrency(itemId, amount);
        return added.ok() ? std::nullopt : std::optional<std::string>(added.error().message);
    }
    // An unknown item is refused before the first grant. Currencies have left by now and need no
    // catalogue entry.
    if (!context.economy || !context.economy->FindItem(catalog, itemId))
        return "the catalogue " + catalog + " has no " + itemId;
    for (std::int32_t i = 0; i < amount; ++i)
        if (const auto granted = inventory.GrantItem(catalog, itemId); !granted.ok())
            return granted.error().message;
    return std::nullopt;
}

std::int64_t UsesOf(PlayerInventoryStore& inventory, std::string_view itemId) {
    std::int64_t uses = 0;
    // An instance with no use count adds 0, not 1.
    for (const auto& item : inventory.Items())
        if (item.ItemId == itemId)
            uses += item.RemainingUses.value_or(0);
    return uses;
}

// Takes count uses of the player's instances of itemId, first granted first; the caller checked they
// suffice.
void TakeUses(PlayerInventoryStore& inventory, std::string_view itemId, std::int64_t count) {
    for (const auto& item : inventory.Items()) {
        if (count <= 0)
            return;
        if (item.ItemId != itemId || item.RemainingUses.value_or(0) <= 0)
            continue;
        // At most what this instance has left: a count of 5 over stacks of 3 and 4 takes 3, then
        // 2.
        const std::int32_t take =
            static_cast<std::int32_t>(std::min<std::int64_t>(count, *item.RemainingUses));
        if (!inventory.ConsumeItem(item.ItemInstanceId, take).ok())
            throw std::runtime_error("the uses of " + std::string(itemId) + " changed while they were taken");
        count -= take;
    }
    if (count > 0)
        throw std::runtime_error("too few uses of " + std::string(itemId) + " were left");
}

std::optional<FunctionOutcome> RefuseAnyArgument(std::string_view function, const FunctionContext& context) {
    // A JSON null counts as no argument too, but an empty object or list is refused.
    if (!context.argument || context.argument->is_null() ||
        (context.argument->is_string() && context.argument->get<std::string>().empty()))
        return std::nullopt;
    return FunctionOutcome::Fail("InvalidArgument", std::string(function) + ": it takes no argument");
}

} // namespace sandbox
