// The legacy coin effect: coins from a scene object to the "HUD", the amount written into its
// "cointext", and a scene without a "HUD".
#include "missions/RewardManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using game::RewardManager;

struct RewardManagerTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    RewardManager* rewards = nullptr;
    engine::Object* chest = nullptr;

    void Build(bool withHud) {
        engine.scenes().Register("Coins", [=, this](engine::Scene& scene) {
            chest = &scene.CreateObject("Chest");
            chest->transform().localPosition = {-2, 1, 5};
            if (withHud) {
                engine::Object& hud = scene.CreateObject(RewardManager::kHudName);
                hud.transform().localPosition = {4, 3, 0};
                hud.AddChild(RewardManager::kCoinTextName).AddComponent<engine::Text>().text = "0";
            }
        });
        world.Open("Coins");
        rewards = engine.resources().Instantiate(RewardManager::kTemplate)->GetComponent<RewardManager>();
        engine.RunFrames(1);
    }
    engine::Object* Coins() { return engine.scenes().FindObject("RewardCoins"); }
    std::string CoinText() {
        return engine.scenes().FindObject(RewardManager::kCoinTextName)->GetComponent<engine::Text>()->text;
    }
};

TEST_F(RewardManagerTest, CoinsFlyToTheHudAndTheAmountIsWrittenThere) {
    Build(true);
    rewards->RewardGold(*chest, 250);
    engine::Object* coins = Coins();
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->transform().position(), (engine::Vector3{-2, 1, 0}));
    engine.RunFor(0.65);
    EXPECT_EQ(coins->transform().position(), (engine::Vector3{-2, 1, 0})); // waits 0.7 s first
    engine.RunFor(0.8);
    const engine::Vector3 flying = coins->transform().position();
    EXPECT_GT(flying.x, -2);
    EXPECT_LT(flying.x, 4.2f);
    EXPECT_EQ(CoinText(), "0");
    EXPECT_FALSE(world.log().Contains("Gold Rewarded"));
    engine.RunFor(0.8); // 0.7 + 1.5 s: the coins go before their two-second flight ends
    EXPECT_EQ(Coins(), nullptr);
    EXPECT_EQ(CoinText(), "250");
    EXPECT_TRUE(world.log().Contains("Gold Rewarded: 250"));
}

// The rune routine does the same with the rune template, without the log line; nothing of the class
// starts it, so the test does.
TEST_F(RewardManagerTest, TheRuneRoutineFliesRunesWithoutTheGoldLine) {
    Build(true);
    rewards->StartRoutine(rewards->RuneEffect(*chest, 12));
    ASSERT_NE(engine.scenes().FindObject("RewardRunes"), nullptr);
    engine.RunFor(2.3);
    EXPECT_EQ(engine.scenes().FindObject("RewardRunes"), nullptr);
    EXPECT_EQ(CoinText(), "12");
    EXPECT_FALSE(world.log().Contains("Gold Rewarded"));
}

TEST_F(RewardManagerTest, WithoutAHudNothingRunsAndNothingFails) {
    Build(false);
    rewards->RewardGold(*chest, 250);
    rewards->CalculateReward();
    engine.RunFor(3);
    EXPECT_EQ(Coins(), nullptr);
    EXPECT_FALSE(world.log().Contains("Gold Rewarded"));
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
