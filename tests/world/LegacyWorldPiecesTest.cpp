// The legacy pieces of the world area: the lives counter, the debug level counter, the level-up reward
// asset and the stage drop reply.
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "protocol/LevelDrops.h"
#include "support/TestWorld.h"
#include "world/EnergyManager.h"
#include "world/LevelUpRewardInfo.h"
#include "world/Levelsimulator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using game::EnergyManager;
using testing_support::TestWorld;

// Checks life loss and refill, a level number kept in preferences, and the reading of reward and
// drop records from JSON, each against a fresh TestWorld. The fixture's tests call Make first,
// since lives stays null until the template is instantiated. Losses then go through lostLife, and
// Pass moves the clock so that refills can be checked without real waiting.
struct EnergyManagerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    EnergyManager* lives = nullptr;

    void Make() {
        engine::Object* object = engine.resources().Instantiate(EnergyManager::kTemplate);
        ASSERT_NE(object, nullptr);
        lives = object->GetComponent<EnergyManager>();
        engine.RunFrames(1);
    }
    // Jumps the system clock in one step instead of playing the frames in between, then runs a
    // single frame so the components see the new time.
    void Pass(std::chrono::seconds time) {
        auto& system = engine.clock().system();
        system.SetUtcNow(system.UtcNow() + time);
        engine.RunFrames(1);
    }
};

TEST_F(EnergyManagerTest, TheFirstLostLifeStampsTheTimeAndStoresTheCount) {
    // With local time two hours from UTC, the stamp check below would fail if the stamp were taken
    // in UTC.
    engine.clock().system().SetLocalOffset(std::chrono::minutes{120});
    Make();
    EXPECT_EQ(lives->getAmountOfLives(), EnergyManager::MAX_LIVES);
    lives->lostLife();
    EXPECT_EQ(lives->livesLeft, 9);
    EXPECT_EQ(lives->lostLifeTimeStamp, engine.clock().system().LocalNow());
    EXPECT_EQ(engine.prefs().GetInt(EnergyManager::kEnergyKey), 9);
    const auto stamp = lives->lostLifeTimeStamp;
    // The frame moves the clock on, so a second stamp would differ from the first.
    engine.RunFrames(1);
    lives->lostLife();
    EXPECT_EQ(lives->livesLeft, 8);
    EXPECT_EQ(lives->lostLifeTimeStamp, stamp); // only the drop from full is stamped
    EXPECT_EQ(engine.prefs().GetInt(EnergyManager::kEnergyKey), 8);
}

TEST_F(EnergyManagerTest, LivesComeBackOneEveryNinetySecondsUpToTen) {
    Make();
    lives->lostLife();
    lives->lostLife();
    lives->lostLife(); // 7 left
    // One second short of the first interval; the frames run so far add too little to reach
    // ninety.
    Pass(std::chrono::seconds{89});
    EXPECT_EQ(lives->getAmountOfLives(), 7);
    Pass(std::chrono::seconds{1});
    EXPECT_EQ(lives->amountOfIntervalsPassed, 1);
    EXPECT_EQ(lives->getAmountOfLives(), 8);
    // The frames' own time adds a fraction to the ninety seconds.
    EXPECT_TRUE(world.log().Contains("it's been 00:01:30."));
    // The log shows both numbers: the stored count is still 7, and the one interval passed is
    // added on top to give 8.
    EXPECT_TRUE(
        world.log().Contains(" since lives dropped from full (now 7). 1 reloads passed. Lives Left: 8"));
    // Three minutes after the drop with 8 lives left: full again.
    lives->livesLeft = 8;
    // Two intervals have now passed since the stamp, so 8 + 2 reaches the maximum of 10, and
    // livesLeft itself is then set to full.
    Pass(std::chrono::seconds{90});
    EXPECT_EQ(lives->getAmountOfLives(), EnergyManager::MAX_LIVES);
    EXPECT_EQ(lives->livesLeft, EnergyManager::MAX_LIVES);
}

TEST_F(EnergyManagerTest, NoLifeIsTakenBelowNone) {
    Make();
    // Twelve losses from ten lives: the last two find the count at 0 and must leave it there.
    for (int i = 0; i < EnergyManager::MAX_LIVES + 2; ++i)
        lives->lostLife();
    EXPECT_EQ(lives->livesLeft, 0);
    EXPECT_EQ(engine.prefs().GetInt(EnergyManager::kEnergyKey), 0);
}

TEST(EnergyManagerSpanTest, SpansReadAsDaysHoursMinutesSecondsAndTicks) {
    using namespace std::chrono;
    EXPECT_EQ(EnergyManager::SpanText(seconds{180}), "00:03:00");
    // 26 hours carry into one day and two hours, and the day is set off by a dot.
    EXPECT_EQ(EnergyManager::SpanText(hours{26} + minutes{5} + seconds{7}), "1.02:05:07");
    // A fraction is written as seven digits, in ticks of 100 nanoseconds: half a second is 5000000
    // of them.
    EXPECT_EQ(EnergyManager::SpanText(milliseconds{1500}), "00:00:01.5000000");
    EXPECT_EQ(EnergyManager::SpanText(-seconds{61}), "-00:01:01");
}

TEST(LevelsimulatorTest, TheLastMadeCountsLevelsIntoItsPreferenceAcrossSceneLoads) {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    // The number can be read before any copy has been instantiated, and starts at 0.
    EXPECT_EQ(game::Levelsimulator::LevelNumber(), 0);
    engine.resources().Instantiate(game::Levelsimulator::kTemplate);
    engine::Object* second = engine.resources().Instantiate(game::Levelsimulator::kTemplate);
    engine.RunFrames(1);
    ASSERT_EQ(game::Levelsimulator::Instance(), second->GetComponent<game::Levelsimulator>());
    game::Levelsimulator::SetLevelNumber(4);
    // Saving counts one level up before it stores, so 4 becomes 5 both in memory and in the
    // preference.
    game::Levelsimulator::Instance()->SaveLVL();
    EXPECT_EQ(game::Levelsimulator::LevelNumber(), 5);
    EXPECT_EQ(engine.prefs().GetInt(game::Levelsimulator::kSaveKey), 5);
    world.Open("Town");
    engine.RunFrames(2);
    ASSERT_NE(game::Levelsimulator::Instance(), nullptr);
    EXPECT_EQ(game::Levelsimulator::LevelNumber(), 5);
}

TEST(SpareRecordsTest, TheLevelUpAssetAndTheDropReplyReadFromTheirJson) {
    TestWorld world;
    auto asset = game::LevelUpRewardInfo::Load(world.engine().resources());
    ASSERT_TRUE(asset) << asset.error();
    ASSERT_FALSE(asset->_rewardData.empty());
    EXPECT_EQ(asset->_rewardData[1].level, 3);
    EXPECT_EQ(asset->_rewardData[1].hero, protocol::HeroClass::Paladin);
    EXPECT_EQ(asset->_rewardData[0].building, "Armory");
    // A missing asset comes back as a failed result that the caller can test.
    EXPECT_FALSE(game::LevelUpRewardInfo::Load(world.engine().resources(), "Data/NoSuchAsset"));

    auto drops = engine::ReadRecord<protocol::LevelDrops>(
        R"({"drops":[{"exp":40,"goldDrop":120,"magicRunceDrop":3,"extraDrops":[{"itemType":"Sword_Common","amount":1}]},)"
        R"({"exp":10}],"error":false,"errorMessage":""})");
    ASSERT_TRUE(drops) << drops.error();
    ASSERT_EQ(drops->drops.size(), 2u);
    EXPECT_EQ(drops->drops[0].goldDrop, 120);
    EXPECT_EQ(drops->drops[0].magicRunceDrop, 3);
    ASSERT_EQ(drops->drops[0].extraDrops.size(), 1u);
    EXPECT_EQ(drops->drops[0].extraDrops[0].itemType, "Sword_Common");
    // The second drop names only exp, so its omitted gold reads as 0 instead of failing the whole
    // reply.
    EXPECT_EQ(drops->drops[1].goldDrop, 0);
    auto refused =
        engine::ReadRecord<protocol::LevelDrops>(R"({"error":true,"errorMessage":"No such stage"})");
    // A refusal from the server is still a well-formed record: the read succeeds, and the refusal
    // is found in the record's own error field.
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(refused->errorMessage, "No such stage");
    // Writing puts in the drops list that the input left out, as an empty array.
    EXPECT_EQ(engine::WriteRecord(*refused), R"({"drops":[],"error":true,"errorMessage":"No such stage"})");
    // A field of the wrong type, unlike an absent one, fails the read.
    EXPECT_FALSE(engine::ReadRecord<protocol::LevelDrops>(R"({"drops":5})"));
}

} // namespace
