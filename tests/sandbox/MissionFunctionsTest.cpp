// The sandbox's mission scripts and functions: creating the lists from the content, counting a batch of
// triggers by the client's rule, paying a finished mission once, and refusing what a real backend would.
#include "SandboxTestSupport.h"

#include "sandbox/backend/MissionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::ExecuteFunctionResult;
using sandbox::DataKind;

// Builds a small title whose missions differ in just the points the tests need. There is no Weekly
// section, which the create test uses for a list without definitions.
Json Content() {
    Json content = AnnContent();
    // The claims count from these amounts: 1000 GD plus 150 gives 1150, and 50 GM plus 5 gives 55.
    content["currencies"] = Json::parse(R"({"GD": {"initial": 1000}, "GM": {"initial": 50}})");
    // The price is text, as a title data value; one reroll takes 50 GM down to 30.
    content["titleData"]["RerollBattlepassCost"] = "20";
    content["catalogs"] = Json::parse(R"({"Items": [{"ItemId": "Sword", "ItemClass": "Weapon"}]})");
    // Spend and Win share a key and goal but not the task type, so one trigger must move only one
    // of them. Level is not incremental. Rewards mix "150" as text with 5 as a number, so both
    // forms must be payable. Pass B stands in both the list and the pool, so a reroll has to skip
    // it.
    content["missions"] = Json::parse(R"({
        "Daily": [
            {"name": "Level", "reward": {"GD": "100"}, "taskType": 4, "args": {"LevelAll": 10}, "incremental": false},
            {"name": "Spend", "reward": {"GD": "150", "GM": 5, "Star": "1"}, "taskType": 4,
             "args": {"SpendGD": 500}, "incremental": true},
            {"name": "Win", "reward": {"GD": "10"}, "taskType": 0, "args": {"SpendGD": 500}, "incremental": true}
        ],
        "BattlePassMissions": [
            {"name": "Pass A", "reward": {"GM": "5"}, "taskType": 4, "args": {"PlayTime": 1}, "incremental": true},
            {"name": "Pass B", "reward": {"GM": "5"}, "taskType": 4, "args": {"PlayTime": 1}, "incremental": true}
        ],
        "BattlePassPool": [
            {"name": "Pass B", "reward": {"GD": "1"}, "taskType": 0, "args": {"Win": 1}, "incremental": true},
            {"name": "Pass C", "reward": {"GD": "2"}, "taskType": 0, "args": {"Win": 2}, "incremental": true},
            {"name": "Pass D", "reward": {"GD": "3"}, "taskType": 0, "args": {"Win": 3}, "incremental": true}
        ],
        "Achievement": [
            {"name": "Armed", "reward": {"Item": "{\"itemId\":\"Sword\",\"itemCatalog\":\"Items\",\"amount\":2}"},
             "taskType": 4, "args": {"Redeem": 1}, "incremental": true}
        ]
    })");
    return content;
}

// The helpers meet in the store: Create writes a list, Count moves its progress, Claim marks a
// mission as completed, and Stored and Mission read the result back. A list must therefore be
// created before triggers can count on it.
struct MissionFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(Content())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);
    std::string playFabId = *sandbox.PlayerOfSession(ticket);

    // The script's result, or the script error's name.
    std::string Create(const Json& argument) {
        // Returns text in both cases, so "true" and an error name can be compared in the same way.
        // A reply with neither result nor error reads as "null".
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(sandbox::kCreateMissions);
        request.FunctionParameter = argument;
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok());
        if (!reply.ok())
            return {};
        const auto& result = reply.value();
        return result.Error ? result.Error->Error : engine::DumpJson(result.FunctionResult.value_or(Json()));
    }
    // Sends the argument as JSON text inside a JSON string, which lets the tests pass malformed
    // text unchanged.
    ExecuteFunctionResult Call(std::string_view name, const std::string& argumentText) {
        ExecuteFunctionRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = Json(argumentText);
        auto reply = sandbox.ExecuteFunction(ticket, request);
        EXPECT_TRUE(reply.ok());
        return reply.ok() ? reply.value() : ExecuteFunctionResult{};
    }
    std::string Count(const std::string& items) {
        // The items are pasted in as they are, so a broken batch reaches the function unaltered.
        // The answer is not the number of triggers: three that move the same mission give "1".
        const auto result = Call(sandbox::kMissionsHandlerDev, R"({"Items":)" + items + "}");
        return result.Error ? result.Error->Error : engine::DumpJson(*result.FunctionResult);
    }
    // The script error's name, the refusal's message, or the reward paid.
    std::string Claim(const std::string& type, const std::string& name) {
        // The progress sent is 0 even for finished missions, so a claim that pays shows that the
        // stored progress decides, not the one the client reports.
        const auto result =
            Call(sandbox::kClaimMissionReward,
                 engine::DumpJson(Json{{"name", name}, {"progress", 0}, {"missionType", type}}));
        if (result.Error)
            return result.Error->Error;
        const std::string refusal = RefusalOf(result.FunctionResult);
        return refusal.empty() ? engine::DumpJson(*result.FunctionResult) : refusal;
    }
    // An empty string means the list was never written, which differs from a stored list without
    // missions.
    std::string Stored(const std::string& type) {
        const auto stored = sandbox.store().GetValue(playFabId, DataKind::ReadOnly, type);
        return stored ? stored->Value : std::string();
    }
    // The list must exist, because parsing an empty text throws. The document has a name so that
    // it outlives the loop over its missions. An unknown mission gives null, which the reroll test
    // uses to see that one is gone.
    Json Mission(const std::string& type, const std::string& name) {
        const Json document = Json::parse(Stored(type));
        for (const Json& mission : document["Missions"])
            if (mission["name"] == name)
                return mission;
        return Json();
    }
    // Makes a new view for each call, so balances and items are read as the last function left
    // them.
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId,
                                             SandboxBackend::Now());
    }
};

TEST_F(MissionFunctionsTest, CreateMissionsWritesTheListOnceFromTheContent) {
    EXPECT_EQ(Create(Json("Daily")), "true");
    const Json level = Mission("Daily", "Level");
    EXPECT_EQ(level["progress"], 0);
    EXPECT_EQ(level["completed"], false);
    // The list's type is stored as a number: 1 for Daily here, and 3 for BattlePassMissions in the
    // reroll test.
    EXPECT_EQ(level["missionType"], 1);
    EXPECT_EQ(Json::parse(Stored("Daily"))["Missions"].size(), 3u);

    // An existing list is left alone, also its progress.
    EXPECT_EQ(Count(R"([{"missionKey":"SpendGD","missionValue":100,"taskType":4}])"), "1");
    // The second call also answers "true", so only the progress of 100 below shows that the list
    // was not written anew.
    EXPECT_EQ(Create(Json("Daily")), "true");
    EXPECT_EQ(Mission("Daily", "Spend")["progress"], 100);

    // A type without definitions gets an empty list; other arguments are refused.
    EXPECT_EQ(Create(Json("Weekly")), "true");
    EXPECT_EQ(Stored("Weekly"), R"({"Missions":[]})");
    for (const Json& bad : {Json("Monthly"), Json(3), Json()})
        EXPECT_EQ(Create(bad), "InvalidArgument") << bad;
    // A refused type must not leave even an empty list behind, unlike Weekly above.
    EXPECT_EQ(Stored("Monthly"), "");
}

TEST_F(MissionFunctionsTest, ABatchCountsByTheClientsRuleOnceAndCappedAtTheGoal) {
    Create(Json("Daily"));
    Create(Json("Achievement"));
    // Three SpendGD triggers of one batch: 200 + 250 + 300 capped at 500. The Stage mission with the same
    // key is not of the reported task type.
    EXPECT_EQ(Count(R"([{"missionKey":"SpendGD","missionValue":200,"taskType":4},
                         {"missionKey":"SpendGD","missionValue":250,"taskType":4},
                         {"missionKey":"LevelAll","missionValue":12,"taskType":4},
                         {"missionKey":"SpendGD","missionValue":300,"taskType":4}])"),
              "1");
    EXPECT_EQ(Mission("Daily", "Spend")["progress"], 500);
    EXPECT_EQ(Mission("Daily", "Win")["progress"], 0);
    EXPECT_EQ(Mission("Daily", "Level")["progress"], 0); // one-step: 12 is not the goal
    // A mission that is not incremental takes the goal in one step: a reported 10 equals its goal
    // and sets the progress to 10, where the 12 before left it at 0.
    EXPECT_EQ(Count(R"([{"missionKey":"LevelAll","missionValue":10,"taskType":4}])"), "1");
    EXPECT_EQ(Mission("Daily", "Level")["progress"], 10);
    // An empty batch is valid and counts nothing; it is not an error.
    EXPECT_EQ(Count(R"([])"), "0");
    EXPECT_EQ(Count(R"([{"missionKey":"SpendGD","missionValue":1,"taskType":4}])"), "0"); // at the goal
}

// Each batch has one fault, and the stored text is compared as a whole at the end, so a partial
// count would show.
TEST_F(MissionFunctionsTest, AMalformedBatchIsRefusedAndCountsNothing) {
    Create(Json("Daily"));
    const std::string before = Stored("Daily");
    // The first batch puts a valid trigger before the broken one, so all items have to be checked
    // before any is counted. 4294967296 is 2 to the power of 32, which would become 0 if cut to 32
    // bits instead of being refused.
    const char* bad[] = {
        R"([{"missionKey":"SpendGD","missionValue":100,"taskType":4},{"missionKey":"","missionValue":1,"taskType":4}])",
        R"([{"missionKey":"SpendGD","missionValue":-5,"taskType":4}])",
        R"([{"missionKey":"SpendGD","missionValue":"100","taskType":4}])",
        R"([{"missionKey":"SpendGD","missionValue":100,"taskType":6}])",
        R"([{"missionKey":"SpendGD","missionValue":4294967296,"taskType":4}])",
        R"([7])",
        R"("everything")",
    };
    for (const char* items : bad)
        EXPECT_EQ(Count(items), "InvalidArgument") << items;
    // Goes through Call because Count would add the "Items" wrapper whose absence is tested here.
    const auto unwrapped = Call(sandbox::kMissionsHandlerDev, R"([{"missionKey":"SpendGD"}])");
    ASSERT_TRUE(unwrapped.Error);
    EXPECT_EQ(unwrapped.Error->Error, "InvalidArgument");
    EXPECT_EQ(Stored("Daily"), before);
}

TEST_F(MissionFunctionsTest, AClaimPaysAFinishedMissionOnce) {
    Create(Json("Daily"));
    Create(Json("Achievement"));
    // Nothing has been counted yet, so the progress is 0 of 500 and the claim is refused without
    // paying.
    EXPECT_EQ(Claim("Daily", "Spend"), sandbox::kMissionNotFinished);
    Count(R"([{"missionKey":"SpendGD","missionValue":500,"taskType":4}])");
    EXPECT_EQ(Claim("Daily", "Spend"), R"({"GD":"150","GM":5,"Star":"1"})"); // "Star" is a picture only
    EXPECT_EQ(Inventory().Balances().at("GD"), 1150);
    EXPECT_EQ(Inventory().Balances().at("GM"), 55);
    EXPECT_EQ(Mission("Daily", "Spend")["completed"], true);

    // The completed flag set by the first claim blocks the second, and the balance stays at 1150
    // instead of rising to 1300.
    EXPECT_EQ(Claim("Daily", "Spend"), sandbox::kMissionAlreadyClaimed);
    EXPECT_EQ(Inventory().Balances().at("GD"), 1150);
    EXPECT_EQ(Count(R"([{"missionKey":"SpendGD","missionValue":10,"taskType":4}])"),
              "0"); // claimed: not counted

    Count(R"([{"missionKey":"Redeem","missionValue":1,"taskType":4}])");
    // This reward is JSON text inside a string, so the check looks only for the item's id in the
    // dumped reply.
    EXPECT_NE(Claim("Achievement", "Armed").find("Sword"), std::string::npos);
    // An amount of 2 gives two inventory entries, not one entry with two uses.
    EXPECT_EQ(Inventory().Items().size(), 2u);

    EXPECT_EQ(Claim("Daily", "Nobody"), std::string(sandbox::kMissionNotFound) + ": Nobody in Daily");
    // Monthly is no mission type and ends as a script error. Weekly, below, is a known type
    // without a stored list and gets the ordinary refusal.
    EXPECT_EQ(Claim("Monthly", "Spend"), "InvalidArgument");
    EXPECT_EQ(Claim("Weekly", "Spend"),
              std::string(sandbox::kMissionNotFound) + ": Spend in Weekly"); // no list
}

TEST_F(MissionFunctionsTest, ARewardThatCannotBePaidLeavesEverythingAsItWas) {
    Create(Json("Daily"));
    Json document = Json::parse(Stored("Daily"));
    // Index 1 is Spend. GD can be paid and "lots" cannot, so the claim fails after part of the
    // reward has been granted.
    document["Missions"][1]["reward"] = Json{{"GD", "150"}, {"GM", "lots"}};
    // Replaces the stored list directly, because creating it again would leave the existing one
    // alone.
    sandbox.store().SetData(playFabId, DataKind::ReadOnly, "Daily", engine::DumpJson(document), "Private",
                            SandboxBackend::Now());
    // Reaches the goal first; otherwise the claim would be refused as unfinished and never get to
    // the reward.
    Count(R"([{"missionKey":"SpendGD","missionValue":500,"taskType":4}])");
    EXPECT_EQ(Claim("Daily", "Spend"), "InvalidData");
    EXPECT_EQ(Inventory().Balances().at("GD"), 1000); // the GD granted before the refusal is undone
    // The mission must stay open, or the player would lose the reward without having been paid.
    EXPECT_EQ(Mission("Daily", "Spend")["completed"], false);
}

// A reroll takes the pool's first mission the list lacks, for the title's price in gems; a mission that
// is unknown or claimed, too few gems and an empty pool are refused and change nothing.
TEST_F(MissionFunctionsTest, ARerollReplacesAnOpenBattlePassMissionForGems) {
    ASSERT_EQ(Create(Json("BattlePassMissions")), "true");
    // Gives the new mission's name, the refusal's message or "error". The explicit std::string
    // keeps both return statements at the same type, which the lambda's deduced return type
    // requires.
    const auto reroll = [&](const std::string& name) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(sandbox::kRerollBattlePass);
        request.FunctionParameter = Json(name);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok());
        if (!reply.ok() || reply.value().Error)
            return std::string("error");
        const std::string refusal = RefusalOf(reply.value().FunctionResult);
        return refusal.empty() ? (*reply.value().FunctionResult)["name"].get<std::string>() : refusal;
    };
    EXPECT_EQ(reroll("Pass A"), "Pass C"); // Pass B is held already
    EXPECT_EQ(Inventory().Balances().at("GM"), 30);
    EXPECT_TRUE(Mission("BattlePassMissions", "Pass A").is_null());
    EXPECT_EQ(Mission("BattlePassMissions", "Pass C")["missionType"], 3);
    EXPECT_EQ(Mission("BattlePassMissions", "Pass C")["progress"], 0);

    // Pass C needs 2 wins, so one trigger of 2 finishes it and lets it be claimed. It pays GD, so
    // the GM count below is not disturbed.
    EXPECT_EQ(Count(R"([{"missionKey":"Win","missionValue":2,"taskType":0}])"), "1");
    EXPECT_EQ(Claim("BattlePassMissions", "Pass C"), R"({"GD":"2"})");
    ASSERT_TRUE(Inventory().SubtractCurrency("GM", 20).ok()); // 10 left
    // Taken after the claim, so the three refusals below are compared with a list in which Pass C
    // is already claimed.
    const std::string kept = Stored("BattlePassMissions");
    // With 10 gems against a price of 20, a claimed and an unknown mission still get their own
    // messages, so those checks come before the price. Only the open Pass B reaches the message
    // about gems.
    EXPECT_EQ(reroll("Pass C"), sandbox::kMissionAlreadyClaimed);
    EXPECT_EQ(reroll("Pass Z"), std::string(sandbox::kMissionNotFound) + ": Pass Z in BattlePassMissions");
    EXPECT_EQ(reroll("Pass B"), sandbox::kRerollShortOfGems);
    EXPECT_EQ(Stored("BattlePassMissions"), kept);
    EXPECT_EQ(Inventory().Balances().at("GM"), 10);
    ASSERT_TRUE(Inventory().AddCurrency("GM", 40).ok());
    // The list still holds Pass B and Pass C, so Pass D is the first mission of the pool it lacks.
    // The price takes 50 gems down to 30.
    EXPECT_EQ(reroll("Pass B"), "Pass D");
    EXPECT_EQ(Inventory().Balances().at("GM"), 30);
}

} // namespace
} // namespace sandbox_test
