/*
 * Hands out the next reward of a weekly row, at most once per UTC day. ClaimDailyLogin loads the
 * player's record, applies a passed weekly reset to the copy in memory, checks the daily reset,
 * and then uses the collected count as the index of the reward cell. The record is written once,
 * after the grant, so refusals and failed grants leave the stored one as it was.
 */
#include "sandbox/backend/DailyLoginFunctions.h"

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

// A missing, non-text or unreadable time counts as passed, so a new or damaged record is due at
// once. The exact reset time counts as passed too.
bool Passed(const Json& record, const char* field, engine::UtcTime now) {
    const auto found = record.find(field);
    if (found == record.end() || !found->is_string())
        return true;
    const auto time = engine::FromInvariantText(found->get<std::string>());
    return !time || *time <= now;
}

FunctionOutcome ClaimDailyLogin(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kClaimDailyLogin, context))
        return std::move(*refused);
    Json record = Json::object();
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kDailyLoginKey);
    if (stored) {
        auto parsed = engine::ParseJson(stored->Value);
        if (parsed && parsed->is_object())
            record = std::move(parsed).value();
        else
            engine::Log::Warning("Sandbox backend: the \"{}\" of {} does not read; made afresh",
                                 kDailyLoginKey, context.playFabId);
    }
    std::int32_t collected = 0;
    // A negative or unreadable count becomes 0, which keeps the index below from wrapping when it
    // is cast to an unsigned size.
    if (const auto found = record.find("collectedPoints"); found != record.end())
        collected = std::max(engine::JsonInt32(*found, false).value_or(0), 0);
    // This must come before the cell is chosen, or a new week would go on from the old count. If
    // the claim is then refused, the change is not stored and the next call works it out again.
    if (Passed(record, "weeklyResetTime", context.now)) {
        collected = 0;
        record["weeklyResetTime"] = engine::ToInvariantText(protocol::NextUtcMonday(context.now));
    }
    if (!Passed(record, "resetTime", context.now))
        return ResponseRefusal(kDailyLoginNotDue);
    const Json cells = TitleItemList(context.store, kDailyLoginRewardsKey);
    if (static_cast<std::size_t>(collected) >= cells.size() || !cells[collected].is_object())
        return ResponseRefusal(kDailyLoginWeekDone);
    const Json& cell = cells[collected];
    const std::string catalog = cell.value("itemCatalog", std::string());
    const std::string itemId = cell.value("itemId", std::string());
    const std::int32_t amount =
        cell.contains("amount") ? engine::JsonInt32(cell["amount"], false).value_or(0) : 0;
    PlayerInventoryStore inventory = context.inventory();
    // A returned text is the reason of a failure. The throw leaves before the record is written,
    // so the day is not counted as collected.
    if (const auto failed = GrantReward(context, inventory, catalog, itemId, amount))
        throw std::runtime_error("the daily login cannot grant " + itemId + ": " + *failed);
    record["collectedPoints"] = collected + 1;
    // The next claim depends on the calendar day, not on 24 hours passing: one made at 23:50 UTC
    // is due again ten minutes later.
    record["resetTime"] = engine::ToInvariantText(protocol::NextUtcMidnight(context.now));
    record["canCollect"] = false;
    // The record is edited in place and written whole, so members not used here survive, and an
    // existing record keeps its permission.
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kDailyLoginKey, engine::DumpJson(record),
                          stored ? stored->Permission : "Private", context.now);
    protocol::ResponseBody body;
    body.result = engine::DumpJson(cell);
    return ResponseAnswer(body);
}

} // namespace

void RegisterDailyLoginFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kClaimDailyLogin), &ClaimDailyLogin);
}

} // namespace sandbox
