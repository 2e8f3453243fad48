/*
 * Runs a player's town quests on two stored JSON documents: the quest list and the state of the
 * one running quest. A handler checks its argument, has Load read and check both documents, works
 * on that copy in memory, and keeps its changes only by calling Save, which writes both back.
 * StateOf then works out the answer from the state and the current time, so whether a reward is
 * due is computed on each call and not stored. Rule breaks by the player are answered as a normal
 * value with error set, while malformed arguments and unreadable data fail the script.
 */
#include "sandbox/backend/TownQuestFunctions.h"

#include "engine/DateText.h"
#include "protocol/TownQuestResult.h"
#include "sandbox/backend/DailyMissionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using engine::Json;
using protocol::TownQuestResult;
using namespace std::chrono;

// The first code blames the caller's argument, the second the player's stored data or, in
// StartTownQuest, a duration out of bounds.
constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";

// The order matters, since a quest is addressed by its position. Amounts are texts because Amount
// turns down JSON numbers, and Load would then refuse the whole list.
Json DefaultQuests() {
    Json quests = Json::array();
    const struct {
        const char* name;
        int minutes;
        const char* amount;
    } defaults[] = {
        {"TownQuest_Patrol", 30, "200"}, {"TownQuest_Supplies", 60, "500"}, {"TownQuest_Ruins", 120, "1000"}};
    for (const auto& d : defaults)
        quests.push_back(Json{{"name", d.name},
                              {"duration", d.minutes},
                              {"completed", false},
                              {"reward", Json{{"GD", d.amount}}}});
    return quests;
}

// Holds all three members Load insists on, so it can be saved as it stands. An activeQuest of -1
// is the mark for none, as 0 is already the first quest.
Json NoQuestRunning() {
    return Json{{"activeQuest", -1}, {"endTimeReward", ""}, {"watchAd", false}};
}

// The reward's amount text as a whole positive amount.
std::optional<std::int32_t> Amount(const Json& text) {
    // Amounts kept as JSON numbers are refused too; only texts are parsed.
    if (!text.is_string())
        return std::nullopt;
    const std::string value = text.get<std::string>();
    std::int32_t amount = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), amount);
    // The whole text must be the number: "200" gives 200, while "200x", "+5", " 5" and "0" give
    // none. A text such as "3000000000" does not fit 32 bits and is refused through the error
    // code.
    if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || amount < 1)
        return std::nullopt;
    return amount;
}

// The player's list and the running quest's state, checked member by member; none without a list.
struct Document {
    Json quests;
    // The permission the list was stored with, carried along so that Save writes it back
    // unchanged.
    std::string permission;
    Json state;
};

// Has three outcomes that callers must tell apart: an error when stored data is unreadable, an
// empty optional when the player has no list, and a document whose members have the types the
// handlers read without checking again.
engine::Result<std::optional<Document>> Load(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kTownQuestsKey);
    if (!stored)
        return std::optional<Document>{};
    auto quests = engine::ParseJson(stored->Value);
    if (!quests || !quests->is_array())
        return engine::Error{"the town quests are not an array"};
    for (const Json& quest : *quests) {
        // The object test comes first because the lookups after it need an object. A missing
        // member is read as null and so fails its own type test.
        const bool shaped = quest.is_object() && quest.value("name", Json()).is_string() &&
                            quest.value("duration", Json()).is_number_integer() &&
                            quest.value("completed", Json()).is_boolean() &&
                            quest.value("reward", Json()).is_object();
        if (!shaped)
            return engine::Error{"a town quest is not readable"};
        // Checking each amount here lets ClaimTownQuest use it directly, without meeting a bad one
        // after part of the reward is granted.
        for (const auto& [code, amount] : quest["reward"].items())
            if (!Amount(amount))
                return engine::Error{"a town quest's reward in " + code + " is not a positive amount text"};
    }
    // A list without a stored state is normal and means that no quest is running.
    Json state = NoQuestRunning();
    if (const auto kept = context.store.GetValue(context.playFabId, DataKind::Internal, kTownQuestStateKey)) {
        auto json = engine::ParseJson(kept->Value);
        // A missing member turns up as null here and fails its type test. The end time is only
        // known to be a text after this; whether it is a date is left to EndOf.
        const bool shaped = json && json->is_object() && (*json)["activeQuest"].is_number_integer() &&
                            (*json)["endTimeReward"].is_string() && (*json)["watchAd"].is_boolean();
        if (!shaped)
            return engine::Error{"the running town quest's state is not readable"};
        state = std::move(*json);
    }
    const auto active = state["activeQuest"].get<std::int64_t>();
    // With three quests, -1 to 2 pass and 3 is an error. The comparison is made in 64 bits, before
    // StateOf narrows the number to 32.
    if (active < -1 || active >= static_cast<std::int64_t>(quests->size()))
        return engine::Error{"the running town quest is not on the list"};
    return std::optional<Document>{Document{std::move(*quests), stored->Permission, std::move(state)}};
}

// Writes both documents even if only one changed, so callers need not track which one they
// touched. The state is always stored as "Private", whatever the list's permission is.
void Save(FunctionContext& context, const Document& document) {
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kTownQuestsKey,
                          engine::DumpJson(document.quests), document.permission, context.now);
    context.store.SetData(context.playFabId, DataKind::Internal, kTownQuestStateKey,
                          engine::DumpJson(document.state), "Private", context.now);
}

// None when the text is not a date. StateOf then treats the quest as not due, while
// HandlerTownQuestAD fails, as it has no time left to halve.
std::optional<engine::UtcTime> EndOf(const Json& state) {
    auto end = engine::FromInvariantText(state["endTimeReward"].get<std::string>());
    return end ? std::optional<engine::UtcTime>(*end) : std::nullopt;
}

std::int64_t ActiveOf(const Json& state) {
    return state["activeQuest"].get<std::int64_t>();
}

// The reward is due from the exact end time on: a quest ending at 10:30:00 is claimable at
// 10:30:00. Both this answer and ClaimTownQuest's check use the same rule, so they agree for the
// same moment.
TownQuestResult StateOf(const Json& state, engine::UtcTime now) {
    TownQuestResult result;
    result.activeQuest = static_cast<std::int32_t>(ActiveOf(state));
    result.endTimeReward = state["endTimeReward"].get<std::string>();
    result.watchAd = state["watchAd"].get<bool>();
    const auto end = EndOf(state);
    result.reward = result.activeQuest != -1 && end && now >= *end;
    return result;
}

// The record is written to text first and that text is wrapped as a JSON string, so the caller
// receives a string to parse and not an object.
FunctionOutcome Answer(const TownQuestResult& state) {
    return FunctionOutcome::Value(Json(engine::WriteRecord(state)));
}

// Only the error members are set. The others keep the record's defaults and do not show the
// player's real state.
FunctionOutcome Refusal(std::string_view message) {
    TownQuestResult state;
    state.error = true;
    state.errorMessage = std::string(message);
    return Answer(state);
}

FunctionOutcome BadArgument(std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + reason);
}

// A result means the caller must return it at once; none means go on. An explicit JSON null counts
// as no argument.
std::optional<FunctionOutcome> RefuseArgument(std::string_view function, const FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return BadArgument(function, "it takes no argument");
    return std::nullopt;
}

// None means a malformed argument. Negative numbers within 32 bits pass and are later answered by
// FindQuest as an unknown quest.
std::optional<std::int32_t> QuestNumber(const FunctionContext& context) {
    if (!context.argument || !context.argument->is_number_integer())
        return std::nullopt;
    const auto number = context.argument->get<std::int64_t>();
    // Checked before narrowing, since 4294967296 cut to 32 bits would become 0 and name the first
    // quest.
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// The pointer leads into the document itself, so a change made through it is part of what Save
// writes. It must not outlive the document.
Json* FindQuest(Document& document, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= document.quests.size())
        return nullptr;
    return &document.quests[static_cast<std::size_t>(index)];
}

// Runs step on the loaded document; the common refusals and script errors come first.
template <class Step>
FunctionOutcome WithDocument(std::string_view function, FunctionContext& context, Step&& step) {
    auto document = Load(context);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, std::string(function) + ": " + document.error());
    // Having no list yet is an expected case, so it is answered as a refusal and not as a script
    // error.
    if (!*document)
        return Refusal(kNoTownQuests);
    // The first dereference opens the result, the second the optional. The step works on a local
    // copy, and what it changes is lost unless it calls Save.
    return step(**document);
}

FunctionOutcome CreateTownQuests(FunctionContext& context) {
    if (auto refused = RefuseArgument(kCreateTownQuests, context))
        return *refused;
    // Loads directly instead of through WithDocument, because a missing list is the very case to
    // handle here and not a refusal.
    auto document = Load(context);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, std::string(kCreateTownQuests) + ": " + document.error());
    // An existing list is left untouched, so repeated calls do not wipe progress. Creating the
    // list also overwrites any state left without one.
    if (!*document)
        Save(context, Document{DefaultQuests(), "Private", NoQuestRunning()});
    return FunctionOutcome::Value(true);
}

FunctionOutcome StartTownQuest(FunctionContext& context) {
    const auto number = QuestNumber(context);
    if (!number)
        return BadArgument(kStartTownQuest, "expected a quest index");
    return WithDocument(kStartTownQuest, context, [&](Document& document) {
        Json* quest = FindQuest(document, *number);
        if (!quest)
            return Refusal(kUnknownQuest);
        // One quest blocks all others until it is claimed or reset, even when its time is already
        // over.
        if (ActiveOf(document.state) != -1)
            return Refusal(kQuestRunning);
        if ((*quest)["completed"].get<bool>())
            return Refusal(kQuestDone);
        const auto minutes = (*quest)["duration"].get<std::int64_t>();
        // The limit is 10080 minutes. It also keeps the addition to the current time below in a
        // sensible range; 0 is allowed and makes the quest due at once.
        if (minutes < 0 || minutes > 7 * 24 * 60)
            return FunctionOutcome::Fail(kInvalidData, std::string(kStartTownQuest) +
                                                           ": a quest lasts 0 minutes to a week");
        document.state["activeQuest"] = *number;
        document.state["endTimeReward"] =
            engine::ToInvariantText(context.now + std::chrono::minutes{minutes});
        // Each start gives the quest its own advert.
        document.state["watchAd"] = false;
        Save(context, document);
        return Answer(StateOf(document.state, context.now));
    });
}

FunctionOutcome TownQuestIsClaimable(FunctionContext& context) {
    if (auto refused = RefuseArgument(kTownQuestIsClaimable, context))
        return *refused;
    return WithDocument(kTownQuestIsClaimable, context,
                        [&](Document& document) { return Answer(StateOf(document.state, context.now)); });
}

FunctionOutcome HandlerTownQuestAD(FunctionContext& context) {
    if (auto refused = RefuseArgument(kHandlerTownQuestAD, context))
        return *refused;
    return WithDocument(kHandlerTownQuestAD, context, [&](Document& document) {
        if (ActiveOf(document.state) == -1)
            return Refusal(kNoActiveQuest);
        if (document.state["watchAd"].get<bool>())
            return Refusal(kAdUsed);
        // Load only proved that the end is a text, so a text that is no date has to be caught
        // here.
        const auto end = EndOf(document.state);
        if (!end)
            return FunctionOutcome::Fail(kInvalidData, std::string(kHandlerTownQuestAD) +
                                                           ": the running quest has no readable end");
        // The time left is cut to whole seconds and then halved: 20 minutes become 10, and 61
        // seconds become 30. A quest already due keeps its end, but its advert is still used up.
        if (*end > context.now)
            document.state["endTimeReward"] =
                engine::ToInvariantText(context.now + duration_cast<seconds>(*end - context.now) / 2);
        document.state["watchAd"] = true;
        Save(context, document);
        return Answer(StateOf(document.state, context.now));
    });
}

FunctionOutcome ClaimTownQuest(FunctionContext& context) {
    const auto number = QuestNumber(context);
    if (!number)
        return BadArgument(kClaimTownQuest, "expected a quest index");
    return WithDocument(kClaimTownQuest, context, [&](Document& document) {
        Json* quest = FindQuest(document, *number);
        // Refusing a number off the list first also stops -1, which would otherwise equal the
        // active number when no quest runs.
        if (!quest)
            return Refusal(kUnknownQuest);
        if (ActiveOf(document.state) != *number)
            return Refusal(kNotActiveQuest);
        // An end that is not a date also lands here, as StateOf never calls such a quest due.
        if (!StateOf(document.state, context.now).reward)
            return Refusal(kRewardNotDue);
        PlayerInventoryStore inventory = context.inventory();
        for (const auto& [code, amount] : (*quest)["reward"].items()) {
            // The amount can be opened without a test because Load refused any list with an
            // unreadable one.
            const auto granted = inventory.AddCurrency(code, *Amount(amount));
            if (!granted.ok()) // undoes the grants made so far
                throw std::runtime_error(std::string(kClaimTownQuest) + ": " + granted.error().message);
        }
        (*quest)["completed"] = true;
        // With no quest active, a second claim gets kNotActiveQuest, and the completed mark keeps
        // the quest from being started again until the reset.
        document.state = NoQuestRunning();
        Save(context, document);
        MarkTownQuestMission(context);
        return Answer(StateOf(document.state, context.now));
    });
}

FunctionOutcome ResetTownQuests(FunctionContext& context) {
    if (auto refused = RefuseArgument(kResetTownQuests, context))
        return *refused;
    auto document = Load(context);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, std::string(kResetTownQuests) + ": " + document.error());
    // Without a list there is nothing to clear, and the call still answers true. A quest that is
    // running or due but unclaimed is dropped without its reward.
    if (*document) {
        for (Json& quest : (*document)->quests)
            quest["completed"] = false;
        (*document)->state = NoQuestRunning();
        Save(context, **document);
    }
    return FunctionOutcome::Value(true);
}

} // namespace

// The registered names are the same constants the handlers put into their error messages.
void RegisterTownQuestFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kCreateTownQuests), &CreateTownQuests);
    backend.RegisterCloudScript(std::string(kStartTownQuest), &StartTownQuest);
    backend.RegisterCloudScript(std::string(kTownQuestIsClaimable), &TownQuestIsClaimable);
    backend.RegisterCloudScript(std::string(kHandlerTownQuestAD), &HandlerTownQuestAD);
    backend.RegisterCloudScript(std::string(kClaimTownQuest), &ClaimTownQuest);
    backend.RegisterCloudScript(std::string(kResetTownQuests), &ResetTownQuests);
}

} // namespace sandbox
