// The leaderboards panel over the sandbox's boards: the hidden rows made once, the places, the border
// pictures, the player's own row, the band picture of the trophies, and the refresh while shown.
#include "heroes/HeroTestWorld.h"

#include "backend/LoginManager.h"
#include "community/LeaderBoards.h"
#include "community/LeaderboardEntryHandler.h"
#include "core/LoadingManager.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/SandboxStore.h"

#include <gmock/gmock.h>

namespace community_test {
namespace {

using game::LeaderBoards;

struct LeaderBoardsTest : ::testing::Test, heroes_test::HeroWorld {
    void SetUp() override {
        engine.prefs().SetString(game::LoginManager::kPlayerIdPref, playFabId);
        store().SetDisplayName(playFabId, "Aldric");
    }
    std::string Player(const std::string& name, std::int32_t trophies) {
        const auto account = store().CreateAccount(sandbox::SandboxBackend::Now());
        store().SetDisplayName(account.playFabId, name);
        store().SetStatistic(account.playFabId, "Trophies", trophies);
        return account.playFabId;
    }
    LeaderBoards* Panel() {
        engine::Scene* scene = engine.scenes().GetSceneByName(LeaderBoards::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(LeaderBoards::kSceneName) : nullptr;
        return root ? root->GetComponent<LeaderBoards>() : nullptr;
    }
    void Open() {
        game::LoadingManager::Instance()->Open(LeaderBoards::kSceneName);
        engine.RunFor(1.0);
        ASSERT_NE(Panel(), nullptr);
    }
    engine::Object& Trophies() { return *Panel()->boards.at(2).itemParent; }
    std::string Name(std::size_t place) {
        return Trophies().child(place).Find("RankedPlayerName")->GetComponent<engine::Text>()->text;
    }
    std::size_t Shown(engine::Object& list) {
        std::size_t shown = 0;
        for (std::size_t i = 0; i < list.childCount(); ++i)
            shown += list.child(i).activeSelf();
        return shown;
    }
};

TEST_F(LeaderBoardsTest, RowsShowPlacesBordersTheOwnRowAndTheBandPicture) {
    for (int i = 0; i < 5; ++i)
        Player("P" + std::to_string(i), 9000 - 100 * i); // 9000 ... 8600, above the seeded players
    store().SetStatistic(playFabId, "Trophies", 8800);
    Open();
    ASSERT_EQ(Panel()->boards.size(), 6u);
    EXPECT_EQ(Panel()->boards[0].statistic, "level");
    EXPECT_EQ(Panel()->boards[5].statistic, "Pvp_Event");
    // The template and 100 copies; the rows of these six and of the content's seven seeded players shown.
    EXPECT_EQ(Trophies().childCount(), 101u);
    EXPECT_EQ(Shown(Trophies()), 13u);
    engine::Object& first = Trophies().child(0);
    EXPECT_EQ(Name(0), "P0");
    EXPECT_EQ(first.Find("RankBorder/Rank")->GetComponent<engine::Text>()->text, "1");
    EXPECT_EQ(first.Find("RankBorder")->GetComponent<engine::Image>()->sprite, Panel()->ranksSprites[0]);
    EXPECT_EQ(first.child(2).child(0).GetComponent<engine::Text>()->text, "9000");
    // Places past the border pictures take the last one.
    EXPECT_EQ(Trophies().child(5).Find("RankBorder")->GetComponent<engine::Image>()->sprite,
              Panel()->ranksSprites.back());
    // The player (8800, reached after P2's 8800) is fourth, in yellow; the others in cream.
    EXPECT_EQ(Name(3), "Aldric (You)");
    const auto color = [&](std::size_t place) {
        return Trophies().child(place).Find("RankedPlayerName")->GetComponent<engine::Text>()->color;
    };
    EXPECT_EQ(color(3), LeaderBoards::kOwnColor);
    EXPECT_EQ(color(2), LeaderBoards::kNameColor);
    // The band holding the count.
    EXPECT_EQ(Trophies().child(3).child(2).GetComponent<engine::Image>()->sprite, "Rank_Diamond");
    EXPECT_EQ(Trophies().child(2).child(2).GetComponent<engine::Image>()->sprite, "Rank_Diamond");
    EXPECT_EQ(Panel()->boards[0].itemParent->childCount(), 101u);
}

TEST_F(LeaderBoardsTest, ASystemUpdateRefreshesWhileShownWithoutNewRowsAndNothingAfterHiding) {
    Player("Ann", 9000);
    Open();
    EXPECT_EQ(Name(0), "Ann");
    Player("Bram", 9500);
    bool refreshed = false;
    game::PlayfabManager::Instance()->UpdatePlayerInventory([&](const auto&) { refreshed = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return refreshed; }, 5.0));
    engine.RunFor(0.5);
    EXPECT_EQ(Name(0), "Bram");
    EXPECT_EQ(Name(1), "Ann");
    EXPECT_EQ(Trophies().childCount(), 101u);

    // A row past a shorter reply keeps what it showed.
    store().SetStatistic(playFabId, "level", 1);
    game::LoadingManager::Instance()->Close(LeaderBoards::kSceneName);
    engine.RunFor(0.5);
    EXPECT_EQ(Panel(), nullptr);
    game::PlayfabManager::Instance()->UpdatePlayerInventory();
    engine.RunFor(1.0);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(LeaderBoardsTest, APlaceOutsideTheRowsIsSkippedAndLogged) {
    Open();
    platform::backend::PlayerLeaderboardEntry far{150, "Far", "x", 10};
    platform::backend::PlayerLeaderboardEntry near{1, "Near", "y", 20};
    Panel()->FillBoard("Trophies", Trophies(), {far, near});
    EXPECT_EQ(Name(1), "Near");
    EXPECT_TRUE(world.log().Contains("answered place 150 past its 101 rows"));

    // The events' row: the name and the score.
    engine::Object& row = engine::Object::Create("EntryRow");
    auto& entry = game::LeaderboardEntryHandler::Build(row);
    entry.Setup(near);
    EXPECT_EQ(entry.playerName->text, "Near");
    EXPECT_EQ(entry.score->text, "20");
}

} // namespace
} // namespace community_test
