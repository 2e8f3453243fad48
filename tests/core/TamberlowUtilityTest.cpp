#include "core/TamberlowUtility.h"
#include "core/EnemieDatabase.h"
#include "core/ErrorPanelClass.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::Json;
using game::TamberlowUtility::PlayFabCloudUtility;
using testing_support::TestWorld;

struct ChestCall {
    bool answered = false;
    std::optional<Json> error;
    std::optional<Json> result;

    PlayFabCloudUtility::Callback Callback() {
        return [this](const std::optional<Json>& e, const std::optional<Json>& r) {
            answered = true;
            error = e;
            result = r;
        };
    }
};

struct TamberlowUtilityTest : ::testing::Test {
    TestWorld world;
    void SetUp() override { ASSERT_FALSE(world.SignInAsGuest().empty()); }
    void Wait(const ChestCall& call) {
        ASSERT_TRUE(world.engine().RunUntil([&] { return call.answered; }, 2.0));
    }
};

TEST_F(TamberlowUtilityTest, ChestsListAndATimerStartsOnceUntilItRunsOut) {
    ChestCall list;
    PlayFabCloudUtility::getAllChests(list.Callback());
    Wait(list);
    ASSERT_TRUE(list.result);
    EXPECT_FALSE(list.error);
    ASSERT_TRUE((*list.result)["chests"].is_array());
    EXPECT_EQ((*list.result)["chests"][0]["running"], false);

    ChestCall start;
    PlayFabCloudUtility::StartChestTimer("WoodenChest", start.Callback());
    Wait(start);
    ASSERT_TRUE(start.result) << start.error->dump();
    EXPECT_EQ((*start.result)["chestName"], "WoodenChest");

    ChestCall again; // refused while it runs: the reply itself is the error node
    PlayFabCloudUtility::StartChestTimer("WoodenChest", again.Callback());
    Wait(again);
    EXPECT_FALSE(again.result);
    ASSERT_TRUE(again.error);
    EXPECT_EQ((*again.error)["status"], 0);
    EXPECT_TRUE((*again.error)["error"].is_string());

    ChestCall unknown;
    PlayFabCloudUtility::StartChestTimer("NoSuchChest", unknown.Callback());
    Wait(unknown);
    ASSERT_TRUE(unknown.error);
    EXPECT_FALSE(unknown.result);
}

// The failure node is valid JSON with the status and the backend's message, not the unquoted
// "{status:0}" text that no JSON reader accepts.
TEST_F(TamberlowUtilityTest, ABackendFailureGivesAValidErrorNodeWithTheMessage) {
    for (const char* script : {PlayFabCloudUtility::kGetChestDatas, PlayFabCloudUtility::kStartChestTimer}) {
        SCOPED_TRACE(script);
        world.backend().FailNext(script);
        ChestCall call;
        if (std::string(script) == PlayFabCloudUtility::kGetChestDatas)
            PlayFabCloudUtility::getAllChests(call.Callback());
        else
            PlayFabCloudUtility::StartChestTimer("WoodenChest", call.Callback());
        Wait(call);
        EXPECT_FALSE(call.result);
        ASSERT_TRUE(call.error);
        EXPECT_EQ(*call.error, Json::parse(R"({"status":0,"error":"Connection error"})"));
    }
}

TEST_F(TamberlowUtilityTest, AReplyWithoutAResultIsAnErrorNotACrash) {
    world.backend().NoResultNext(PlayFabCloudUtility::kGetChestDatas);
    ChestCall call;
    PlayFabCloudUtility::getAllChests(call.Callback());
    Wait(call);
    ASSERT_TRUE(call.error);
    EXPECT_EQ((*call.error)["status"], 0);
    EXPECT_FALSE(call.result);
    world.log().Clear();
}

TEST(TamberlowRecordsTest, HitResponseReadsInFieldOrderAndKeepsDefaultsForMissingKeys) {
    auto hit = engine::ReadRecord<game::TamberlowUtility::HitResponseModel>(
        R"({"response":{"dead":true,"killed":false,"health":12},"updatedStats":{"health":500,"alive":true}})");
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->response.dead);
    EXPECT_EQ(hit->response.health, 12);
    EXPECT_EQ(hit->updatedStats.health, 500);
    EXPECT_EQ(hit->updatedStats.currentHealth, 0);
    EXPECT_EQ(engine::WriteRecord(hit->updatedStats), R"({"health":500,"currentHealth":0,"alive":true})");
    EXPECT_FALSE(engine::ReadRecord<game::TamberlowUtility::HitResponseModel>("{response:"));
}

TEST(EnemieDatabaseTest, TheAssetLoadsWithItsBaseValues) {
    TestWorld world;
    auto database = game::EnemieDatabase::Load();
    ASSERT_TRUE(database) << database.error();
    ASSERT_FALSE(database->enemiesData.empty());
    for (const auto& enemy : database->enemiesData) {
        SCOPED_TRACE(enemy.enemyName);
        EXPECT_FALSE(enemy.enemyName.empty());
        EXPECT_GT(enemy.GetBaseHP(), 0);
        EXPECT_GT(enemy.hpMultiplier, 0);
    }
}

TEST(ErrorPanelClassTest, ShowsTheGivenObjectAndClosesItsCopyOnce) {
    TestWorld world;
    engine::Object& error = engine::Object::Create("Error");
    error.SetActive(false);
    game::ErrorPanelClass panel;
    panel.p = &error;
    panel.ShowError(error);
    EXPECT_TRUE(error.activeSelf());
    panel.Buttonclick();
    world.engine().RunFrames(1);
    EXPECT_FALSE(panel.p);
    panel.Buttonclick(); // already gone
}

} // namespace
