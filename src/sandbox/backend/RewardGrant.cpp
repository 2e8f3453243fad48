/*
 * Turns reward data into changes to the calling player's inventory. GrantRewards walks a JSON
 * object and hands each key and value to GrantReward, where the key decides between granting
 * items, adding to a currency and doing nothing. Both answer an empty optional to go on and a
 * failed outcome to stop. What was granted before a failure is not taken back here, so the caller
 * has to pass the failure on.
 */
#include "sandbox/backend/RewardGrant.h"

#include "engine/Numbers.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"

#include <cstdint>

namespace sandbox {

namespace {

using engine::Json;

constexpr const char* kInvalidData = "InvalidData";

// A positive whole amount of a reward text.
std::optional<std::int32_t> Amount(const Json& value) {
    const auto amount = engine::JsonInt32(value);
    // Zero and negative amounts end the same way as unreadable ones, so callers need one test: 3
    // passes, while 0 and -3 give none.
    if (!amount || *amount <= 0)
        return std::nullopt;
    return amount;
}

} // namespace

std::optional<FunctionOutcome> GrantReward(FunctionContext& context, const std::string& code,
                                           const Json& value) {
    PlayerInventoryStore inventory = context.inventory();
    if (code == "Item") {
        // The item is JSON inside a JSON text, hence the second parse; a value that is an object
        // already is refused.
        auto item = value.is_string() ? engine::ParseJson(value.get_ref<const std::string&>())
                                      : engine::Result<Json>(engine::Error{"not a text"});
        // The object test comes before the lookups by key, which need an object.
        if (!item || !item->is_object() || !(*item)["itemId"].is_string() ||
            !(*item)["itemCatalog"].is_string())
            return FunctionOutcome::Fail(kInvalidData,
                                         "The item reward is not an {itemId, itemCatalog, amount} text");
        const auto count = Amount((*item)["amount"]);
        if (!count)
            return FunctionOutcome::Fail(kInvalidData,
                                         "The item reward's amount is no positive whole number");
        // With an amount of 3, a refusal at the second grant returns with the first already made.
        for (std::int32_t i = 0; i < *count; ++i) {
            auto granted = inventory.GrantItem((*item)["itemCatalog"].get<std::string>(),
                                               (*item)["itemId"].get<std::string>());
            if (!granted)
                return FunctionOutcome::Fail(granted.error().name, granted.error().message);
        }
        return std::nullopt;
    }
    // This precedes the amount check, so the value of a picture may be anything.
    if (!context.economy || !context.economy->FindCurrency(code))
        return std::nullopt; // a picture only
    const auto amount = Amount(value);
    if (!amount)
        return FunctionOutcome::Fail(kInvalidData, "The reward " + code + " is no positive whole number");
    auto added = inventory.AddCurrency(code, *amount);
    if (!added)
        return FunctionOutcome::Fail(added.error().name, added.error().message);
    return std::nullopt;
}

std::optional<FunctionOutcome> GrantRewards(FunctionContext& context, const Json& reward) {
    if (!reward.is_object())
        return std::nullopt;
    for (auto it = reward.begin(); it != reward.end(); ++it)
        if (auto refused = GrantReward(context, it.key(), it.value()))
            return refused;
    return std::nullopt;
}

} // namespace sandbox
