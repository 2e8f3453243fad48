// The seeded account `demo` as a player meets it, in the real client composed as the executable composes
// it and driven through the text front end on the fast clock: the town's bar with its labels, the daily
// missions and puzzle progress kept through the map and a battle, the owned looks and the showroom, a
// look equipped, the hero panel's splash and skill, a shard chest opened and its stock still lowered
// after a restart on the same folder.
#include "ClientSession.h"
#include "RoadFolderTest.h"
#include "backend/PlayfabManager.h"
#include "engine/Json.h"
#include "missions/DailyMissionMaster.h"
#include "world/PuzzleMaster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_test::Session;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kLogIn = R"(tap Accept
tap Log in with account
type 5 demo
type 6 orrindale
tap Log in
wait 3
screen
)";

struct DemoRoadTest : app_test::RoadFolderTest {

    static void ExpectServicesHoldTheSeed(const char* where) {
        SCOPED_TRACE(where);
        const auto* daily = game::DailyMissionMaster::instance();
        const auto* puzzle = game::PuzzleMaster::instance();
        ASSERT_NE(daily, nullptr);
        ASSERT_NE(puzzle, nullptr);
        // The town's first gift check of the day runs the daily reset, which starts every slot again.
        EXPECT_EQ(daily->dailyMissions, std::vector<std::string>(6, "InProgress"));
        EXPECT_EQ(daily->mineAdAvailability, "Completed");
        EXPECT_TRUE(daily->AdWatchedAlready);
        EXPECT_TRUE(puzzle->levelUnlocked);
        EXPECT_EQ(puzzle->puzzleProcess, 3);
    }
    // The stock line of a drop on the shard-chest screen ("Stock: 37/120" after its name's button).
    static std::string StockOf(const std::string& screen, const std::string& itemName) {
        const auto at = screen.rfind("] " + itemName + "\n");
        const auto stock = at == std::string::npos ? at : screen.find("Stock: ", at);
        return stock == std::string::npos ? "" : screen.substr(stock, screen.find('\n', stock) - stock);
    }
};

TEST_F(DemoRoadTest, DemoReadsItsTownKeepsItsServicesWearsALookAndOpensAChestThatStaysOpened) {
    std::string granted;
    std::string lowered;
    {
        Session run(folder, "first");
        const std::string town = run.Run(kLogIn);
        // The seeded shopper: 20,000 gold and 600 gems over the opening balances, three boss tokens.
        for (const char* line : {"  Gold: 21000\n", "  Runes: 0\n", "  Food: 30/30\n", "  Gems: 650\n",
                                 "  Axes: 5/5\n", "  Keys: 1\n", "  Tokens: 3\n"})
            EXPECT_THAT(town, HasSubstr(line));
        bool seeded = false;
        for (const engine::Json& line : run.Journal())
            if (line.value("kind", "") == "backend.reply" && line.value("name", "") == "GetUserData") {
                seeded = true;
                for (const char* key :
                     {"Mission0", "Mission1", "Mission2", "Mission3", "Mission4", "Mission5", "MineAdWatched",
                      "FoodADWatched", "PuzzleUnlock", "PuzzleProcess"})
                    EXPECT_TRUE(line["result"].contains(key)) << key;
            }
        EXPECT_TRUE(seeded);
        ExpectServicesHoldTheSeed("in the town");

        EXPECT_THAT(run.Run("tap Campaign map\nwait 1\n"), HasSubstr("== Map =="));
        ExpectServicesHoldTheSeed("on the map");
        EXPECT_THAT(run.Run("tap Back to the town\nwait 1\n"), HasSubstr("== Town =="));

        // No screen launches a battle yet: the request layer asks for one as a launcher will.
        game::PlayfabManager::Instance()->StartGame({1, protocol::GameMode::Stage});
        const std::string battle = run.Run("wait 8\ntap End turn\nwait 5\nscreen\n");
        EXPECT_THAT(battle, HasSubstr("== Stage =="));
        EXPECT_THAT(battle, HasSubstr("HP: "));
        ExpectServicesHoldTheSeed("in a battle");
        EXPECT_THAT(run.Run("tap Give up\nwait 3\ntap Leave the battle\nwait 5\nscreen\n"),
                    HasSubstr("== Town =="));
        ExpectServicesHoldTheSeed("back in the town after the battle's refresh");

        const std::string owned = run.Run("tap Skins\nwait 1\n");
        EXPECT_THAT(owned, HasSubstr("ItemIcon: Tamberlow_Skin_Rare"));
        EXPECT_THAT(owned, HasSubstr("ItemIcon: Tamberlow_Chroma_Crimson"));
        EXPECT_THAT(owned, Not(HasSubstr("ItemIcon: Barbarian_Skin_Rare")));
        const std::string showroom = run.Run("tap Showroom\nwait 1\n");
        for (const char* look : {"Tamberlow_Skin_Rare", "Tamberlow_Chroma_Crimson", "Barbarian_Skin_Rare",
                                 "Barbarian_Skin_Epic", "Thief_Skin_Rare", "Mage_Skin_Rare"})
            EXPECT_THAT(showroom, HasSubstr(std::string("ItemIcon: ") + look));
        const std::string equipped = run.Run("tap Owned\nwait 1\ntap Item\ntap Equip\nwait 1\nscreen\n");
        EXPECT_THAT(equipped, HasSubstr("Crusader Tamberlow"));
        EXPECT_THAT(equipped, HasSubstr("Tamberlow wears Tamberlow_Skin_Rare"));
        EXPECT_THAT(equipped, HasSubstr("] UnEquip"));
        bool written = false;
        for (const engine::Json& line : run.Journal())
            written = written || (line.value("kind", "") == "backend.call" &&
                                  line.value("name", "") == "UpdateCharacterData" &&
                                  line["argument"]["Data"].contains("Skin"));
        EXPECT_TRUE(written);

        const std::string heroes = run.Run("tap Close\nwait 1\ntap Heroes\nwait 1\ntap Skill\n");
        EXPECT_THAT(heroes, HasSubstr("Splash: Tamberlow_Splash"));
        EXPECT_THAT(heroes, HasSubstr("Shield Bash"));
        EXPECT_THAT(heroes, HasSubstr("Tamberlow drives his shield into the enemies in reach"));

        run.Run("tap Close\nwait 1\ntap Shard chests\nwait 1\ntap Open\nwait 3\nquit\n");
        std::vector<std::string> steps;
        for (const engine::Json& line : run.Journal()) {
            const std::string kind = line.value("kind", "");
            if (kind == "backend.call" && line.value("name", "") == "OpenShardChest")
                steps.push_back("OpenShardChest");
            if (kind.rfind("docdb.", 0) == 0) {
                steps.push_back(kind + " " + line.value("collection", "") + "/" + line.value("id", ""));
                lowered = line.value("id", "");
            }
        }
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], "OpenShardChest");
        EXPECT_EQ(steps[1], "docdb.merge ItemsDropRate/" + lowered);
        granted = lowered == "Axe_Rare" ? "Raider's Axe" : "Iron Sword";
        std::ifstream log(folder / "data" / "client.log");
        const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_THAT(logged, Not(HasSubstr("Couldn't find the sound clip")));
    }
    Session again(folder, "second");
    const std::string chests =
        again.Run("tap Log in with account\ntype 5 demo\ntype 6 orrindale\ntap Log in\nwait 3\n"
                  "tap Shard chests\nwait 1\nscreen\n");
    EXPECT_EQ(StockOf(chests, "Iron Sword"), granted == "Iron Sword" ? "Stock: 479/500" : "Stock: 480/500");
    EXPECT_EQ(StockOf(chests, "Raider's Axe"), granted == "Raider's Axe" ? "Stock: 36/120" : "Stock: 37/120");
}

} // namespace
