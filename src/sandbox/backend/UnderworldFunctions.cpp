/*
 * Sells underworld levels, sanctum shop offers and sanctum tier rewards, and decides whether a
 * player may enter either mode. The handlers read their content from the title data and the
 * player's progress from the store, run their checks, and change the inventory or a record once
 * those have passed. UnlockPuzzleLevel and UnderworldLevelOpen meet in the user data: the first
 * writes the unlock flag that the second reads. ClaimSOMBattleItem and TakeSanctumEntry share the
 * sanctum record and both get it through SanctumRecord, which applies due resets in memory and
 * leaves the saving to its caller.
 */
#include "sandbox/backend/UnderworldFunctions.h"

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

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr std::string_view kPuzzleProcessKey = "PuzzleProcess";
constexpr std::string_view kPuzzleUnlockKey = "PuzzleUnlock";
// Used both for a new sanctum record and for every daily reset, so a first day and a later day
// start with the same count.
constexpr std::int32_t kDailyEntries = 3;

FunctionOutcome BadArgument(std::string_view function, std::string_view why) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + std::string(why));
}

// Nothing stored and an empty text stay distinct here: the first is nullopt, the second an empty
// string.
std::optional<std::string> Stored(FunctionContext& context, DataKind kind, std::string_view key) {
    const auto stored = context.store.GetValue(context.playFabId, kind, key);
    return stored ? std::optional<std::string>(stored->Value) : std::nullopt;
}

// The value is looked up first so that an overwrite keeps the permission it already has; a new key
// becomes "Private".
void Write(FunctionContext& context, DataKind kind, std::string_view key, std::string_view value) {
    const auto stored = context.store.GetValue(context.playFabId, kind, key);
    context.store.SetData(context.playFabId, kind, key, value, stored ? stored->Permission : "Private",
                          context.now);
}

// The highest cleared level; a value that does not read counts as none cleared.
std::int32_t PuzzleProcess(FunctionContext& context) {
    const auto stored = Stored(context, DataKind::User, kPuzzleProcessKey);
    if (!stored || stored->empty())
        return 0;
    // A text that is not an Int32 is logged and read as 0, and a negative number is raised to 0.
    // In both cases level 1 is the next one to buy.
    const auto process = engine::ParseInt32(*stored);
    if (!process) {
        engine::Log::Warning("Sandbox backend: the \"{}\" of {} is \"{}\"; counted as 0", kPuzzleProcessKey,
                             context.playFabId, *stored);
        return 0;
    }
    return std::max(*process, 0);
}

// The comparison ignores letter case, so "True" counts as unlocked; a missing value counts as
// locked. The lambda takes an unsigned char because std::tolower is undefined for negative values.
bool PuzzleUnlocked(FunctionContext& context) {
    std::string stored = Stored(context, DataKind::User, kPuzzleUnlockKey).value_or("");
    std::transform(stored.begin(), stored.end(), stored.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return stored == "true";
}

// A missing field and one that does not read both give 0, so callers cannot tell them from a real
// 0 and must check the range themselves.
std::int32_t IntOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found == record.end() ? 0 : engine::JsonInt32(*found, false).value_or(0);
}

// A missing field and one of another type both give the empty text, which callers treat as absent.
std::string TextOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A reset time that has passed or does not read is due.
bool Due(const Json& entry, const char* field, engine::UtcTime now) {
    const auto time = engine::FromInvariantText(TextOf(entry, field));
    // A reset falls due at its exact moment, not just after it.
    return !time || *time <= now;
}

// The player's sanctum record with the resets that are due applied (a fresh one when there is none or
// the stored one does not read).
Json SanctumRecord(FunctionContext& context) {
    // Nothing is written here. A caller that returns without saving loses no reset, since the next
    // call works it out again from the same stored record.
    Json entry = Json::object();
    if (const auto stored = Stored(context, DataKind::ReadOnly, kSanctumEntryKey)) {
        auto parsed = engine::ParseJson(*stored);
        if (parsed && parsed->is_object())
            entry = std::move(parsed).value();
        else
            engine::Log::Warning("Sandbox backend: the \"{}\" of {} is not a sanctum record; made afresh",
                                 kSanctumEntryKey, context.playFabId);
    }
    // A record without a count gets the full three entries even when its daily reset is still
    // ahead.
    if (!entry.contains("currentEntries"))
        entry["currentEntries"] = kDailyEntries;
    if (Due(entry, "resetTime", context.now)) {
        entry["currentEntries"] = kDailyEntries;
        entry["resetTime"] = engine::ToInvariantText(protocol::NextUtcMidnight(context.now));
    }
    // A record without a weekly reset (as a battle's end makes one) starts its week now, keeping what it
    // counted; a passed reset starts a new week.
    if (TextOf(entry, "weeklyResetTime").empty()) {
        // Only the reset time is set, so entries already counted still reach their tiers. A text
        // that is present but unreadable goes to the branch below instead and clears the week.
        entry["weeklyResetTime"] = engine::ToInvariantText(protocol::NextUtcMonday(context.now));
    } else if (Due(entry, "weeklyResetTime", context.now)) {
        entry["amountOfEntries"] = 0;
        entry["claimedPoints"] = Json::array();
        entry["weeklyResetTime"] = engine::ToInvariantText(protocol::NextUtcMonday(context.now));
    }
    if (!entry.contains("amountOfEntries"))
        entry["amountOfEntries"] = 0;
    // Callers search and append to this list without a check of their own, so it must be an array
    // on return.
    if (!entry.contains("claimedPoints") || !entry["claimedPoints"].is_array())
        entry["claimedPoints"] = Json::array();
    return entry;
}

// A whole number sent as a JSON number or as its decimal text.
std::optional<std::int32_t> WholeArgument(const FunctionContext& context) {
    return context.argument ? engine::JsonInt32(*context.argument) : std::nullopt;
}

FunctionOutcome UnlockPuzzleLevel(FunctionContext& context) {
    const auto level = WholeArgument(context);
    if (!level)
        return BadArgument(kUnlockPuzzleLevelDebug, "the argument is not a level number");
    const Json levels = TitleItemList(context.store, kUnderworldInformationKey);
    // The test for less than 1 comes first, because a negative level cast to size_t would turn
    // into a huge number. With five levels, level 5 reads element 4 and level 6 is refused.
    if (*level < 1 || static_cast<std::size_t>(*level) > levels.size() || !levels[*level - 1].is_object())
        return ResponseRefusal(kNoSuchLevel);
    // With a progress of 3 only level 4 passes; levels 1 to 3 are cleared already and 5 would skip
    // one.
    if (*level != PuzzleProcess(context) + 1)
        return ResponseRefusal(kNotNextLevel);
    if (PuzzleUnlocked(context))
        return ResponseRefusal(kLevelBoughtAlready);
    // A missing or negative levelCost makes the level free.
    const std::int32_t cost = std::max(IntOf(levels[*level - 1], "levelCost"), 0);
    PlayerInventoryStore inventory = context.inventory();
    if (UsesOf(inventory, kOrbItem) < cost)
        return ResponseRefusal(kNotEnoughOrbs);
    // All refusals lie above this line, so a refused call has taken no orbs.
    TakeUses(inventory, kOrbItem, cost);
    Write(context, DataKind::User, kPuzzleUnlockKey, "true");
    return ResponseAnswer(protocol::ResponseBody{});
}

FunctionOutcome BuySOMShop(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record || !record->is_object())
        return BadArgument(kBuySOMShop, "the argument is not a buy request");
    const std::string itemId = TextOf(*record, "itemId");
    const std::string catalog = TextOf(*record, "catalog");
    const std::int32_t amount = IntOf(*record, "amount");
    const Json offers = TitleItemList(context.store, kSOMShopKey);
    // The amount is part of the offer's identity, not a multiplier. An offer of 5 pieces at
    // itemPrice 20 costs 20 in total, and a request for 10 pieces does not match it.
    const auto offer = std::find_if(offers.begin(), offers.end(), [&](const Json& item) {
        return item.is_object() && TextOf(item, "itemId") == itemId && TextOf(item, "catalog") == catalog &&
               IntOf(item, "amount") == amount;
    });
    // IntOf and TextOf turn missing fields into 0 and empty text, so an incomplete request could
    // match an equally incomplete offer; the tests for an empty id and a non-positive amount rule
    // that out.
    if (itemId.empty() || offer == offers.end() || amount <= 0)
        return ResponseRefusal(kNoSuchOffer);
    // Currency and price come from the stored offer; the request only selects it.
    const std::string currency = TextOf(*offer, "currencyCode");
    const std::int32_t price = IntOf(*offer, "itemPrice");
    if (price < 0 || currency.empty())
        return ResponseRefusal(kNoSuchOffer);
    PlayerInventoryStore inventory = context.inventory();
    // A code the economy does not know as a currency, or any code when there is no economy, is
    // taken as an item id and paid in uses.
    if (context.economy && context.economy->FindCurrency(currency)) {
        if (inventory.Balances()[currency] < price)
            return ResponseRefusal(kSanctumFundsShort);
        // A free offer skips the subtraction. The balance was checked just above, so a failure
        // here is unexpected and leaves as an exception, not as a refusal.
        if (price > 0 && !inventory.SubtractCurrency(currency, price).ok())
            throw std::runtime_error("the balance of " + currency + " changed during a sanctum purchase");
    } else {
        if (UsesOf(inventory, currency) < price)
            return ResponseRefusal(kSanctumFundsShort);
        TakeUses(inventory, currency, price);
    }
    // The price has been taken by now, so a failed grant cannot be answered as a refusal, which
    // promises that nothing changed.
    if (const auto failed = GrantReward(context, inventory, catalog, itemId, amount))
        throw std::runtime_error("the sanctum offer " + itemId + " could not be granted: " + *failed);
    Json sold = Json{{"itemId", itemId},
                     {"currencyCode", currency},
                     {"catalog", catalog},
                     {"itemPrice", price},
                     {"amount", amount}};
    protocol::ResponseBody body;
    body.result = engine::DumpJson(sold);
    return ResponseAnswer(body);
}

FunctionOutcome ClaimSOMBattleItem(FunctionContext& context) {
    const auto index = WholeArgument(context);
    if (!index)
        return BadArgument(kClaimSOMBattleItem, "the argument is not a tier index");
    const Json tiers = TitleItemList(context.store, kSOMTiersKey);
    // Tiers are addressed from 0, unlike the puzzle levels, so with ten tiers the valid indexes
    // are 0 to 9.
    if (*index < 0 || static_cast<std::size_t>(*index) >= tiers.size() || !tiers[*index].is_object())
        return ResponseRefusal(kNoSuchTier);
    const Json& tier = tiers[*index];
    const std::int32_t level = IntOf(tier, "level");
    Json entry = SanctumRecord(context);
    // A tier of level 10 is refused at 9 entries and open at 10. A tier without a level reads as 0
    // and is open from the start of the week.
    if (level > IntOf(entry, "amountOfEntries"))
        return ResponseRefusal(kTierNotReached);
    // This is a reference into entry, so the level appended below is part of the record that gets
    // written.
    Json& claimed = entry["claimedPoints"];
    // Claims are kept by the tier's level, not its index, so two tiers of the same level would
    // share one claim.
    if (std::find(claimed.begin(), claimed.end(), Json(level)) != claimed.end())
        return ResponseRefusal(kTierClaimed);
    PlayerInventoryStore inventory = context.inventory();
    // The grant comes before the claim is recorded: when it fails, nothing is written and the tier
    // stays claimable.
    if (const auto failed = GrantReward(context, inventory, TextOf(tier, "catalog"), TextOf(tier, "itemId"),
                                        IntOf(tier, "amount")))
        return FunctionOutcome::Fail("InvalidContent", std::string(kClaimSOMBattleItem) + ": " + *failed);
    claimed.push_back(level);
    // This also saves any reset that SanctumRecord applied.
    Write(context, DataKind::ReadOnly, kSanctumEntryKey, engine::DumpJson(entry));
    return ResponseAnswer(protocol::ResponseBody{});
}

// With a progress of 3, levels 1 to 3 are open, level 4 only with the unlock flag, and level 5 not
// at all. Nothing is written, so a level can be entered repeatedly.
bool UnderworldLevelOpen(const protocol::GameServerRequest& request, FunctionContext& context) {
    const std::int32_t process = PuzzleProcess(context);
    return request.level >= 1 &&
           (request.level <= process || (request.level == process + 1 && PuzzleUnlocked(context)));
}

bool TakeSanctumEntry(const protocol::GameServerRequest&, FunctionContext& context) {
    Json entry = SanctumRecord(context);
    const std::int32_t left = IntOf(entry, "currentEntries");
    if (left > 0)
        entry["currentEntries"] = left - 1;
    // The record is written even when entry is refused, which keeps the resets just applied. The
    // count goes 3, 2, 1, 0 and stays at 0.
    Write(context, DataKind::ReadOnly, kSanctumEntryKey, engine::DumpJson(entry));
    return left > 0;
}

} // namespace

void RegisterUnderworldFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kUnlockPuzzleLevelDebug), &UnlockPuzzleLevel);
    backend.RegisterFunction(std::string(kBuySOMShop), &BuySOMShop);
    backend.RegisterFunction(std::string(kClaimSOMBattleItem), &ClaimSOMBattleItem);
    backend.admission().Register(protocol::GameMode::Underworld,
                                 AdmissionRow{&UnderworldLevelOpen, {}, std::string(kUnderworldLevelClosed)});
    backend.admission().Register(protocol::GameMode::SanctumOfMysteries,
                                 AdmissionRow{&TakeSanctumEntry, {}, std::string(kNoSanctumEntries)});
}

} // namespace sandbox
