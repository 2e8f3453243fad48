// The campaign map's cloud code in the sandbox: the Stage row of the admission table (the next stage at
// most, a stage the title has, hard mode only where the map offers it, the food it costs and the package
// that makes it free, the refund), and the star chests' script that grants them in order.
#include "SandboxTestSupport.h"

#include "protocol/GameServerRecords.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/MapFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <gmock/gmock.h>

#include <memory>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using protocol::GameMode;
using protocol::GameServerRequest;
using protocol::GameServerResponse;
using protocol::StageType;

// A title of 22 stages (two chapters) and a player with food.
Json MapContent() {
    // The shared content stays as the base, since the login as ann below depends on it. Only the
    // stages, the currencies and the catalogues are replaced here.
    Json content = AnnContent();
    Json stages = Json::array();
    // Levels count from 1 without gaps, so 23 is the first number the title lacks, and the stage
    // table uses it for that refusal.
    for (int level = 1; level <= 22; ++level)
        stages.push_back({{"level", level}, {"name", "Stage"}, {"gameMode", 1}});
    content["titleData"]["Stages"] = Json{{"Items", stages}};
    // The refund test starts from these 30 FD without setting them. The chest test reads GD, GM
    // and RN with at(), which throws on a missing key, so all three are declared even where the
    // amount is 0.
    content["currencies"] =
        Json::parse(R"({"GD": {"initial": 1000}, "GM": {"initial": 50}, "RN": {"initial": 0},
                        "FD": {"initial": 30}})");
    content["catalogs"] = Json::parse(R"({"Packages": [{"ItemId": "UnlimitedFood7d", "ItemClass": "Package",
        "Consumable": {"UsagePeriod": 604800}}]})");
    return content;
}

// GoogleTest builds a new fixture for each test, so progress, food and chests carry over between
// the cases of one table but not from one test to the next.
struct MapFunctionsTest : ::testing::Test {
    // The members below are initialised before this body runs, so the world and the sessions
    // object exist here. The login comes last and fills the ticket and player id that the helpers
    // use.
    MapFunctionsTest() {
        sessions->SetEndpoint(sandbox::gameserver::GameServerEndpoint{"127.0.0.1", 7777});
        sandbox::RegisterBattleSessionFunctions(sandbox, sessions);
        ann = sandbox.LoginWithPlayFab("ann", "secret1").value();
    }

    // Writes straight to the store and replaces the earlier text. The text holds one number for
    // each stage, starting at level 1, so "3,2,3" means three stages done and stage 4 next. An
    // empty text stands for no progress.
    void SetProgress(const std::string& progress) {
        sandbox.store().SetData(ann.PlayFabId, sandbox::DataKind::User, "LevelProgress", progress, "Private",
                                SandboxBackend::Now());
    }
    // Builds a new inventory view at each call, so the result reflects what the last function call
    // stored. The map is returned by value, so indexing it with [] changes only a temporary copy.
    std::map<std::string, std::int32_t> Balances() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), ann.PlayFabId,
                                             SandboxBackend::Now())
            .Balances();
    }
    // Reaches the wanted amount by adding or subtracting the difference. After a case that ended
    // on 25, a wanted 30 adds 5; an equal balance makes no call at all. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void SetFood(std::int32_t food) {
        sandbox::PlayerInventoryStore inventory(sandbox.store(), sandbox.economy(), ann.PlayFabId,
                                                SandboxBackend::Now());
        const std::int32_t now = inventory.Balances()["FD"];
        if (now > food)
            ASSERT_TRUE(inventory.SubtractCurrency("FD", now - food).ok());
        else if (now < food)
            ASSERT_TRUE(inventory.AddCurrency("FD", food - now).ok());
    }
    // The request travels as record text inside a JSON string, and the answer comes back the same
    // way. A result that is absent, not a string or unreadable becomes a default response.
    GameServerResponse Start(GameServerRequest request) {
        auto reply = sandbox.ExecuteFunction(
            ann.SessionTicket,
            ExecuteFunctionRequest{std::string(sandbox::kStartGameDev), Json(engine::WriteRecord(request))});
        EXPECT_TRUE(reply.ok());
        const auto& result = reply.value().FunctionResult;
        if (!result || !result->is_string())
            return {};
        return engine::ReadRecord<GameServerResponse>(result->get<std::string>())
            .value_or(GameServerResponse{});
    }
    // The chest script's reply as the client reads it; nothing for a script error.
    std::optional<protocol::ResponseBody> Claim(Json argument) {
        // The argument is passed on untouched, so a test can send a chest number as text, as a
        // number or as null.
        auto reply = sandbox.ExecuteCloudScript(
            ann.SessionTicket,
            ExecuteCloudScriptRequest{std::string(sandbox::kGetMapProgressReward), std::move(argument)});
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // one. The condition below therefore tests ok() again before it touches the reply.
        EXPECT_TRUE(reply.ok());
        if (!reply.ok() || reply.value().Error || !reply.value().FunctionResult ||
            !reply.value().FunctionResult->is_string())
            return std::nullopt;
        return engine::ReadRecord<protocol::ResponseBody>(reply.value().FunctionResult->get<std::string>())
            .value_or(protocol::ResponseBody{});
    }
    // Holds the number of the last chest granted, as text. A player without the entry reads as an
    // empty string, which the cases before the first grant expect.
    std::string Received() {
        const auto stored =
            sandbox.store().GetValue(ann.PlayFabId, sandbox::DataKind::User, "MapRewardProgress");
        return stored ? stored->Value : "";
    }

    // Members are initialised in the order they are declared, so the world must stay above the
    // reference that is bound to its sandbox.
    TestWorld world{WithContent(MapContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::shared_ptr<sandbox::gameserver::BattleSessions> sessions =
        std::make_shared<sandbox::gameserver::BattleSessions>();
    platform::backend::LoginResult ann;
};

// All cases run on one player. A normal stage costs 5 food (30 to 25) and a hard one 10 (30 to
// 20); a refusal must leave the balance as it was.
TEST_F(MapFunctionsTest, TheStageRowAdmitsTheStagesTheMapOpensAndChargesTheirFood) {
    struct Case {
        const char* label;
        std::string progress;
        std::int32_t food;
        bool package;
        GameServerRequest request;
        std::string refusal; // "" when admitted
        std::int32_t foodAfter;
    };
    // Eleven stages at 3 stars close the first chapter. With eleven more the whole title is done,
    // so stage 23 is next by progress and is refused because it does not exist, not because it is
    // closed.
    const std::string chapterOne = "3,3,3,3,3,3,3,3,3,3,3";
    // The mine type is given only to reach the fourth field, the stage type. Food of 4 and 9 is
    // one short of the two prices. Stage 12 has a 4 of its own, yet hard mode stays shut because
    // its chapter has just one of eleven entries.
    const Case cases[] = {
        {"the first stage without progress", "", 30, false, {1, GameMode::Stage}, "", 25},
        {"the next stage", "3,2,3", 30, false, {4, GameMode::Stage}, "", 25},
        {"a cleared stage again", "3,2,3", 30, false, {2, GameMode::Stage}, "", 25},
        {"beyond the next stage",
         "3,2,3",
         30,
         false,
         {5, GameMode::Stage},
         "This stage is not open yet.",
         30},
        {"no such stage",
         chapterOne + ",3,3,3,3,3,3,3,3,3,3,3",
         30,
         false,
         {23, GameMode::Stage},
         "There is no stage 23.",
         30},
        {"hard mode before the chapter is closed",
         "3,2,3",
         30,
         false,
         {1, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "Hard mode is not open for this stage yet.",
         30},
        {"hard mode on 2 stars",
         "3,2,3,3,3,3,3,3,3,3,3",
         30,
         false,
         {2, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "Hard mode is not open for this stage yet.",
         30},
        {"hard mode offered",
         chapterOne,
         30,
         false,
         {1, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "",
         20},
        {"hard mode of a stage of the next chapter",
         chapterOne + ",4",
         30,
         false,
         {12, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "Hard mode is not open for this stage yet.",
         30},
        {"too little food", "", 4, false, {1, GameMode::Stage}, "You don't have enough food", 4},
        {"too little food for hard mode",
         chapterOne,
         9,
         false,
         {1, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "You don't have enough food",
         9},
        {"the package at no food",
         chapterOne,
         0,
         true,
         {1, GameMode::Stage, protocol::MineType::Gold, StageType::Hard},
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Progress and food are set again for each case, so what the previous case spent does not
        // matter.
        SetProgress(c.progress);
        SetFood(c.food);
        // The package is not taken away again, so this case has to stay last: any case after it
        // would start without paying food.
        if (c.package) {
            sandbox::PlayerInventoryStore inventory(sandbox.store(), sandbox.economy(), ann.PlayFabId,
                                                    SandboxBackend::Now());
            ASSERT_TRUE(inventory.GrantItem("Packages", "UnlimitedFood7d").ok());
        }
        const GameServerResponse response = Start(c.request);
        EXPECT_EQ(response.error, !c.refusal.empty());
        EXPECT_EQ(response.errorMessage, c.refusal);
        EXPECT_EQ(Balances()["FD"], c.foodAfter);
    }
}

// Uses the starting 30 food and a player with no progress entry. The stage takes 5, and the
// refund, called with no argument, brings the balance back to 30.
TEST_F(MapFunctionsTest, ARefundGivesTheFoodBack) {
    const GameServerResponse started = Start({1, GameMode::Stage});
    ASSERT_FALSE(started.error) << started.errorMessage;
    EXPECT_EQ(Balances()["FD"], 25);
    auto reply =
        sandbox.ExecuteFunction(ann.SessionTicket, ExecuteFunctionRequest{std::string(sandbox::kRefund), {}});
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(Balances()["FD"], 30);
}

// The cases build on each other: each one meets the chest number the earlier ones stored, so their
// order must be kept.
TEST_F(MapFunctionsTest, TheChestsAreGrantedInOrderOnceTheirStarsAreReached) {
    struct Case {
        const char* label;
        std::string progress;
        Json argument;
        std::string refusal; // "" when granted
        std::string receivedAfter;
    };
    // Fourteen threes make 42, enough for chest 1 at 40 but not for chest 2 at 80.
    const std::string stars42 = "3,3,3,3,3,3,3,3,3,3,3,3,3,3";
    // Thirteen threes make 39, one star short. In the last case ten fours on top of 42 give 82;
    // counted as threes they would reach only 72 and the chest would be refused.
    const Case cases[] = {
        {"chest 2 first", stars42 + ",3,3,3,3,3,3,3,3,3,3,3,3,3,3", Json("2"), "Open the chests in order.",
         ""},
        {"chest 1 short of stars", "3,3,3,3,3,3,3,3,3,3,3,3,3", Json("1"), "This chest needs 40 stars.", ""},
        {"chest 1", stars42, Json("1"), "", "1"},
        {"chest 1 again", stars42, Json("1"), "Open the chests in order.", "1"},
        {"chest 2 short of stars", stars42, Json("2"), "This chest needs 80 stars.", "1"},
        {"chest 2 as a number", stars42 + ",4,4,4,4,4,4,4,4,4,4", Json(2), "", "2"},
    };
    std::int32_t gold = Balances()["GD"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetProgress(c.progress);
        const auto before = Balances();
        const auto reply = Claim(c.argument);
        // The optional is dereferenced below, so a script error has to end the test here.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->error, !c.refusal.empty());
        EXPECT_EQ(reply->errorMessage, c.refusal);
        EXPECT_EQ(Received(), c.receivedAfter);
        const auto after = Balances();
        if (c.refusal.empty()) {
            // Chests are numbered from 1 and the array from 0, so "2" reads index 1. The
            // conversion stays in the granted branch because std::stoi throws on the empty text
            // some refused cases carry.
            const auto& chest = sandbox::kMapChests[std::stoi(c.receivedAfter) - 1];
            EXPECT_EQ(after.at("GD") - before.at("GD"), chest.gold);
            EXPECT_EQ(after.at("GM") - before.at("GM"), chest.gems);
            EXPECT_EQ(after.at("RN") - before.at("RN"), chest.runes);
            gold += chest.gold;
        } else {
            // Compares the whole map, so a refusal may not move any currency, not just the three a
            // chest pays.
            EXPECT_EQ(after, before);
        }
    }
    EXPECT_EQ(Balances()["GD"], gold);
    // Numbers outside the chests, a word and null end as script errors inside a successful reply,
    // unlike the refusals above, which come back as a body with a message.
    for (const Json& bad : {Json("0"), Json("5"), Json("one"), Json()}) {
        SCOPED_TRACE(engine::DumpJson(bad));
        EXPECT_FALSE(Claim(bad)) << "a script error";
    }
    EXPECT_EQ(Received(), "2");
}

} // namespace
} // namespace sandbox_test
