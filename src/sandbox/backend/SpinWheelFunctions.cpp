/*
 * Lists the spin wheel's prizes and plays the player's daily spins. Both functions read the same
 * title list; SpinWheel also keeps two records per player, one for the day's used spins and one
 * for the place in the prize rotation. A spin starts a new day if needed, claims the first unused
 * kind of spin, grants the prize at the current turn and then saves both records. The day's record
 * is changed in memory until then, so a refusal leaves the stored data as it was.
 */
#include "sandbox/backend/SpinWheelFunctions.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "protocol/ResetTimes.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrants.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

constexpr std::string_view kGems = "GM";
constexpr std::string_view kItemCatalog = "Underworld";

FunctionOutcome GetSpinWheelDrops(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kGetSpinWheelDrops, context))
        return std::move(*refused);
    const Json prizes = TitleItemList(context.store, kSpinWheelItemsKey);
    if (prizes.empty())
        return ResponseRefusal(kNoPrizes);
    protocol::ResponseBody body;
    body.result = engine::DumpJson(Json{{"Items", prizes}});
    return ResponseAnswer(body);
}

FunctionOutcome SpinWheel(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kSpinWheel, context))
        return std::move(*refused);
    const Json prizes = TitleItemList(context.store, kSpinWheelItemsKey);
    if (prizes.empty())
        return ResponseRefusal(kNoPrizes);

    // A stored value that is not a JSON object is treated like a missing one, leaving an empty
    // record for the reset check to judge.
    Json progress = Json::object();
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kSpinDailyProgressKey);
    if (stored) {
        auto parsed = engine::ParseJson(stored->Value);
        if (parsed && parsed->is_object())
            progress = std::move(parsed).value();
    }
    const auto reset = engine::FromInvariantText(progress.value("resetTime", std::string()));
    // A reset time that does not read, or that is not ahead of now, replaces the whole record, so
    // the three flags start unused and the next reset is the coming UTC midnight. The reset
    // happens lazily, on the first spin of a new day.
    if (!reset || *reset <= context.now)
        progress = Json{{"watchedAd", false},
                        {"spendedGem", false},
                        {"spinedFree", false},
                        {"resetTime", engine::ToInvariantText(protocol::NextUtcMidnight(context.now))}};
    // A flag missing from the record counts as an unused spin.
    const auto used = [&](const char* flag) { return progress.value(flag, false); };
    PlayerInventoryStore inventory = context.inventory();
    // The order is fixed: free, then advert, then gems. With spinedFree already set and watchedAd
    // not, this call uses the advert spin and takes no gems.
    if (!used("spinedFree")) {
        progress["spinedFree"] = true;
    } else if (!used("watchedAd")) {
        progress["watchedAd"] = true;
    } else if (!used("spendedGem")) {
        // A player without a gem entry reads as 0 here and gets the refusal. Checking first makes
        // a low balance an ordinary answer; the throw below covers a subtraction that fails in
        // spite of it.
        if (inventory.Balances()[std::string(kGems)] < kGemSpinPrice)
            return ResponseRefusal(kNotEnoughGemsToSpin);
        if (!inventory.SubtractCurrency(kGems, kGemSpinPrice).ok())
            throw std::runtime_error("the gems changed while the wheel was spun");
        progress["spendedGem"] = true;
    } else {
        return ResponseRefusal(kNoSpinLeft);
    }

    // The rotation: each spin of the player takes the next prize.
    const auto turnStored = context.store.GetValue(context.playFabId, DataKind::Internal, kSpinTurnKey);
    // A missing, unreadable or negative turn counts as 0, which keeps the cast to an unsigned
    // index below valid.
    const std::int32_t turn = turnStored ? std::max(engine::ParseInt32(turnStored->Value).value_or(0), 0) : 0;
    // The turn keeps growing and wraps through the remainder: with 8 prizes, turn 9 takes index 1,
    // the second prize.
    const Json& prize = prizes[static_cast<std::size_t>(turn) % prizes.size()];
    const std::string type = prize.is_object() ? prize.value("itemType", std::string()) : std::string();
    const std::int32_t amount = prize.is_object() && prize.contains("amount")
                                    ? engine::JsonInt32(prize["amount"], false).value_or(0)
                                    : 0;
    // A malformed prize ends as a thrown error rather than a refusal because gems may already have
    // been taken, and the throw undoes that.
    if (type.empty() || amount <= 0)
        throw std::runtime_error("the wheel's prize " + std::to_string(turn) + " grants nothing");
    // The currency lookup comes first, so a type known as a currency is granted as one even if an
    // item shares its id.
    const bool currency = context.economy && context.economy->FindCurrency(type);
    if (const auto failed = GrantReward(
            context, inventory, std::string(currency ? kCurrenciesCatalog : kItemCatalog), type, amount))
        throw std::runtime_error("the wheel cannot grant " + type + ": " + *failed);
    // The turn advances after the grant has succeeded, so a failed spin does not skip a prize.
    context.store.SetData(context.playFabId, DataKind::Internal, kSpinTurnKey, std::to_string(turn + 1),
                          "Private", context.now);
    // An existing record keeps its permission; a first one is written as private.
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kSpinDailyProgressKey,
                          engine::DumpJson(progress), stored ? stored->Permission : "Private", context.now);
    protocol::ResponseBody body;
    body.result = engine::DumpJson(Json{{"itemType", type}, {"amount", amount}});
    return ResponseAnswer(body);
}

} // namespace

void RegisterSpinWheelFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kGetSpinWheelDrops), &GetSpinWheelDrops);
    backend.RegisterFunction(std::string(kSpinWheel), &SpinWheel);
}

} // namespace sandbox
