#include "sandbox/backend/TownQuestFunctions.h"

#include "engine/DateText.h"
#include "protocol/TownQuestResult.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <limits>
#include <optional>
#include <string>

namespace sandbox {

namespace {

using engine::Json;
using protocol::TownQuestResult;
using namespace std::chrono;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";

Json DefaultQuests() {
    Json quests = Json::array();
    const struct { int quest, minutes, amount; } defaults[] = {{1, 30, 200}, {2, 60, 500}, {3, 120, 1000}};
    for (const auto& d : defaults)
        quests.push_back(Json{{"quest", d.quest},
                              {"minutes", d.minutes},
                              {"currency", "GD"},
                              {"amount", d.amount},
                              {"claimed", false}});
    return Json{{"activeQuest", 0}, {"endTimeReward", ""}, {"watchAd", false}, {"Quests", quests}};
}

// The player's document, checked member by member; none when there is none.
struct Document {
    Json json;
    std::string permission;
};

engine::Result<std::optional<Document>> Load(FunctionContext& context) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, kTownQuestsKey);
    if (!stored)
        return std::optional<Document>{};
    auto json = engine::ParseJson(stored->Value);
    const bool shaped = json && json->is_object() && (*json)["activeQuest"].is_number_integer() &&
                        (*json)["endTimeReward"].is_string() && (*json)["watchAd"].is_boolean() &&
                        (*json)["Quests"].is_array();
    if (!shaped)
        return engine::Error{"the town-quest document is not readable"};
    for (const Json& quest : (*json)["Quests"])
        if (!quest.is_object() || !quest.value("quest", Json()).is_number_integer() ||
            !quest.value("minutes", Json()).is_number_integer() ||
            !quest.value("currency", Json()).is_string() ||
            !quest.value("amount", Json()).is_number_integer() ||
            !quest.value("claimed", Json()).is_boolean())
            return engine::Error{"a town quest of the document is not readable"};
    return std::optional<Document>{Document{std::move(*json), stored->Permission}};
}

void Save(FunctionContext& context, const Document& document) {
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kTownQuestsKey,
                          engine::DumpJson(document.json), document.permission, context.now);
}

std::optional<engine::UtcTime> EndOf(const Json& document) {
    auto end = engine::FromInvariantText(document["endTimeReward"].get<std::string>());
    return end ? std::optional<engine::UtcTime>(*end) : std::nullopt;
}

TownQuestResult StateOf(const Json& document, engine::UtcTime now) {
    TownQuestResult state;
    state.activeQuest = document["activeQuest"].get<std::int32_t>();
    state.endTimeReward = document["endTimeReward"].get<std::string>();
    state.watchAd = document["watchAd"].get<bool>();
    const auto end = EndOf(document);
    state.reward = state.activeQuest != 0 && end && now >= *end;
    return state;
}

FunctionOutcome Answer(const TownQuestResult& state) {
    return FunctionOutcome::Value(Json(engine::WriteRecord(state)));
}

FunctionOutcome Refusal(std::string_view message) {
    TownQuestResult state;
    state.error = true;
    state.errorMessage = std::string(message);
    return Answer(state);
}

FunctionOutcome BadArgument(std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + reason);
}

std::optional<FunctionOutcome> RefuseArgument(std::string_view function, const FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return BadArgument(function, "it takes no argument");
    return std::nullopt;
}

std::optional<std::int32_t> QuestNumber(const FunctionContext& context) {
    if (!context.argument || !context.argument->is_number_integer())
        return std::nullopt;
    const auto number = context.argument->get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

Json* FindQuest(Json& document, std::int32_t number) {
    for (Json& quest : document["Quests"])
        if (quest["quest"].get<std::int64_t>() == number)
            return &quest;
    return nullptr;
}

// Runs step on the loaded document; the common refusals and script errors come first.
template <class Step>
FunctionOutcome WithDocument(std::string_view function, FunctionContext& context, Step&& step) {
    auto document = Load(context);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, std::string(function) + ": " + document.error());
    if (!*document)
        return Refusal(kNoTownQuests);
    return step(**document);
}

FunctionOutcome CreateTownQuests(FunctionContext& context) {
    if (auto refused = RefuseArgument(kCreateTownQuests, context))
        return *refused;
    auto document = Load(context);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, std::string(kCreateTownQuests) + ": " + document.error());
    if (!*document)
        Save(context, Document{DefaultQuests(), "Private"});
    return FunctionOutcome::Value(true);
}

FunctionOutcome StartTownQuest(FunctionContext& context) {
    const auto number = QuestNumber(context);
    if (!number)
        return BadArgument(kStartTownQuest, "expected a quest number");
    return WithDocument(kStartTownQuest, context, [&](Document& document) {
        Json* quest = FindQuest(document.json, *number);
        if (!quest)
            return Refusal(kUnknownQuest);
        if (document.json["activeQuest"].get<std::int64_t>() != 0)
            return Refusal(kQuestRunning);
        if ((*quest)["claimed"].get<bool>())
            return Refusal(kQuestDone);
        const auto minutes = (*quest)["minutes"].get<std::int64_t>();
        if (minutes < 0 || minutes > 7 * 24 * 60)
            return FunctionOutcome::Fail(kInvalidData, std::string(kStartTownQuest) +
                                                           ": a quest lasts 0 minutes to a week");
        document.json["activeQuest"] = *number;
        document.json["endTimeReward"] = engine::ToInvariantText(context.now + std::chrono::minutes{minutes});
        document.json["watchAd"] = false;
        Save(context, document);
        return Answer(StateOf(document.json, context.now));
    });
}

FunctionOutcome TownQuestIsClaimable(FunctionContext& context) {
    if (auto refused = RefuseArgument(kTownQuestIsClaimable, context))
        return *refused;
    return WithDocument(kTownQuestIsClaimable, context,
                        [&](Document& document) { return Answer(StateOf(document.json, context.now)); });
}

FunctionOutcome HandlerTownQuestAD(FunctionContext& context) {
    if (auto refused = RefuseArgument(kHandlerTownQuestAD, context))
        return *refused;
    return WithDocument(kHandlerTownQuestAD, context, [&](Document& document) {
        if (document.json["activeQuest"].get<std::int64_t>() == 0)
            return Refusal(kNoActiveQuest);
        if (document.json["watchAd"].get<bool>())
            return Refusal(kAdUsed);
        const auto end = EndOf(document.json);
        if (!end)
            return FunctionOutcome::Fail(kInvalidData, std::string(kHandlerTownQuestAD) +
                                                           ": the running quest has no readable end");
        if (*end > context.now)
            document.json["endTimeReward"] =
                engine::ToInvariantText(context.now + duration_cast<seconds>(*end - context.now) / 2);
        document.json["watchAd"] = true;
        Save(context, document);
        return Answer(StateOf(document.json, context.now));
    });
}

FunctionOutcome ClaimTownQuest(FunctionContext& context) {
    const auto number = QuestNumber(context);
    if (!number)
        return BadArgument(kClaimTownQuest, "expected a quest number");
    return WithDocument(kClaimTownQuest, context, [&](Document& document) {
        Json* quest = FindQuest(document.json, *number);
        if (!quest)
            return Refusal(kUnknownQuest);
        if (document.json["activeQuest"].get<std::int64_t>() != *number)
            return Refusal(kNotActiveQuest);
        if (!StateOf(document.json, context.now).reward)
            return Refusal(kRewardNotDue);
        const auto amount = (*quest)["amount"].get<std::int64_t>();
        if (amount < 1 || amount > std::numeric_limits<std::int32_t>::max())
            return FunctionOutcome::Fail(kInvalidData, std::string(kClaimTownQuest) +
                                                           ": a quest's reward is a positive amount");
        const auto granted = context.inventory().AddCurrency((*quest)["currency"].get<std::string>(),
                                                             static_cast<std::int32_t>(amount));
        if (!granted.ok())
            return FunctionOutcome::Fail(kInvalidData,
                                         std::string(kClaimTownQuest) + ": " + granted.error().message);
        (*quest)["claimed"] = true;
        document.json["activeQuest"] = 0;
        document.json["endTimeReward"] = "";
        document.json["watchAd"] = false;
        Save(context, document);
        return Answer(StateOf(document.json, context.now));
    });
}

} // namespace

void RegisterTownQuestFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kCreateTownQuests), &CreateTownQuests);
    backend.RegisterCloudScript(std::string(kStartTownQuest), &StartTownQuest);
    backend.RegisterCloudScript(std::string(kTownQuestIsClaimable), &TownQuestIsClaimable);
    backend.RegisterCloudScript(std::string(kHandlerTownQuestAD), &HandlerTownQuestAD);
    backend.RegisterCloudScript(std::string(kClaimTownQuest), &ClaimTownQuest);
}

} // namespace sandbox
