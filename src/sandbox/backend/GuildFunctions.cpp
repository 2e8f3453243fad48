#include "sandbox/backend/GuildFunctions.h"

#include "engine/Log.h"
#include "protocol/GuildRecords.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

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
    if (type != "GD" && type != "GM")
        return ResponseRefusal(kGuildBadType);
    GuildGroups groups(context);
    if (auto refusal = GuildGroups::NameRefusal(name))
        return ResponseRefusal(*refusal);
    if (groups.CallerInGuild())
        return ResponseRefusal(kGuildInGuild);
    if (groups.NameTaken(name))
        return ResponseRefusal(kGuildNameTaken);
    const auto data = context.store.GetTitleData({std::string(kGuildCostKey)});
    const std::string* text = platform::backend::FindValue(data, kGuildCostKey);
    auto cost = text ? engine::ReadRecord<protocol::GuildCost>(*text)
                     : engine::Result<protocol::GuildCost>(engine::Error{"no GuildCost"});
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
    auto key = record ? engine::ReadRecord<protocol::GuildEntityKey>(*record)
                      : engine::Result<protocol::GuildEntityKey>(engine::Error{"no key"});
    if (!key)
        return BadArgument("AcceptInviation takes the group's {\"Id\", \"Type\"}");
    if (auto refusal = GuildGroups(context).AcceptInvitation({key.value().Id, key.value().Type}))
        return ResponseRefusal(*refusal);
    return ResponseAnswer(protocol::ResponseBody{});
}

} // namespace

void RegisterGuildFunctions(SandboxBackend& backend) {
    backend.RegisterFunction(std::string(kGetGuildMembers), GetGuildMembers);
    backend.RegisterFunction(std::string(kCreateGuild), CreateGuild);
    backend.RegisterFunction(std::string(kAcceptInviation), AcceptInviation);
}

void SandboxBackend::SetDocuments(DocumentWriter* documents) {
    documents_ = documents;
    const auto section = content_.find("guilds");
    if (section == content_.end())
        return;
    if (!section->is_array()) {
        engine::Log::Warning("Sandbox content: \"guilds\" is not a list of guilds; ignored");
        return;
    }
    std::vector<std::string> seeded;
    try {
        Database::Transaction transaction(store_->database());
        GuildGroups groups(*store_, nullptr, "", Now());
        for (const Json& guild : *section)
            if (groups.Seed(guild))
                seeded.push_back(guild.value("name", ""));
        transaction.Commit();
        GuildGroups writer(*store_, documents_, "", Now());
        for (const std::string& name : seeded)
            writer.EnsureDocument(name);
    } catch (const StoreError& error) {
        engine::Log::Error("Sandbox content: the guilds cannot be seeded: {}", error.what());
    }
}

} // namespace sandbox
