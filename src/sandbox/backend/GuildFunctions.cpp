/*
 * Answers the guild's hosted functions: a handler reads its argument, lets GuildGroups apply the
 * membership rules and answers with a value or a ResponseBody. A refusal sent as a result keeps
 * the writes made before it, while a script error undoes them, so the handlers check first and
 * write last. SetDocuments connects the document writer and then seeds the guilds listed in the
 * content, rows first and documents after the commit.
 */
#include "sandbox/backend/GuildFunctions.h"

#include "engine/Log.h"
#include "protocol/GuildRecords.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrant.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <charconv>
#include <string>

namespace sandbox {

namespace {

using engine::Json;

FunctionOutcome BadArgument(const char* what) {
    return FunctionOutcome::Fail("InvalidArgument", what);
}

FunctionOutcome GetGuildMembers(FunctionContext& context) {
    return FunctionOutcome::Value(GuildGroups(context).MembersReply());
}

FunctionOutcome CreateGuild(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return BadArgument("CreateGuild takes {\"type\", \"name\"}");
    auto request = engine::ReadRecord<protocol::GuildCreateRequest>(*record);
    if (!request)
        return BadArgument("CreateGuild takes {\"type\", \"name\"}");
    const std::string& type = request.value().type;
    const std::string& name = request.value().name;
    // The type is also the currency: it picks the price below and goes unchanged to
    // SubtractCurrency.
    if (type != "GD" && type != "GM")
        return ResponseRefusal(kGuildBadType);
    GuildGroups groups(context);
    // Create repeats none of the next three checks, so a valid name, a caller without a guild and
    // a free name must be settled before it runs.
    if (auto refusal = GuildGroups::NameRefusal(name))
        return ResponseRefusal(*refusal);
    if (groups.CallerInGuild())
        return ResponseRefusal(kGuildInGuild);
    if (groups.NameTaken(name))
        return ResponseRefusal(kGuildNameTaken);
    const auto data = context.store.GetTitleData({std::string(kGuildCostKey)});
    const std::string* text = platform::backend::FindValue(data, kGuildCostKey);
    // A missing cost entry and one that cannot be read both become an error here, and so the price
    // -1 below.
    auto cost = text ? engine::ReadRecord<protocol::GuildCost>(*text)
                     : engine::Result<protocol::GuildCost>(engine::Error{"no GuildCost"});
    // Zero is a real price and founds without a charge; a negative one refuses. With gold 500 and
    // gems 20, GD costs 500 and GM costs 20.
    const std::int32_t price = cost ? (type == "GD" ? cost.value().gold : cost.value().gems) : -1;
    if (price < 0)
        return ResponseRefusal(kGuildNoPrice);
    // The charge comes last of the checks: a refusal after it would keep the founding's writes.
    if (price > 0 && !context.inventory().SubtractCurrency(type, price).ok())
        return ResponseRefusal(type == "GD" ? kGuildNotEnoughGold : kGuildNotEnoughGems);
    const auto key = groups.Create(name);
    protocol::ResponseBody body;
    body.result = engine::DumpJson(Json{{"Group", {{"Id", key.Id}, {"Type", key.Type}}},
                                        {"GroupName", name},
                                        {"AdminRoleId", GuildGroups::kAdminsRole},
                                        {"MemberRoleId", GuildGroups::kMembersRole}});
    return ResponseAnswer(body);
}

FunctionOutcome AcceptInviation(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    // An absent argument and a record without a readable key meet in one error, so a single check
    // covers both.
    auto key = record ? engine::ReadRecord<protocol::GuildEntityKey>(*record)
                      : engine::Result<protocol::GuildEntityKey>(engine::Error{"no key"});
    if (!key)
        return BadArgument("AcceptInviation takes the group's {\"Id\", \"Type\"}");
    // AcceptInvitation returns a text when it refuses and nothing once the player has joined, so a
    // filled value is the failure.
    if (auto refusal = GuildGroups(context).AcceptInvitation({key.value().Id, key.value().Type}))
        return ResponseRefusal(*refusal);
    return ResponseAnswer(protocol::ResponseBody{});
}

// A quest's first target, as a number or its decimal text; none for a quest without one.
std::optional<std::int64_t> FirstTarget(const Json& quest) {
    const auto args = quest.find("args");
    if (args == quest.end() || !args->is_object() || args->empty())
        return std::nullopt;
    const Json& target = args->begin().value();
    if (target.is_number_integer())
        return target.get<std::int64_t>();
    if (target.is_string()) {
        const std::string& text = target.get_ref<const std::string&>();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be a number: "25" gives 25, while "25x" stops at the x and counts as
        // no target, as does a number too large for 64 bits.
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    return std::nullopt;
}

FunctionOutcome ClaimMissionRewardGuild(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    // Only the name is taken from the argument. The progress that counts is read from the guild's
    // document, so the figure the client sends has no effect.
    const std::string questName =
        record && record->is_object() && record->contains("name") && (*record)["name"].is_string()
            ? (*record)["name"].get<std::string>()
            : std::string();
    if (questName.empty())
        return BadArgument("ClaimMissionRewardGuild takes {\"name\", \"progress\", \"missionType\"}");
    const auto guild = GuildGroups(context).GuildOfCaller();
    if (!guild || !guild->isAdmin)
        return ResponseRefusal(kGuildClaimNotAdmin);
    const auto document =
        context.documents ? context.documents->Read(GuildGroups::kCollection, guild->name) : std::nullopt;
    // The document holds the quests as JSON text, so they are parsed into a local copy, changed
    // there and turned back into text at the end.
    auto quests = document && document->contains("quests") && (*document)["quests"].is_string()
                      ? engine::ParseJson((*document)["quests"].get<std::string>())
                      : engine::Result<Json>(engine::Error{"no quests"});
    Json* missions = nullptr;
    if (quests && quests->is_object())
        if (auto found = quests->find("Missions"); found != quests->end() && found->is_object())
            missions = &*found;
    Json* quest = nullptr;
    if (missions)
        for (auto& [key, entry] : missions->items())
            if (entry.is_object() && entry.value("name", "") == questName) {
                // Points into the parsed quests, which must therefore stay in place until they are
                // written back; a change made through this pointer is a change to that copy.
                quest = &entry;
                break;
            }
    if (!quest)
        return ResponseRefusal(kGuildQuestMissing);
    // This mark is what keeps a quest from being paid twice, so it is tested before any reward is
    // granted.
    if (quest->value("completed", false))
        return ResponseRefusal(kGuildQuestClaimed);
    const auto target = FirstTarget(*quest);
    const auto progress = quest->find("progress");
    // Reaching the target exactly is enough: with a target of 10, progress 9 is refused and 10 is
    // paid. Progress must be a JSON integer, though the target may also be text.
    if (!target || progress == quest->end() || !progress->is_number_integer() ||
        progress->get<std::int64_t>() < *target)
        return ResponseRefusal(kGuildQuestBelowTarget);
    const Json reward = quest->value("reward", Json::object());
    for (const std::string& member : guild->members) {
        // The member takes the caller's place in a context of his own, with the same store, clock,
        // economy and documents but no argument.
        FunctionContext paid{member,      std::nullopt,    context.store,
                             context.now, context.economy, context.documents};
        // The first failure ends the payout and becomes the function's outcome, before the quest
        // is marked as completed.
        if (auto failed = GrantRewards(paid, reward))
            return std::move(*failed);
    }
    (*quest)["completed"] = true;
    // The document writer cannot be null here, since without it no quest would have been found.
    // Only the quests field is handed over.
    context.documents->Merge(GuildGroups::kCollection, guild->name,
                             Json{{"quests", engine::DumpJson(*quests)}});
    return ResponseAnswer(protocol::ResponseBody{});
}

} // namespace

void RegisterGuildFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kGetGuildMembers), GetGuildMembers);
    backend.RegisterFunction(std::string(kCreateGuild), CreateGuild);
    backend.RegisterFunction(std::string(kAcceptInviation), AcceptInviation);
    backend.RegisterFunction(std::string(kClaimMissionRewardGuild), ClaimMissionRewardGuild);
}

void SandboxBackend::SetDocuments(DocumentWriter* documents) {
    // Set before the content is looked at, so the writer is connected even when there are no
    // guilds to seed or the list is malformed.
    documents_ = documents;
    const auto section = content_.find("guilds");
    if (section == content_.end())
        return;
    if (!section->is_array()) {
        engine::Log::Warning("Sandbox content: \"guilds\" is not a list of guilds; ignored");
        return;
    }
    // Seed also returns true for a guild stored at an earlier start, so such a guild gets its
    // document back below if it is missing.
    std::vector<std::string> seeded;
    try {
        Database::Transaction transaction(store_->database());
        // Without a document writer this instance changes rows alone. The caller is empty because
        // neither Seed nor EnsureDocument looks at it.
        GuildGroups groups(*store_, nullptr, "", Now());
        for (const Json& guild : *section)
            if (groups.Seed(guild))
                seeded.push_back(guild.value("name", ""));
        transaction.Commit();
        // Documents wait for the commit, so a store failure while seeding leaves no document for a
        // guild whose rows were not kept.
        GuildGroups writer(*store_, documents_, "", Now());
        for (const std::string& name : seeded)
            writer.EnsureDocument(name);
    } catch (const StoreError& error) {
        engine::Log::Error("Sandbox content: the guilds cannot be seeded: {}", error.what());
    }
}

} // namespace sandbox
