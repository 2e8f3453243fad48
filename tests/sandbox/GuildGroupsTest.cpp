// The sandbox's guilds: founding, the group rules, the member record and the chat's guild rooms.
#include "sandbox/backend/GuildGroups.h"
#include "protocol/GuildRecords.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/docdb/LocalDocumentStore.h"

#include "SandboxTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sandbox_test;
using platform::backend::EntityKey;
using sandbox::Done;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using sandbox::GuildGroups;

// Runs the guild rules against a sandbox world with four accounts, ann, bram, cora and dell, who
// start in no guild. Tests reach the rules by two ways: Call signs the player in and executes a
// named backend function, while As runs a GuildGroups operation directly as that player. The
// effects are then read back through the member record, the currency balances and the "Guilds"
// document, which have to agree. A test founds its guild first, since the later steps need the
// group key that Group looks up by name. The last test uses the default content instead, where the
// guild already exists.
Json GuildContent() {
    Json content = Json::parse(R"({
        "titleData": {"GuildCost": {"gold": 5000, "gems": 500}},
        "currencies": {"GD": {"initial": 0}, "GM": {"initial": 0}},
        "accounts": []
    })");
    // Each account can pay the gold price exactly once, 5000 of 5000, and is one gem short of the
    // other price, 499 of 500. Changing either number changes which foundings succeed below.
    for (const char* name : {"ann", "bram", "cora", "dell"})
        content["accounts"].push_back(
            {{"username", name},
             {"password", "secret1"},
             {"displayName",
              std::string(1, static_cast<char>(std::toupper(name[0]))) + std::string(name + 1)},
             {"currencies", {{"GD", 5000}, {"GM", 499}}},
             {"statistics", {{"level", 9}, {"Trophies", 100}}}});
    return content;
}

// GoogleTest builds a new fixture for each test, so no guild, balance or invitation carries over.
// The world is declared before the sandbox reference because the reference is taken from it.
struct GuildWorld : ::testing::Test {
    TestWorld world{WithContent(GuildContent())};
    SandboxBackend& sandbox = world.sandbox();

    std::string Player(const std::string& name) {
        return sandbox.store().FindAccountByUsername(name)->playFabId;
    }
    EntityKey Entity(const std::string& name) {
        return {sandbox.store().FindAccountByUsername(name)->entityId, GuildGroups::kPlayerType};
    }

    // A group operation as that player, in one transaction as the backend client runs it.
    template <class T> Reply<T> As(const std::string& name, std::function<Reply<T>(GuildGroups&)> work) {
        // The reply leaves the lambda through this optional, as the function outcome carries only
        // success or the error. The failure is still passed on as the outcome, so RunAs learns
        // that the operation was refused. RunAs has to call the lambda before it returns, because
        // the last line dereferences the optional.
        std::optional<Reply<T>> answer;
        sandbox.RunAs(Player(name), [&](FunctionContext& context) {
            GuildGroups groups(context);
            answer.emplace(work(groups));
            return answer->ok() ? FunctionOutcome::Value(nullptr)
                                : FunctionOutcome::Fail(answer->error().name, answer->error().message);
        });
        return std::move(*answer);
    }

    // Signs in anew for each call. A failed reply fails the test and gives nullopt, but a function
    // that answered without a result gives nullopt as well, so callers can't tell the two apart by
    // the value.
    std::optional<Json> Call(const std::string& name, const std::string& function,
                             std::optional<Json> argument) {
        auto reply = sandbox.ExecuteFunction(SignIn(sandbox, name), {function, std::move(argument)});
        EXPECT_TRUE(reply.ok());
        return reply.ok() ? reply.value().FunctionResult : std::nullopt;
    }
    // The argument is a JSON string that itself holds the dumped object, so it is encoded twice.
    // The return is the refusal text taken from the function's result.
    std::string Found(const std::string& name, const std::string& guild, const std::string& type = "GD") {
        return RefusalOf(
            Call(name, "CreateGuild", Json(engine::DumpJson({{"type", type}, {"name", guild}}))));
    }
    // A missing result is read as a null Json, so it goes through the same record check as a
    // malformed one. On a read error the test fails and goes on with a default record.
    protocol::GuildMembersReply Record(const std::string& name) {
        auto result = Call(name, "GetGuildMembers", std::nullopt);
        auto read = engine::ReadRecord<protocol::GuildMembersReply>(result.value_or(Json()));
        EXPECT_TRUE(read.ok()) << read.error();
        return read.value_or({});
    }
    std::int32_t Balance(const std::string& name, const char* code) {
        auto inventory = sandbox.GetUserInventory(SignIn(sandbox, name));
        return inventory.value().VirtualCurrency.at(code);
    }
    // The lookup runs as Ann whichever guild is asked for. It also finds Cora's "Second", which
    // Ann is not in, so finding a group needs no membership.
    EntityKey Group(const std::string& guild) {
        return As<EntityKey>("ann", [&](GuildGroups& groups) { return groups.FindGroup(guild); }).value();
    }
    std::optional<Json> Document(const std::string& guild) { return world.documents().Read("Guilds", guild); }
};

TEST_F(GuildWorld, FoundingChargesThePriceAndMakesTheGroupAndTheDocument) {
    EXPECT_EQ(Found("ann", "Ironhold"), "");
    EXPECT_EQ(Balance("ann", "GD"), 0); // exactly the price
    const auto record = Record("ann");
    EXPECT_TRUE(record.inGuild);
    EXPECT_TRUE(record.isAdmin);
    EXPECT_EQ(record.guildProperties.guildName, "Ironhold");
    EXPECT_EQ(record.guildMembersRoles, std::vector<std::string>{"admins"});
    ASSERT_EQ(record.guildMembersProfiles.size(), 1u);
    EXPECT_EQ(record.guildMembersProfiles[0].guildName.value_or(""), "Ironhold");
    EXPECT_EQ(record.guildProperties.questsBody, R"({"Missions":{}})");
    const auto document = Document("Ironhold");
    ASSERT_TRUE(document);
    // The founder has to be counted in three places of the document: the number, the member list
    // and the contributions.
    EXPECT_EQ((*document)["currentNumber"], 1);
    EXPECT_EQ((*document)["members"].size(), 1u);
    EXPECT_EQ((*document)["guildContributions"].size(), 1u);
    // An exact time can be expected only because the test world's clock is fixed.
    EXPECT_EQ((*document)["lastUpdate"], "1/15/2026 12:00:00 PM");
}

TEST_F(GuildWorld, FoundingRefusalsAreResultsThatChargeNothing) {
    EXPECT_EQ(Found("ann", "Ironhold"), "");
    struct Case {
        const char* player;
        const char* name;
        const char* type;
    };
    // Bram still holds 5000 gold, so his GD cases fail on the name and not on the price. Names are
    // compared without regard to case, for the taken "Ironhold" as for the reserved "World".
    // "Twenty-one characters" is 21 characters long, one over the limit. "Gemless" fails on 499
    // gems against 500, and "XX" is no known currency. Ann is refused as she has a guild already
    // and has spent her gold.
    for (const Case& c :
         {Case{"bram", "Ironhold", "GD"}, Case{"bram", "ironHOLD", "GD"}, Case{"bram", "World", "GD"},
          Case{"bram", "wORLD", "GD"}, Case{"bram", "<b>x</b>", "GD"}, Case{"bram", "", "GD"},
          Case{"bram", "Twenty-one characters", "GD"}, Case{"bram", " Edge", "GD"},
          Case{"bram", "Gemless", "GM"}, Case{"bram", "Coins", "XX"}, Case{"ann", "Second", "GD"}}) {
        const int gold = Balance(c.player, "GD");
        const int gems = Balance(c.player, "GM");
        EXPECT_NE(Found(c.player, c.name, c.type), "") << c.name;
        EXPECT_EQ(Balance(c.player, "GD"), gold) << c.name;
        EXPECT_EQ(Balance(c.player, "GM"), gems) << c.name;
        // Ann's own "Ironhold" document is the one that may exist. The comparison is exact, so
        // "ironHOLD" must not have a document under its own spelling.
        EXPECT_FALSE(Document(c.name) && std::string(c.name) != "Ironhold") << c.name;
    }
    EXPECT_FALSE(Record("bram").inGuild);
    // Inner blanks, digits, '_' and '-' make a good name of 20 characters.
    EXPECT_EQ(Found("bram", "Iron_hold 2-the Keep"), "");
}

TEST_F(GuildWorld, ApplyingInvitingAndAcceptingFollowTheRoles) {
    ASSERT_EQ(Found("ann", "Ironhold"), "");
    const EntityKey group = Group("Ironhold");
    // Bram applies for himself only, once.
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.Apply(group, Entity("cora"), false); })),
        "GroupRequestRefused");
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.Apply(group, Entity("bram"), false); })), "");
    // The same call as the accepted one before it: a second application while the first is pending
    // is refused, and Ann's record still lists just one.
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.Apply(group, Entity("bram"), false); })),
        "GroupRequestRefused");
    ASSERT_EQ(Record("ann").guildApplications.size(), 1u);
    // Only an admin invites or removes an application; accepting an application is inviting.
    EXPECT_EQ(
        ErrorOf(As<Done>("cora", [&](GuildGroups& g) { return g.Invite(group, Entity("bram"), false); })),
        "GroupRequestRefused");
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.Invite(group, Entity("bram"), false); })), "");
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.RemoveApplication(group, Entity("bram")); })),
        "");
    // The application is gone, but the invitation outlives its removal, as Bram's record shows
    // next.
    EXPECT_TRUE(Record("ann").guildApplications.empty());
    auto bram = Record("bram");
    EXPECT_FALSE(bram.inGuild);
    ASSERT_EQ(bram.guildInvitationsNames, std::vector<std::string>{"Ironhold"});
    // He joins only by accepting the invitation.
    const Json key = {{"Id", group.Id}, {"Type", group.Type}};
    EXPECT_EQ(RefusalOf(Call("bram", "AcceptInviation", Json(engine::DumpJson(key)))), "");
    bram = Record("bram");
    EXPECT_TRUE(bram.inGuild);
    EXPECT_FALSE(bram.isAdmin);
    EXPECT_TRUE(bram.guildInvitations.empty());
    // The roles come in the order of joining, the founder first.
    EXPECT_EQ(bram.guildMembersRoles, (std::vector<std::string>{"admins", "members"}));
    EXPECT_EQ((*Document("Ironhold"))["currentNumber"], 2);
    // A member cannot accept again, apply elsewhere, found, or be invited.
    EXPECT_EQ(RefusalOf(Call("bram", "AcceptInviation", Json(engine::DumpJson(key)))),
              "GuildNoInvitationError");
    EXPECT_EQ(Found("cora", "Second"), "");
    EXPECT_EQ(ErrorOf(As<Done>(
                  "bram", [&](GuildGroups& g) { return g.Apply(Group("Second"), Entity("bram"), false); })),
              "GroupRequestRefused");
    // Cora is the admin of "Second", so her role would allow the invitation. What refuses it is
    // Bram's membership in "Ironhold".
    EXPECT_EQ(ErrorOf(As<Done>(
                  "cora", [&](GuildGroups& g) { return g.Invite(Group("Second"), Entity("bram"), false); })),
              "GroupRequestRefused");
}

TEST_F(GuildWorld, RemovalsPromotionsTheLastAdminAndDisbanding) {
    ASSERT_EQ(Found("ann", "Ironhold"), "");
    const EntityKey group = Group("Ironhold");
    // An invitation alone is enough to join; neither player applied first. Afterwards the guild
    // has three members, with Ann as its one admin.
    for (const char* name : {"bram", "cora"}) {
        ASSERT_TRUE(
            As<Done>("ann", [&](GuildGroups& g) { return g.Invite(group, Entity(name), false); }).ok());
        ASSERT_EQ(RefusalOf(Call(name, "AcceptInviation",
                                 Json(engine::DumpJson({{"Id", group.Id}, {"Type", group.Type}})))),
                  "");
    }
    // A plain member removes no one else and promotes no one; the last admin cannot leave.
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.RemoveMembers(group, {Entity("cora")}); })),
        "GroupRequestRefused");
    // Bram names himself here, so a member can't raise his own role either.
    EXPECT_EQ(ErrorOf(As<Done>("bram",
                               [&](GuildGroups& g) {
                                   return g.ChangeRole(group, "members", "admins", {Entity("bram")});
                               })),
              "GroupRequestRefused");
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.RemoveMembers(group, {Entity("ann")}); })),
        "GroupRequestRefused");
    EXPECT_TRUE(Record("ann").inGuild);
    // The admin removes Cora (her contribution stays in the document), promotes Bram, then leaves.
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.RemoveMembers(group, {Entity("cora")}); })),
        "");
    // Three joined and one was removed, which leaves two members but still three contributions.
    EXPECT_EQ((*Document("Ironhold"))["members"].size(), 2u);
    EXPECT_EQ((*Document("Ironhold"))["guildContributions"].size(), 3u);
    // The promotion has to come before Ann leaves. Her removal below is the same call that was
    // refused above, and it passes now because Bram is an admin too.
    EXPECT_EQ(ErrorOf(As<Done>("ann",
                               [&](GuildGroups& g) {
                                   return g.ChangeRole(group, "members", "admins", {Entity("bram")});
                               })),
              "");
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.RemoveMembers(group, {Entity("ann")}); })),
        "");
    EXPECT_TRUE(Record("bram").isAdmin);
    // The last member leaving disbands the guild: the group and the document go, the name is free.
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.RemoveMembers(group, {Entity("bram")}); })),
        "");
    EXPECT_FALSE(Document("Ironhold"));
    EXPECT_EQ(ErrorOf(As<EntityKey>("ann", [&](GuildGroups& g) { return g.FindGroup("Ironhold"); })),
              "GroupNotFound");
    // Cora can found since her removal left her without a guild and she has not spent her gold.
    EXPECT_EQ(Found("cora", "Ironhold"), "");
}

TEST_F(GuildWorld, AFullGuildTakesNoOne) {
    ASSERT_EQ(Found("ann", "Ironhold"), "");
    const EntityKey group = Group("Ironhold");
    // Writes the capacity straight into the table for every group. Ann alone then fills the guild,
    // 1 of 1, and both ways in, applying and inviting, have to check it.
    sandbox.store().database().Query("UPDATE guild_groups SET capacity = 1").Run();
    EXPECT_EQ(
        ErrorOf(As<Done>("bram", [&](GuildGroups& g) { return g.Apply(group, Entity("bram"), false); })),
        "GroupRequestRefused");
    EXPECT_EQ(
        ErrorOf(As<Done>("ann", [&](GuildGroups& g) { return g.Invite(group, Entity("bram"), false); })),
        "GroupRequestRefused");
}

TEST_F(GuildWorld, AGuildRoomServesItsMembersOnly) {
    ASSERT_EQ(Found("ann", "Ironhold"), "");
    auto& db = sandbox.store().database();
    EXPECT_TRUE(GuildGroups::IsMemberOfGuild(db, Player("ann"), "Ironhold"));
    EXPECT_FALSE(GuildGroups::IsMemberOfGuild(db, Player("bram"), "Ironhold"));
    // A guild that does not exist gives false like a guild the player is not in.
    EXPECT_FALSE(GuildGroups::IsMemberOfGuild(db, Player("ann"), "Elsewhere"));
}

// Uses the default world, whose content brings the guild along. Level 3 and two members show that
// the content's document was kept, as a newly founded guild has one member.
TEST(GuildSeedTest, TheContentsGuildGetsItsGroupAndKeepsItsDocument) {
    TestWorld world;
    auto& store = world.sandbox().store();
    for (const char* id : {"sandbox-ann", "sandbox-bram"})
        EXPECT_TRUE(GuildGroups::IsMemberOfGuild(store.database(), id, "Dawnwardens")) << id;
    const auto document = world.documents().Read("Guilds", "Dawnwardens");
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["level"], 3);
    EXPECT_EQ((*document)["members"].size(), 2u);
}

} // namespace
