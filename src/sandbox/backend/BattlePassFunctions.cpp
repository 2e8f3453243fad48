/*
 * Keeps a player's battle pass as one JSON record: creating it from the season's title data,
 * raising its tier with experience and paying out its items. The functions share no memory; each
 * reads the stored record, changes its copy and writes the whole record back. Creation must come
 * first, because claiming is refused and experience is dropped while no pass is stored. Tiers rise
 * in AddBattlePassExperience, and ClaimBattlePass then compares them with each item's tier.
 */
#include "sandbox/backend/BattlePassFunctions.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrants.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

// A missing field or one that does not read as a 32-bit integer gives 0, so callers need no
// separate check.
std::int32_t IntOf(const Json& record, const char* field) {
    const auto found = record.find(field);
    return found == record.end() ? 0 : engine::JsonInt32(*found, false).value_or(0);
}

// A stored value that is not a JSON object is treated like no pass at all, so CreateBattlePass
// writes a new one over it.
std::optional<Json> StoredPass(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kBattlePassKey);
    if (!stored)
        return std::nullopt;
    auto parsed = engine::ParseJson(stored->Value);
    if (!parsed || !parsed->is_object()) {
        engine::Log::Warning("Sandbox backend: the \"{}\" of {} is not a pass", kBattlePassKey,
                             context.playFabId);
        return std::nullopt;
    }
    return std::move(parsed).value();
}

void WritePass(FunctionContext& context, const Json& pass) {
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kBattlePassKey, engine::DumpJson(pass),
                          "Private", context.now);
}

std::optional<Json> Season(FunctionContext& context) {
    for (const auto& [key, value] : context.store.GetTitleData({std::string(kBattlePassSeasonKey)}))
        if (key == kBattlePassSeasonKey)
            if (auto parsed = engine::ParseJson(value); parsed && parsed->is_object())
                return std::move(parsed).value();
    return std::nullopt;
}

// The end must lie strictly after now. An end date that does not read counts as ended, which makes
// CreateBattlePass replace the pass.
bool Running(const Json& pass, engine::UtcTime now) {
    const auto end = engine::FromInvariantText(pass.value("endDate", std::string()));
    return pass.value("started", false) && end && *end > now;
}

FunctionOutcome CreateBattlePass(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kCreateBattlePass, context))
        return std::move(*refused);
    std::optional<Json> pass = StoredPass(context);
    // A running pass is answered as stored, so repeated calls keep its experience and claimed
    // marks. Otherwise the new record replaces the old one whole, including items not yet claimed.
    if (!pass || !Running(*pass, context.now)) {
        const auto season = Season(context);
        if (!season)
            return ResponseRefusal(kNoBattlePass);
        Json made = Json::object();
        for (const char* track : {"normalBattlePassItems", "premiumBattlePassItems"}) {
            made[track] = Json::array();
            if (season->contains(track) && (*season)[track].is_array())
                for (Json item : (*season)[track]) {
                    // The loop copies each item, so the season's data stays as it was while the
                    // player's copy gets its own claimed mark.
                    item["claimed"] = false;
                    made[track].push_back(std::move(item));
                }
        }
        // A season without a readable "tiers" gives 0, and such a pass never leaves tier 0.
        made["tiers"] = IntOf(*season, "tiers");
        made["currentTier"] = 0;
        made["exp"] = 0;
        made["endDate"] = engine::ToInvariantText(context.now + std::chrono::days{kSeasonDays});
        made["started"] = true;
        made["version"] = season->value("version", 1.0);
        WritePass(context, made);
        pass = std::move(made);
    }
    protocol::ResponseBody body;
    // The pass goes into the body as JSON text, so the reader parses the body first and its result
    // after that.
    body.result = engine::DumpJson(*pass);
    return ResponseAnswer(body);
}

FunctionOutcome ClaimBattlePass(FunctionContext& context) {
    if (auto refused = RefuseAnyArgument(kClaimBattlePass, context))
        return std::move(*refused);
    std::optional<Json> pass = StoredPass(context);
    if (!pass)
        return ResponseRefusal(kNoBattlePass);
    PlayerInventoryStore inventory = context.inventory();
    bool premium = false;
    // Owning one instance of the premium item opens the premium track, whenever it was acquired:
    // the next claim also covers the premium items of tiers already reached.
    for (const auto& item : inventory.Items())
        premium = premium || item.ItemId == kPremiumItem;
    const std::int32_t reached = IntOf(*pass, "currentTier");
    Json granted = Json::array();
    for (const char* track : {"normalBattlePassItems", "premiumBattlePassItems"}) {
        if (std::string_view(track) == "premiumBattlePassItems" && !premium)
            continue;
        if (!pass->contains(track) || !(*pass)[track].is_array())
            continue;
        for (Json& item : (*pass)[track]) {
            // The tier in progress counts as reached: with currentTier 2, items of tiers 0, 1 and
            // 2 can be claimed. An item without a tier reads as 0 and can be claimed at once.
            if (!item.is_object() || item.value("claimed", false) || IntOf(item, "tier") > reached)
                continue;
            const std::string itemId = item.value("itemId", std::string());
            const std::string catalog = item.value("catalog", std::string());
            const std::int32_t amount = IntOf(item, "amount");
            // An item that names nothing to grant is passed over and stays unclaimed.
            if (itemId.empty() || amount <= 0)
                continue;
            // Earlier items may already have been granted here, so a failure throws instead of
            // answering a refusal. The claimed marks are still only in this copy, and WritePass is
            // not reached.
            if (const auto failed = GrantReward(context, inventory, catalog, itemId, amount))
                throw std::runtime_error("the pass cannot grant " + itemId + ": " + *failed);
            item["claimed"] = true;
            // Copied after the mark is set, so the answer lists the item as claimed.
            granted.push_back(item);
        }
    }
    if (granted.empty())
        return ResponseRefusal(kNothingToClaim);
    WritePass(context, *pass);
    protocol::ResponseBody body;
    body.result = engine::DumpJson(Json{{"battlePassItems", granted}, {"battlePass", *pass}});
    return ResponseAnswer(body);
}

} // namespace

void AddBattlePassExperience(FunctionContext& context, std::int32_t experience) {
    std::optional<Json> pass = StoredPass(context);
    if (!pass || experience <= 0)
        return;
    // The sum is held in 64 bits so that a large reward cannot overflow it.
    std::int64_t exp = static_cast<std::int64_t>(IntOf(*pass, "exp")) + experience;
    std::int32_t tier = IntOf(*pass, "currentTier");
    const std::int32_t tiers = IntOf(*pass, "tiers");
    // One reward can cross several tiers: at tier 3 with 800 exp, 2500 more makes 3300, which ends
    // at tier 6 with 300 if the pass has that many tiers. At the last tier the rest is kept only
    // up to kExpPerTier, so 1300 is stored as 1000.
    while (exp >= kExpPerTier && tier < tiers) {
        exp -= kExpPerTier;
        ++tier;
    }
    (*pass)["exp"] = tier >= tiers ? std::min<std::int64_t>(exp, kExpPerTier) : exp;
    (*pass)["currentTier"] = tier;
    WritePass(context, *pass);
}

void RegisterBattlePassFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kCreateBattlePass), &CreateBattlePass);
    backend.RegisterFunction(std::string(kClaimBattlePass), &ClaimBattlePass);
}

} // namespace sandbox
