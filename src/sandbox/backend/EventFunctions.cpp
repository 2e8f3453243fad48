/*
 * Runs the live event for one player: daily entries and stage unlocks, timed buffs, a shop paid
 * with inventory items, and items handed in for race points. Stages and entries share one
 * read-only record, which PersonalRecord brings up to date in memory and leaves to its caller to
 * save. An event match passes two hooks: EventRefusal looks for a reason to refuse and saves
 * nothing, and TakeEventEntry spends the entry, relying on that check. Refusals are answered
 * before items are taken or data is written.
 */
#include "sandbox/backend/EventFunctions.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "protocol/EventBuffs.h"
#include "protocol/ResetTimes.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrants.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace sandbox {

namespace {

using engine::Json;
namespace buffs = protocol::event_buffs;

constexpr const char* kInvalidArgument = "InvalidArgument";

FunctionOutcome BadArgument(std::string_view function, std::string_view why) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + std::string(why));
}

// A refusal built here is still a function value, not a failure like BadArgument; the caller tells
// the two outcomes apart by the success field.
FunctionOutcome Answer(bool success, std::string_view message) {
    return FunctionOutcome::Value(Json{{"success", success}, {"message", std::string(message)}});
}

std::optional<std::string> Stored(FunctionContext& context, std::string_view key) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, key);
    return stored ? std::optional<std::string>(stored->Value) : std::nullopt;
}

// Reads the key first so that a rewrite keeps the permission it already has; only a new key starts
// as Private.
void WriteReadOnly(FunctionContext& context, std::string_view key, std::string_view value) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, key);
    context.store.SetData(context.playFabId, DataKind::ReadOnly, key, value,
                          stored ? stored->Permission : "Private", context.now);
}

// A missing field and one of another type both give an empty text, so callers test for empty where
// the field is required.
std::string TextOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int32_t IntOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found == record.end() ? 0 : engine::JsonInt32(*found, false).value_or(0);
}

// None means the title has no such key, which callers treat differently from a text that does not
// parse.
std::optional<std::string> TitleText(SandboxStore& store, std::string_view key) {
    for (const auto& [name, value] : store.GetTitleData({std::string(key)}))
        if (name == key)
            return value;
    return std::nullopt;
}

std::size_t StageCount(FunctionContext& context) {
    return TitleItemList(context.store, kEventStagesKey).size();
}

// The player's record with the stages the title has and the day's refill applied.
Json PersonalRecord(FunctionContext& context) {
    // Starting from an empty object lets a first call and an unreadable text pass through the same
    // repairs as a stored record. Nothing is saved here.
    Json entry = Json::object();
    if (const auto stored = Stored(context, kEventPersonalDataKey)) {
        auto parsed = engine::ParseJson(*stored);
        if (parsed && parsed->is_object())
            entry = std::move(parsed).value();
        else
            engine::Log::Warning("Sandbox backend: the \"{}\" of {} is not an event record; made afresh",
                                 kEventPersonalDataKey, context.playFabId);
    }
    if (!entry.contains("eventStages") || !entry["eventStages"].is_array())
        entry["eventStages"] = Json::array();
    Json& stages = entry["eventStages"];
    // A stage is known by its position, so a broken entry is replaced by a locked one instead of
    // removed; removing it would shift the later stages. Afterwards fields can be looked up by
    // name in each entry.
    for (Json& stage : stages)
        if (!stage.is_object())
            stage = Json{{"unlocked", false}, {"isHardMode", false}};
    // The record only grows: with 6 stages in the title and 4 stored, two locked ones are added.
    // If the title has fewer stages than the record, the surplus stays, which is why callers also
    // test against StageCount.
    while (stages.size() < StageCount(context))
        stages.push_back(Json{{"unlocked", false}, {"isHardMode", false}});
    const auto reset = engine::FromInvariantText(TextOf(entry, "resetTime"));
    // A reset time that does not read counts as passed, which also fills a new record. The refill
    // sets the count to 5 and does not add to it, so entries from missed days do not pile up.
    if (!reset || *reset <= context.now) {
        entry["currentEntries"] = kDailyEventEntries;
        entry["resetTime"] = engine::ToInvariantText(protocol::NextUtcMidnight(context.now));
    }
    // Covers a record whose reset time is still ahead but whose count is missing or not an
    // integer.
    if (!entry.contains("currentEntries") || !entry["currentEntries"].is_number_integer())
        entry["currentEntries"] = kDailyEventEntries;
    return entry;
}

// Saves and answers the same text, so the client's view matches what is stored, including a refill
// or stages added on the way.
FunctionOutcome RecordAnswer(FunctionContext& context, const Json& entry) {
    const std::string text = engine::DumpJson(entry);
    WriteReadOnly(context, kEventPersonalDataKey, text);
    protocol::ResponseBody body;
    body.result = text;
    return ResponseAnswer(body);
}

// Stages count from 1 and the array from 0, so stage 1 is index 0. The record must come from
// PersonalRecord, which ensures the array and its object entries. A flag that is anything but
// boolean true counts as locked.
bool StageUnlocked(const Json& entry, std::int32_t stage) {
    const Json& stages = entry["eventStages"];
    if (stage < 1 || static_cast<std::size_t>(stage) > stages.size())
        return false;
    const auto unlocked = stages[stage - 1].find("unlocked");
    return unlocked != stages[stage - 1].end() && unlocked->is_boolean() && unlocked->get<bool>();
}

FunctionOutcome UpdateEventPersonalData(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kUpdateEventPersonalData, context))
        return *refused;
    return RecordAnswer(context, PersonalRecord(context));
}

FunctionOutcome UnlockEventStage(FunctionContext& context) {
    const auto stage = context.argument ? engine::JsonInt32(*context.argument) : std::nullopt;
    if (!stage)
        return BadArgument(kUnlockEventStage, "the argument is not a stage number");
    Json entry = PersonalRecord(context);
    // The limit is the title's count, so a surplus stage in an old record cannot be unlocked.
    // PersonalRecord has grown the array to at least this count, which keeps the index used below
    // in range.
    if (*stage < 1 || static_cast<std::size_t>(*stage) > StageCount(context))
        return ResponseRefusal(kNoSuchEventStage);
    if (StageUnlocked(entry, *stage))
        return ResponseRefusal(kEventStageUnlockedAlready);
    PlayerInventoryStore inventory = context.inventory();
    // The last check before anything changes: 2 tickets are refused, 3 are enough and all are
    // spent.
    if (UsesOf(inventory, kEventTicket) < kUnlockCost)
        return ResponseRefusal(kTooFewTickets);
    TakeUses(inventory, kEventTicket, kUnlockCost);
    entry["eventStages"][*stage - 1]["unlocked"] = true;
    return RecordAnswer(context, entry);
}

bool EventRunning(FunctionContext& context) {
    const auto text = TitleText(context.store, kEventStatusKey);
    // A missing status becomes an error result, so the single test below covers absent, unparsable
    // and non-object text alike.
    const auto status = text ? engine::ParseJson(*text) : engine::Result<Json>(engine::Error{"absent"});
    if (!status || !status->is_object())
        return false;
    const auto active = status->find("isActive");
    return active != status->end() && active->is_boolean() && active->get<bool>();
}

// An empty text means there is no objection. The order of the tests decides which reason is given
// when several apply. The record is only looked at: a refill applied here is not saved, and
// TakeEventEntry works it out again.
std::string EventRefusal(const protocol::GameServerRequest& request, FunctionContext& context) {
    if (!EventRunning(context))
        return std::string(kEventNotRunning);
    if (request.level < 1 || static_cast<std::size_t>(request.level) > StageCount(context))
        return std::string(kNoSuchEventStage);
    const Json entry = PersonalRecord(context);
    if (!StageUnlocked(entry, request.level))
        return std::string(kEventStageLocked);
    if (IntOf(entry, "currentEntries") < 1)
        return std::string(kNoEventEntries);
    return {};
}

bool TakeEventEntry(const protocol::GameServerRequest&, FunctionContext& context) {
    Json entry = PersonalRecord(context);
    // A due refill is applied before the subtraction, so a 0 left from yesterday becomes 5 and is
    // saved as 4. Nothing here tests that an entry is left, so EventRefusal has to have passed
    // first.
    entry["currentEntries"] = IntOf(entry, "currentEntries") - 1;
    WriteReadOnly(context, kEventPersonalDataKey, engine::DumpJson(entry));
    return true;
}

FunctionOutcome ActivateEventBuff(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kActivateEventBuff, context))
        return *refused;
    const auto text = TitleText(context.store, buffs::kTitleKey);
    const auto windows = text ? buffs::ReadWindows(*text) : std::nullopt;
    // A title without the key is an ordinary refusal and is not logged; only a text that is there
    // but does not read is worth a warning.
    if (text && !windows)
        engine::Log::Warning("Sandbox backend: the title data \"{}\" is no array of buff windows",
                             buffs::kTitleKey);
    const auto open = windows ? buffs::OpenWindow(*windows, context.now) : std::nullopt;
    if (!open)
        return Answer(false, kNoBuffWindow);
    std::vector<protocol::PlayerBuff> activations;
    if (const auto stored = Stored(context, buffs::kPlayerKey)) {
        if (auto read = engine::JsonHelper::FromJson<protocol::PlayerBuff>(*stored))
            activations = std::move(read).value();
        else
            engine::Log::Warning("Sandbox backend: the \"{}\" of {} do not read; started afresh",
                                 buffs::kPlayerKey, context.playFabId);
    }
    if (buffs::ActivatedInWindow(activations, *open, context.now))
        return Answer(false, kBuffActivatedAlready);
    // Also drops activations whose end does not read. At 10:00 today, one that ended at 09:00
    // yesterday goes and one that ended at 11:00 yesterday stays.
    std::erase_if(activations, [&](const protocol::PlayerBuff& activation) {
        const auto ended = engine::FromBuffText(activation.end);
        return !ended || *ended < context.now - std::chrono::hours{24};
    });
    // Copies the open window to keep its other fields, then replaces its times with this
    // activation's own. The end is the window's close, so activating late shortens the buff: at
    // 13:30 in a window closing at 14:00 it lasts 30 minutes.
    protocol::PlayerBuff activation = *open;
    activation.start = engine::ToBuffText(context.now);
    activation.end = engine::ToBuffText(buffs::Closing(*open, context.now));
    activations.push_back(activation);
    WriteReadOnly(context, buffs::kPlayerKey, engine::JsonHelper::ToJson(activations));
    return Answer(true, "");
}

FunctionOutcome PurchaseItem(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record || !record->is_object())
        return BadArgument(kPurchaseItem, "the argument is not a purchase request");
    const std::string itemId = TextOf(*record, "ItemId");
    const std::string catalog = TextOf(*record, "CatalogVersion");
    const Json offers = TitleItemList(context.store, kEventShopKey);
    const auto offer = std::find_if(offers.begin(), offers.end(), [&](const Json& item) {
        return item.is_object() && TextOf(item, "itemId") == itemId && TextOf(item, "catalog") == catalog;
    });
    // Without the test for an empty id, a request lacking ItemId would match an offer lacking
    // itemId, because TextOf gives an empty text for both.
    if (itemId.empty() || offer == offers.end())
        return Answer(false, kNoSuchEventOffer);
    const std::string currency = TextOf(*offer, "currencyCode");
    const std::int32_t price = IntOf(*offer, "itemPrice");
    // A negative price has to stop here, since any balance would pass the funds check below.
    if (currency.empty() || price < 0)
        return Answer(false, kNoSuchEventOffer);
    PlayerInventoryStore inventory = context.inventory();
    if (UsesOf(inventory, currency) < price)
        return Answer(false, kEventFundsShort);
    TakeUses(inventory, currency, price);
    if (const auto failed = GrantReward(context, inventory, catalog, itemId, 1))
        throw std::runtime_error("the event offer " + itemId + " could not be granted: " + *failed);
    return Answer(true, "");
}

// What one item of the catalogue "Events" is worth in its race.
std::int32_t PointsOf(const FunctionContext& context, const std::string& itemId) {
    // Worth 0 without economy content, for an unknown item and for custom data that does not read.
    // Such an item is still used up when submitted. Negative points are raised to 0, so handing in
    // items cannot lower a score.
    const auto* item = context.economy ? context.economy->FindItem(kEventsCatalog, itemId) : nullptr;
    if (!item || item->CustomData.empty())
        return 0;
    const auto data = engine::ParseJson(item->CustomData);
    return data && data->is_object() ? std::max(IntOf(*data, "points"), 0) : 0;
}

FunctionOutcome SubmitEventPoints(FunctionContext& context) {
    const std::string statistic = context.argument && context.argument->is_string()
                                      ? context.argument->get<std::string>()
                                      : std::string();
    std::string kind;
    if (statistic == "Pvp_Event")
        kind = "Dessert";
    else if (statistic == "Pve_Event")
        kind = "Dinner";
    else
        return BadArgument(kSubmitEventPoints, "the argument names no event race");
    PlayerInventoryStore inventory = context.inventory();
    std::int64_t held = 0;
    std::int64_t points = 0;
    // Builds the item ids from size and kind, for example "SmallDessert" for "Pvp_Event".
    for (const char* size : {"Small", "Medium", "Big"}) {
        const std::string itemId = size + kind;
        const std::int64_t uses = UsesOf(inventory, itemId);
        if (uses <= 0)
            continue;
        // Items are counted apart from their points, so a submission worth 0 points still differs
        // from having nothing to submit.
        held += uses;
        points += uses * PointsOf(context, itemId);
        TakeUses(inventory, itemId, uses);
    }
    if (held == 0)
        return ResponseRefusal(kNothingToSubmit);
    // The stored statistic is added to the new points and the total is written back: 100 stored, 4
    // items at 10 and 1 at 50 give 190.
    std::int64_t score = points;
    for (const auto& value : context.store.GetStatistics(context.playFabId, {statistic}))
        if (value.StatisticName == statistic)
            score += value.Value;
    // The sum is kept in 64 bits so that it can pass the 32-bit limit and be cut to it, instead of
    // wrapping to a negative score.
    const auto clamped =
        static_cast<std::int32_t>(std::min<std::int64_t>(score, std::numeric_limits<std::int32_t>::max()));
    context.store.SetStatistic(context.playFabId, statistic, clamped);
    protocol::ResponseBody body;
    body.result = std::to_string(clamped);
    return ResponseAnswer(body);
}

} // namespace

void RegisterEventFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kUpdateEventPersonalData), &UpdateEventPersonalData);
    backend.RegisterFunction(std::string(kUnlockEventStage), &UnlockEventStage);
    backend.RegisterFunction(std::string(kActivateEventBuff), &ActivateEventBuff);
    backend.RegisterFunction(std::string(kPurchaseItem), &PurchaseItem);
    backend.RegisterFunction(std::string(kSubmitEventPoints), &SubmitEventPoints);
    AdmissionRow row;
    row.refuses = &EventRefusal;
    row.holds = &TakeEventEntry;
    backend.admission().Register(protocol::GameMode::Event, std::move(row));
}

} // namespace sandbox
