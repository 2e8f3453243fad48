// Claiming a guild quest's reward: who may claim which quest, what the claim pays and how it marks the
// quest in the guild's document. Over the repository's content: ann is the admin of "Dawnwardens" and
// bram a member; its quest "GuildArenaWins" is at its target and "GuildBossHunts" below.
#include "sandbox/backend/GuildFunctions.h"
#include "sandbox/docdb/LocalDocumentStore.h"

#include "SandboxTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sandbox_test;

// Claims guild quests by executing "ClaimMissionRewardGuild" as a signed-in player and checks each
// claim by its answer, the members' gold and the quest's completed flag in the guild document. A
// claim that breaks a rule comes back as a refusal in the function's result, while an unusable
// argument ends as a function error without a result. Either way nothing may be marked as claimed.
constexpr const char* kPassword = "orrindale";

struct GuildQuestClaimTest : ::testing::Test {
    TestWorld world{};
    SandboxBackend& sandbox = world.sandbox();

    sandbox::Reply<platform::backend::ExecuteFunctionResult> Claim(const std::string& player,
                                                                   std::optional<Json> argument) {
        return sandbox.ExecuteFunction(SignIn(sandbox, player, kPassword),
                                       {"ClaimMissionRewardGuild", std::move(argument)});
    }
    // The progress sent is 0 even for the quest that is claimed successfully, so the claim can't
    // depend on the progress the caller states. "no reply" keeps a failed call from passing for a
    // function result.
    std::string Refusal(const std::string& player, const std::string& quest) {
        auto reply =
            Claim(player, Json(engine::DumpJson({{"name", quest}, {"progress", 0}, {"missionType", ""}})));
        EXPECT_TRUE(reply.ok());
        EXPECT_TRUE(reply.ok() && reply.value().FunctionResult.has_value());
        return reply.ok() ? RefusalOf(reply.value().FunctionResult) : "no reply";
    }
    std::int32_t Gold(const std::string& player) {
        return sandbox.GetUserInventory(SignIn(sandbox, player, kPassword)).value().VirtualCurrency.at("GD");
    }
    // The document holds the quests as a JSON string, which needs a second parse. Its entries are
    // keyed without the prefix of the claimed name: "GuildArenaWins" is found under "ArenaWins".
    // Each call reads the document again, so it shows the latest claim.
    Json Quests() {
        const auto document = world.documents().Read("Guilds", "Dawnwardens");
        return document ? Json::parse((*document)["quests"].get<std::string>())["Missions"] : Json();
    }
};

TEST_F(GuildQuestClaimTest, AnAdminClaimsAQuestAtItsTargetForEveryMemberOnce) {
    // The balances are taken before the claim because the checks are on the difference of 500, not
    // on the content's starting amounts.
    const std::int32_t ann = Gold("ann");
    const std::int32_t bram = Gold("bram");
    const std::int32_t cora = Gold("cora");
    EXPECT_EQ(Refusal("ann", "GuildArenaWins"), "");
    EXPECT_EQ(Gold("ann"), ann + 500);
    EXPECT_EQ(Gold("bram"), bram + 500);
    EXPECT_EQ(Gold("cora"), cora); // an applicant, no member
    EXPECT_EQ(Quests()["ArenaWins"]["completed"], true);
    EXPECT_EQ(Quests()["BossHunts"]["completed"], false);
    // The completed flag blocks a second claim, and Bram stays at one payment of 500.
    EXPECT_EQ(Refusal("ann", "GuildArenaWins"), sandbox::kGuildQuestClaimed);
    EXPECT_EQ(Gold("bram"), bram + 500);
}

TEST_F(GuildQuestClaimTest, RefusalsAreResultsThatPayNothing) {
    struct Case {
        const char* player;
        const char* quest;
        std::string_view refusal;
    };
    const std::int32_t ann = Gold("ann");
    // Bram and Cora ask for the quest that is at its target, so only their role can refuse them.
    // Ann is the admin, so her two cases fail on the quest itself.
    for (const Case& c : {Case{"bram", "GuildArenaWins", sandbox::kGuildClaimNotAdmin},
                          Case{"cora", "GuildArenaWins", sandbox::kGuildClaimNotAdmin},
                          Case{"ann", "NoSuchQuest", sandbox::kGuildQuestMissing},
                          Case{"ann", "GuildBossHunts", sandbox::kGuildQuestBelowTarget}})
        EXPECT_EQ(Refusal(c.player, c.quest), c.refusal) << c.player << " " << c.quest;
    EXPECT_EQ(Gold("ann"), ann);
    EXPECT_EQ(Quests()["ArenaWins"]["completed"], false);
}

TEST_F(GuildQuestClaimTest, AnArgumentWithoutAQuestNameIsAFunctionError) {
    // In order: no argument, a number, a string that is not JSON, an object without a name, a name
    // that is a number and an empty name.
    for (const std::optional<Json>& argument :
         {std::optional<Json>(), std::optional<Json>(Json(7)), std::optional<Json>(Json("not json")),
          std::optional<Json>(Json(engine::DumpJson({{"progress", 0}}))),
          std::optional<Json>(Json(engine::DumpJson({{"name", 5}}))),
          std::optional<Json>(Json(engine::DumpJson({{"name", ""}})))}) {
        auto reply = Claim("ann", argument);
        // The call itself still succeeds; the failure is carried in the reply's Error field.
        ASSERT_TRUE(reply.ok());
        EXPECT_FALSE(reply.value().FunctionResult.has_value()) << (argument ? argument->dump() : "none");
        EXPECT_TRUE(reply.value().Error.has_value());
    }
    EXPECT_EQ(Quests()["ArenaWins"]["completed"], false);
}

} // namespace
