// The drag-puzzle game as a player meets it: from the town, the help panel of the first game, the clock,
// a whole game played with the engine's touches, the reward from "RewardMiniGame" on the score screen,
// a refusal, and the way back to the town.
#include "MiniGameWorld.h"

#include "core/PopupHandler.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "protocol/MiniGameRecords.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/MiniGameFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "world/HubScenes.h"
#include "world/MiniGameScoreScreen.h"

#include <gmock/gmock.h>

namespace world_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct MiniGameTest : ::testing::Test, MiniGameWorld {
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->view.popup->activeSelf() ? popup->view.errorMessage->text : std::string();
    }
    // How many of the reward item the sandbox says the player holds.
    int Held(std::string_view itemId) {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        int count = 0;
        for (const auto& item : inventory.Items())
            if (item.ItemId == itemId)
                count += item.RemainingUses.value_or(1);
        return count;
    }
    bool SceneIs(std::string_view name) { return engine.scenes().activeScene().name() == name; }
};

// The town leads to the game; the help panel shows on the first game only.
TEST_F(MiniGameTest, TheTownLeadsToTheGameWhoseHelpShowsOnTheFirstGameOnly) {
    world.Open(std::string(game::kTownScene));
    engine.RunFor(1); // the town's start-up refresh holds the loading overlay until it ends
    ASSERT_TRUE(Tap("Picture puzzle"));
    ASSERT_TRUE(engine.RunUntil([&] { return SceneIs(game::kMiniGameScene) && Controller(); }, 5));
    engine.RunFor(1);
    EXPECT_THAT(Screen(), HasSubstr("How to play"));
    EXPECT_EQ(engine.prefs().GetInt(game::PuzzleController::kFirstTimeKey), 1);
    ASSERT_TRUE(Tap("Got it"));
    EXPECT_THAT(Screen(), Not(HasSubstr("How to play")));
    ASSERT_TRUE(Tap("Leave"));
    ASSERT_TRUE(engine.RunUntil([&] { return SceneIs(game::kTownScene); }, 5));
    engine.RunFor(1);
    ASSERT_TRUE(Tap("Picture puzzle"));
    ASSERT_TRUE(engine.RunUntil([&] { return SceneIs(game::kMiniGameScene) && Controller(); }, 5));
    engine.RunFor(1);
    EXPECT_THAT(Screen(), Not(HasSubstr("How to play")));
    EXPECT_THAT(Screen(), HasSubstr("The picture puzzle"));
}

// 65.4 seconds: the clock reads 01:05, the backend is sent 65, the score screen shows 65.
TEST_F(MiniGameTest, AGameOf65SecondsShowsAndSendsTheWholeSeconds) {
    OpenGame();
    EXPECT_EQ(Controller()->amountOfPuzzlesToMatch, game::kMiniGamePieces);
    const double started = engine.clock().time();
    engine.RunUntil([&] { return engine.clock().time() - started >= 65.4; }, 70);
    EXPECT_EQ(engine.scenes().FindObject("GameTime")->GetComponent<engine::Text>()->text, "01:05");
    EXPECT_THAT(Screen(), HasSubstr("01:05"));
    Controller()->countMatch = game::kMiniGamePieces; // as if the last piece had just been placed
    Controller()->score = 400;
    ASSERT_TRUE(engine.RunUntil([&] { return !RewardCalls().empty(); }, 2));
    EXPECT_EQ(RewardCalls(), std::vector<engine::Json>{engine::Json(65)});
    engine.RunFor(1);
    const std::string screen = Screen();
    EXPECT_THAT(screen, HasSubstr("The puzzle is done!"));
    EXPECT_THAT(screen, HasSubstr("Time (seconds): 65\n"));
    EXPECT_THAT(screen, HasSubstr("  Score: 400\n  Reward"));
    // 65 seconds earn two stars: two bullets and one stake.
    EXPECT_THAT(screen, HasSubstr("Star2: Star"));
    EXPECT_THAT(screen, Not(HasSubstr("Star3")));
    EXPECT_THAT(screen, HasSubstr("Reward: SilverBullet\n  Amount: 2\n"));
    EXPECT_THAT(screen, HasSubstr("Reward: WoodenStake\n  Amount: 1\n"));
    EXPECT_EQ(Held(sandbox::kSilverBullet), 2);
    EXPECT_EQ(Held(sandbox::kWoodenStake), 1);
    // The game is over: the clock stops and nothing more is sent.
    engine.RunFor(3);
    EXPECT_EQ(RewardCalls().size(), 1u);
    EXPECT_EQ(engine.scenes().FindObject("GameTime")->GetComponent<engine::Text>()->text, "01:05");
    ASSERT_TRUE(Tap("Return to town"));
    EXPECT_TRUE(engine.RunUntil([&] { return SceneIs(game::kTownScene); }, 5));
}

TEST_F(MiniGameTest, TheScoreScreenShowsTheFirstStarsAndOnlyTheRewardsThereAre) {
    OpenGame();
    game::MiniGameScoreScreen* screen = Controller()->scoreScreen.Get();
    ASSERT_NE(screen, nullptr);
    struct Case {
        protocol::RewardMiniGameResponse reward;
        std::vector<bool> stars;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{{3, 3, 2}, {true, true, true}, {"SilverBullet 3", "WoodenStake 2"}},
                          Case{{1, 0, 2}, {true, false, false}, {"WoodenStake 2"}},
                          Case{{0, 0, 0}, {false, false, false}, {}}}) {
        screen->Setup(70, 300, c.reward);
        engine.RunFrames(1);
        std::vector<bool> stars;
        for (const auto& star : screen->stars)
            stars.push_back(star->activeSelf());
        EXPECT_EQ(stars, c.stars);
        std::vector<std::string> lines;
        engine::Object* rewards = screen->rewardsParent.Get();
        for (std::size_t i = 0; i < rewards->childCount(); ++i) {
            engine::Object& line = rewards->child(i);
            lines.push_back(line.GetComponent<engine::Image>()->sprite + " " +
                            line.child(0).GetComponent<engine::Text>()->text);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// A whole game with the engine's touches: every piece fitted with its handle and dragged onto its
// shadow, then the reward on the printed screen.
TEST_F(MiniGameTest, AWholeGamePlayedWithTouchesEndsOnTheScoreScreen) {
    OpenGame(7);
    ASSERT_THAT(Screen(), HasSubstr("How to play"));
    ASSERT_TRUE(Tap("Got it"));
    engine.RunFor(3); // a game under five seconds is not believed
    for (int n = 1; n <= game::kMiniGamePieces; ++n) {
        SCOPED_TRACE(n);
        Fit(n);
        Drag(n);
        ASSERT_EQ(Controller()->countMatch, n);
        EXPECT_EQ(PieceObject(n).transform().position(), Shadow(n).transform().position());
    }
    ASSERT_TRUE(engine.RunUntil([&] { return !RewardCalls().empty(); }, 2));
    const int seconds = RewardCalls().front().get<int>();
    EXPECT_GE(seconds, 5);
    EXPECT_LE(seconds, 60);
    engine.RunFor(1);
    const std::string screen = Screen();
    EXPECT_THAT(screen, HasSubstr("The puzzle is done!"));
    EXPECT_THAT(screen, HasSubstr("Time (seconds): " + std::to_string(seconds) + "\n"));
    EXPECT_THAT(screen, HasSubstr("  Score: 400\n  Reward"));
    EXPECT_THAT(screen, HasSubstr("Star3: Star"));
    EXPECT_THAT(screen, HasSubstr("Reward: SilverBullet\n  Amount: 3\n"));
    EXPECT_THAT(screen, HasSubstr("Reward: WoodenStake\n  Amount: 2\n"));
    EXPECT_EQ(Held(sandbox::kSilverBullet), 3);
}

// A refused reward shows the backend's message; there is no score screen and nothing is granted.
TEST_F(MiniGameTest, ARefusedRewardShowsItsMessageAndNoScoreScreen) {
    OpenGame();
    Controller()->OnGameEnd(3.6f);
    engine.RunFor(1);
    EXPECT_EQ(RewardCalls(), std::vector<engine::Json>{engine::Json(3)});
    EXPECT_EQ(PopupText(), sandbox::kTooFast);
    EXPECT_FALSE(Controller()->scoreScreen->gameObject().activeSelf());
    EXPECT_EQ(Held(sandbox::kSilverBullet), 0);
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;

    // An answer that does not read, or a transport failure, is logged and shows no score screen either.
    world.sandbox().RegisterFunction(std::string(sandbox::kRewardMiniGame), [](sandbox::FunctionContext&) {
        return sandbox::FunctionOutcome::Value(engine::Json("[1,2]"));
    });
    Controller()->OnGameEnd(30);
    engine.RunFor(1);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "RewardMiniGame").empty());
    EXPECT_FALSE(Controller()->scoreScreen->gameObject().activeSelf());
}

} // namespace
} // namespace world_test
