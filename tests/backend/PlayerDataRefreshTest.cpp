/*
 * Hands user data made by the tests straight to PlayfabManager::GetDataForExistingPlayer, with no
 * backend read, and checks where each value ends up. One call spreads its keys over Profile, Data,
 * the daily missions and the puzzle, and changes the login screen's status line. The login scene
 * is opened first because it holds the mission, puzzle and login objects. A second call in the
 * same test works on what the first one left, which is how the tests show that a value was kept.
 */
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/DailyMissionMaster.h"
#include "support/TestWorld.h"
#include "world/Data.h"
#include "world/PuzzleMaster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::Data;
using game::PlayfabManager;
using game::Profile;
using platform::backend::UserData;
using platform::backend::UserDataRecord;
using testing_support::TestWorld;

// Takes the pairs by value so that their strings can be moved into the records instead of copied.
UserData DataOf(std::vector<std::pair<std::string, std::string>> values) {
    UserData data;
    for (auto& [key, value] : values)
        data.emplace_back(std::move(key), UserDataRecord{std::move(value)});
    return data;
}

std::string ProfileText(const std::string& name, int level) {
    protocol::ProfileData profile;
    profile.playerName = name;
    profile.level = level;
    // The same record text that a stored profile has, so the refresh reads it as it would read a
    // real one.
    return engine::WriteRecord(profile);
}

struct PlayerDataRefreshTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    game::DailyMissionMaster* missions = nullptr;
    game::PuzzleMaster* puzzle = nullptr;

    // The login scene holds both services.
    void SetUp() override {
        world.Open("Login");
        missions = game::DailyMissionMaster::instance();
        puzzle = game::PuzzleMaster::instance();
        ASSERT_NE(missions, nullptr);
        ASSERT_NE(puzzle, nullptr);
    }
    std::string LoginStatus() { return game::LoginManager::Instance()->view.logText->text; }
};

TEST_F(PlayerDataRefreshTest, EachKeyMeetsEveryRowWhoseTextItContains) {
    PlayfabManager::GetDataForExistingPlayer(DataOf({
        {"PlayerXP", "1250"},
        {"LevelProgress", "3,2,0"},
        {"Mission3", "ReadyToClaim"},
        {"MissionA", "Completed"},
        {"MapRewardProgress", "7"},
        {"Profile", ProfileText("Aldric", 9)},
        {"PuzzleUnlock", "tRUE"},
        {"PuzzleProcess", "4"},
        {"MineAdWatched", "2026-01-15"},
        {"FoodADWatched", "True"},
        {"Unrelated", "x"},
    }));
    EXPECT_EQ(Profile::GetExp(), 1250);
    // The list becomes a map from position to value, counted from 0: 3,2,0 gives 0 to 3, 1 to 2
    // and 2 to 0.
    EXPECT_EQ(Data::levelProcessDictionary(), (std::map<std::int32_t, std::int32_t>{{0, 3}, {1, 2}, {2, 0}}));
    // Mission3 fills the place with index 3 and MissionA the one with index 0; the other four keep
    // InProgress.
    EXPECT_EQ(missions->dailyMissions,
              (std::vector<std::string>{"Completed", "InProgress", "InProgress", "ReadyToClaim", "InProgress",
                                        "InProgress"}));
    EXPECT_EQ(missions->mineAdAvailability, "2026-01-15");
    EXPECT_TRUE(missions->AdWatchedAlready);
    EXPECT_EQ(Data::mapRewardProgress(), 7);
    EXPECT_EQ(Profile::GetProfileData().playerName, "Aldric");
    EXPECT_EQ(Profile::GetProfileData().level, 9);
    // The stored text was tRUE, so the case of the letters does not matter.
    EXPECT_TRUE(puzzle->levelUnlocked);
    EXPECT_EQ(puzzle->puzzleProcess, 4);
    EXPECT_EQ(LoginStatus(), "Checking for Updates...");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(PlayerDataRefreshTest, NullValuesAndAbsentKeysChangeNothing) {
    PlayfabManager::GetDataForExistingPlayer(
        DataOf({{"Profile", ProfileText("Aldric", 9)}, {"MapRewardProgress", "5"}}));
    // The four letters null stand for no value here. They are neither parsed as a profile nor read
    // as a number, and the earlier values stay.
    PlayfabManager::GetDataForExistingPlayer(DataOf({{"Profile", "null"}, {"MapRewardProgress", "null"}}));
    EXPECT_EQ(Profile::GetProfileData().playerName, "Aldric");
    EXPECT_EQ(Data::mapRewardProgress(), 5);
    PlayfabManager::GetDataForExistingPlayer({});
    EXPECT_EQ(Profile::GetProfileData().level, 9);

    PlayfabManager::GetDataForExistingPlayer(DataOf({{"ActiveQuests", "[]"}}));
    // A key for the quests changes the status line even when its list is empty.
    EXPECT_EQ(LoginStatus(), " Getting quests data from server...");
}

// Values that cannot be read are logged and skipped; the keys around them still apply.
TEST_F(PlayerDataRefreshTest, UnreadableValuesAreSkippedAndTheRestStillApplies) {
    // Sets readable values first, so that keeping them can be told from resetting them.
    PlayfabManager::GetDataForExistingPlayer(DataOf({{"LevelProgress", "1,2"}, {"PuzzleProcess", "2"}}));
    PlayfabManager::GetDataForExistingPlayer(DataOf({
        {"XP", "lots"},
        {"LevelProgress", "1,x,3"},
        {"Profile", "{not json"},
        {"PuzzleUnlock", "yes"},
        {"PuzzleProcess", "12abc"},
        {"Mission9", "Completed"}, // past the missions: ignored
        {"MapRewardProgress", "seven"},
        {"FoodADWatched", "maybe"},
    }));
    // One bad entry drops the whole list: 1,x,3 leaves the earlier 1,2 in place and does not store
    // the parts that can be read.
    EXPECT_EQ(Data::levelProcessDictionary(), (std::map<std::int32_t, std::int32_t>{{0, 1}, {1, 2}}));
    EXPECT_FALSE(puzzle->levelUnlocked);
    // The text 12abc is refused as a whole and not read as 12, so the earlier 2 remains.
    EXPECT_EQ(puzzle->puzzleProcess, 2);
    EXPECT_EQ(Data::mapRewardProgress(), 0); // a chest progress that is no number reads as 0
    EXPECT_EQ(missions->dailyMissions, std::vector<std::string>(6, "InProgress"));
    EXPECT_FALSE(missions->AdWatchedAlready);
    // Eight values were given and six errors are expected, so not every entry that has no effect
    // counts as an error.
    EXPECT_EQ(world.log().Of(engine::LogType::Error).size(), 6u);
}

} // namespace
