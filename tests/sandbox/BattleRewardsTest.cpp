// What the game server writes into the sandbox backend when a battle ends: the drops of a win, the
// stage progress list, the underworld, boss and sanctum records, the arena trophies, stored values
// that do not read, and one journal line per battle's writes.
#include "SandboxTestSupport.h"

#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/BattleRewards.h"

#include <gmock/gmock.h>

#include <optional>

namespace sandbox_test {
namespace {

using protocol::GameMode;
using sandbox::DataKind;
using sandbox::gameserver::BattleOutcome;
using sandbox::gameserver::BattleRewards;

// Gives players 100 gold to start with and makes the sword the one catalog item, so the tests can
// tell a currency, an item and an unknown name apart. The second account serves as an opponent.
Json RewardsContent() {
    Json content = AnnContent();
    content["currencies"] = Json::parse(R"({"GD": {"initial": 100}})");
    content["catalogs"] = Json::parse(
        R"({"Weapons": [{"ItemId": "Sword_Common", "ItemClass": "Weapons", "DisplayName": "Sword"}]})");
    content["accounts"].push_back(Json::parse(R"({"username": "bram", "password": "secret2"})"));
    return content;
}

class BattleRewardsTest : public ::testing::Test {
protected:
    // Declaration order matters: the sandbox and store references come from the world, and the
    // sign-ins need the sandbox. A failed sign-in leaves an empty player id.
    TestWorld world{WithContent(RewardsContent())};
    SandboxBackend& sandbox = world.sandbox();
    sandbox::SandboxStore& store = sandbox.store();
    std::string ann = sandbox.PlayerOfSession(SignIn(sandbox)).value_or("");
    std::string bram = sandbox.PlayerOfSession(SignIn(sandbox, "bram", "secret2")).value_or("");

    // A battle of Ann's with everything else at its defaults. Tests set only the fields they are
    // about, such as drops, stars or an opponent.
    BattleOutcome Outcome(GameMode mode, std::int32_t level, bool won) {
        BattleOutcome outcome;
        outcome.playerId = ann;
        outcome.request = protocol::GameServerRequest{level, mode};
        outcome.won = won;
        return outcome;
    }
    // The 7 is the connection number that the journal line is expected to carry.
    bool Write(const BattleOutcome& outcome) { return BattleRewards::Write(sandbox, 7, outcome); }
    // Returns nothing when the key is absent, so absence can be told from an empty text.
    std::optional<std::string> Value(const std::string& player, DataKind kind, std::string_view key) {
        const auto stored = store.GetValue(player, kind, key);
        return stored ? std::optional<std::string>(stored->Value) : std::nullopt;
    }
    // Asks for one name and returns the first match; -1 means the statistic does not exist, as
    // opposed to being 0.
    std::int32_t Statistic(const std::string& player, const std::string& name) {
        for (const auto& statistic : store.GetStatistics(player, {name}))
            return statistic.Value;
        return -1;
    }
    std::int32_t Gold(const std::string& player) {
        return sandbox::PlayerInventoryStore(store, sandbox.economy(), player, SandboxBackend::Now())
            .Balances()["GD"];
    }
};

TEST_F(BattleRewardsTest, AWinGrantsGoldExperienceAndItemsAndLeavesOutWhatIsNeither) {
    std::vector<Json> lines;
    // The sink is set after the fixture has signed both players in, so the list holds only lines
    // written from here on.
    world.engine().journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });
    store.SetData(ann, DataKind::User, "XP", "40", "Public", {});
    BattleOutcome outcome = Outcome(GameMode::Mine, 1, true);
    // One drop of each kind: 30 gold takes the balance from 100 to 130, 15 experience takes 40 to
    // 55, two swords are granted, and an unknown name and a zero amount are each passed over with
    // a warning.
    outcome.drops = {{"GD", 30}, {"EXP", 15}, {"Sword_Common", 2}, {"Moonstone", 1}, {"GD", 0}};
    ASSERT_TRUE(Write(outcome));
    EXPECT_EQ(Gold(ann), 130);
    EXPECT_EQ(Value(ann, DataKind::User, "XP"), "55");
    // Updating the experience keeps the permission it was stored with.
    EXPECT_EQ(store.GetValue(ann, DataKind::User, "XP")->Permission, "Public");
    const auto items = store.GetItems(ann);
    // An amount of 2 makes two separate inventory entries, not one entry with a count.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ItemId, "Sword_Common");
    EXPECT_EQ(
        world.log().Of(engine::LogType::Warning, "\"Moonstone\" is neither a currency nor an item").size(),
        1u);
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "with amount 0 was not granted").size(), 1u);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "gameserver.write");
    EXPECT_EQ(lines[0]["connection"], 7);
    EXPECT_EQ(lines[0]["player"], ann);
    EXPECT_EQ(lines[0]["writes"].size(), 3u); // gold, experience, the sword

    // A loss keeps no drops.
    outcome.won = false;
    ASSERT_TRUE(Write(outcome));
    EXPECT_EQ(Gold(ann), 130);
    // A battle that writes nothing adds no journal line, so the count is still one.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(BattleRewardsTest, AStageWinKeepsTheBestStarsOfEachStageInTheProgressList) {
    struct Case {
        std::optional<std::string> stored;
        std::int32_t level;
        std::int32_t stars;
        std::string expected;
    };
    // Level n stands at position n in the list. A win beyond the end fills the gap with zeros, so
    // "3,2" with 1 star at level 4 becomes "3,2,0,1"; a lower result, such as 2 stars where 3 are
    // stored, changes nothing. An empty text counts as an empty list.
    const Case cases[] = {
        {std::nullopt, 1, 3, "3"}, {"3,2", 4, 1, "3,2,0,1"}, {"3,2,3", 2, 3, "3,3,3"},
        {"3,2,3", 1, 2, "3,2,3"},  {"", 2, 2, "0,2"},
    };
    for (const Case& each : cases) {
        if (each.stored)
            store.SetData(ann, DataKind::User, "LevelProgress", *each.stored, "Private", {});
        else
            store.RemoveData(ann, DataKind::User, "LevelProgress");
        BattleOutcome outcome = Outcome(GameMode::Stage, each.level, true);
        outcome.stars = each.stars;
        ASSERT_TRUE(Write(outcome));
        EXPECT_EQ(Value(ann, DataKind::User, "LevelProgress"), each.expected)
            << each.stored.value_or("(none)") << " at level " << each.level;
    }
    // A lost stage leaves the list alone; a hard clear counts 4 stars whatever the battle's, the best
    // kept; a list that does not read is left alone.
    store.SetData(ann, DataKind::User, "LevelProgress", "3,1", "Private", {});
    BattleOutcome lost = Outcome(GameMode::Stage, 2, false);
    BattleOutcome hard = Outcome(GameMode::Stage, 2, true);
    hard.request.stageType = protocol::StageType::Hard;
    // A single star here shows that the 4 comes from the stage type and not from the battle's
    // stars.
    hard.stars = 1;
    ASSERT_TRUE(Write(lost));
    EXPECT_EQ(Value(ann, DataKind::User, "LevelProgress"), "3,1");
    ASSERT_TRUE(Write(hard));
    EXPECT_EQ(Value(ann, DataKind::User, "LevelProgress"), "3,4");
    // A later normal win with 3 stars must not lower the 4 from the hard clear.
    BattleOutcome normal = Outcome(GameMode::Stage, 2, true);
    normal.stars = 3;
    ASSERT_TRUE(Write(normal));
    EXPECT_EQ(Value(ann, DataKind::User, "LevelProgress"), "3,4");
    // One unreadable entry makes the whole list unreadable. It is kept as it stands and an error
    // is logged, so no stored progress is overwritten by a guess.
    store.SetData(ann, DataKind::User, "LevelProgress", "3,x", "Private", {});
    BattleOutcome won = Outcome(GameMode::Stage, 2, true);
    won.stars = 3;
    won.drops = {{"GD", 5}};
    ASSERT_TRUE(Write(won));
    EXPECT_EQ(Value(ann, DataKind::User, "LevelProgress"), "3,x");
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "not a list of whole numbers").size(), 1u);
    EXPECT_EQ(Gold(ann), 105); // the other writes still happen
}

TEST_F(BattleRewardsTest, UnderworldBossAndSanctumKeepTheirRecords) {
    // Ann starts with "Dungeon Level" 4 from her content.
    // Only the level after the cleared ones moves the progress on (and puts the next one up for sale);
    // a cleared level won again, a level further on and a loss leave it.
    store.SetData(ann, DataKind::User, "PuzzleUnlock", "true", "Private", {});
    ASSERT_TRUE(Write(Outcome(GameMode::Underworld, 1, true)));
    EXPECT_EQ(Value(ann, DataKind::User, "PuzzleUnlock"), "false");
    // Level 2 follows the cleared level 1, so progress becomes 2. The next three battles each
    // break one condition: level 1 is already cleared, level 6 skips ahead, and level 3 is lost.
    ASSERT_TRUE(Write(Outcome(GameMode::Underworld, 2, true)));
    ASSERT_TRUE(Write(Outcome(GameMode::Underworld, 1, true)));
    ASSERT_TRUE(Write(Outcome(GameMode::Underworld, 6, true)));
    ASSERT_TRUE(Write(Outcome(GameMode::Underworld, 3, false)));
    EXPECT_EQ(Value(ann, DataKind::User, "PuzzleProcess"), "2");
    // "Dungeon Level" is the mine's: the underworld leaves it, a mine win raises it, a loss does not.
    EXPECT_EQ(Statistic(ann, "Dungeon Level"), 4);
    // A lost level 7 and a won level 3 both leave the statistic at 4: the level must be won and
    // must be higher than the stored one.
    ASSERT_TRUE(Write(Outcome(GameMode::Mine, 7, false)));
    ASSERT_TRUE(Write(Outcome(GameMode::Mine, 3, true)));
    EXPECT_EQ(Statistic(ann, "Dungeon Level"), 4);
    ASSERT_TRUE(Write(Outcome(GameMode::Mine, 5, true)));
    EXPECT_EQ(Statistic(ann, "Dungeon Level"), 5);

    // Every boss battle, won or lost, wears the shared boss down by what it dealt.
    world.documents().Set("BossStatus", "Frost Wyrm",
                          {{"health", 250000}, {"currentHealth", 182400}, {"aliveTest", true}});
    // The battle is marked lost, so the damage below is counted without a win.
    BattleOutcome boss = Outcome(GameMode::Boss, 1, false);
    boss.damageDealt = 340;
    ASSERT_TRUE(Write(boss));
    boss.damageDealt = 120;
    ASSERT_TRUE(Write(boss));
    // The statistic keeps the best single battle, 340, while the shared boss loses the sum of
    // both, 340 and 120.
    EXPECT_EQ(Statistic(ann, "BossDamageLevel"), 340);
    EXPECT_EQ(world.documents().Read("BossStatus", "Frost Wyrm").value()["currentHealth"], 182400 - 460);

    ASSERT_TRUE(Write(Outcome(GameMode::SanctumOfMysteries, 3, true)));
    // With no record stored, the first battle makes one with a count of 1 and nothing claimed.
    const Json made = Json::parse(*Value(ann, DataKind::ReadOnly, "PersonalSOMEntry"));
    EXPECT_EQ(made["currentEntries"], 3);
    EXPECT_EQ(made["amountOfEntries"], 1);
    EXPECT_EQ(made["claimedPoints"], Json::array());
    EXPECT_EQ(Statistic(ann, "SOM"), 3);

    store.SetData(
        ann, DataKind::ReadOnly, "PersonalSOMEntry",
        R"({"currentEntries":1,"resetTime":"1/2/2027 12:00:00 AM","amountOfEntries":5,"claimedPoints":[3]})",
        "Private", {});
    // Even a lost battle raises the count of entries, from 5 to 6, while the other fields of the
    // stored record are carried over unchanged.
    ASSERT_TRUE(Write(Outcome(GameMode::SanctumOfMysteries, 2, false)));
    const Json counted = Json::parse(*Value(ann, DataKind::ReadOnly, "PersonalSOMEntry"));
    EXPECT_EQ(counted["amountOfEntries"], 6);
    EXPECT_EQ(counted["currentEntries"], 1);
    EXPECT_EQ(counted["resetTime"], "1/2/2027 12:00:00 AM");
    EXPECT_EQ(counted["claimedPoints"], Json::array({3}));
    EXPECT_EQ(Statistic(ann, "SOM"), 3); // a loss, and a lower level

    // This is valid JSON but an array, not a record. It is left in place with an error logged, and
    // the statistic still rises because it is written independently.
    store.SetData(ann, DataKind::ReadOnly, "PersonalSOMEntry", "[1,2]", "Private", {});
    ASSERT_TRUE(Write(Outcome(GameMode::SanctumOfMysteries, 4, true)));
    EXPECT_EQ(Value(ann, DataKind::ReadOnly, "PersonalSOMEntry"), "[1,2]");
    EXPECT_EQ(Statistic(ann, "SOM"), 4);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "is not a sanctum record").size(), 1u);
}

TEST_F(BattleRewardsTest, ArenaTrophiesGoToTheWinnerAndFromTheLoserButNotBelowNothing) {
    store.SetStatistic(ann, "Trophies", 100);
    store.SetStatistic(bram, "Trophies", 15);
    BattleOutcome outcome = Outcome(GameMode::Arena, 1, true);
    outcome.opponentId = bram;
    outcome.winnerTrophies = 30;
    outcome.loserTrophies = 20;
    // Ann's 100 becomes 130, while Bram has 15 and would lose 20, so his count stops at 0.
    ASSERT_TRUE(Write(outcome));
    EXPECT_EQ(Statistic(ann, "Trophies"), 130);
    EXPECT_EQ(Statistic(bram, "Trophies"), 0);
    // The stored profile follows the statistic.
    EXPECT_EQ(Json::parse(*Value(ann, DataKind::User, "Profile"))["trophies"], 130);

    // A lobby battle moves trophies just as an arena one does. Ann is now the loser, so the
    // loser's amount applies to her and 130 becomes 110.
    outcome.request.gameMode = GameMode::Lobby;
    outcome.won = false;
    outcome.opponentId = "SandboxRival"; // no account: nothing kept for it
    ASSERT_TRUE(Write(outcome));
    EXPECT_EQ(Statistic(ann, "Trophies"), 110);
}

TEST_F(BattleRewardsTest, ExperienceThatIsNoNumberIsLeftAsItWas) {
    store.SetData(ann, DataKind::User, "XP", "lots", "Private", {});
    // Drops are granted in the tutorial mode as well.
    BattleOutcome outcome = Outcome(GameMode::Tutorial, 1, true);
    outcome.drops = {{"EXP", 5}, {"GD", 5}};
    ASSERT_TRUE(Write(outcome));
    // The unreadable value is not reset to a number. Only the experience is withheld; the gold
    // from the same battle still arrives.
    EXPECT_EQ(Value(ann, DataKind::User, "XP"), "lots");
    EXPECT_EQ(Gold(ann), 105);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "not a whole number; 5 experience not granted").size(),
              1u);
}

// Stored experience counts from the start of the current level. Reaching the amount for the next
// level subtracts it and raises the level, repeatedly if enough is left. Level 0 needs the same
// 122 as level 1.
TEST_F(BattleRewardsTest, ExperienceCountsWithinTheLevelAndEachFullAmountRaisesIt) {
    for (const auto& [level, next] :
         std::vector<std::pair<int, std::int64_t>>{{0, 122}, {1, 122}, {2, 243}, {3, 484}, {5, 1926}})
        EXPECT_EQ(BattleRewards::NextLevelExperience(level), next) << level;
    struct Case {
        const char* label;
        std::optional<int> level; // the statistic before; none: absent
        const char* experience;
        std::int32_t gained;
        int levelAfter;
        const char* experienceAfter;
    };
    // 100 and 21 make 121, one short of 122, while 22 more reaches it exactly and leaves 0. At
    // level 2, 220 and 30 make 250, and taking off 243 leaves 7. The last case gains 375: less 122
    // and then 243 leaves 10 at level 3.
    const Case cases[] = {
        {"one short of the next level", std::nullopt, "100", 21, 1, "121"},
        {"exactly the next level", std::nullopt, "100", 22, 2, "0"},
        {"level 2 a little short of level 3", 2, "220", 30, 3, "7"},
        {"two levels at once", 1, "0", 122 + 243 + 10, 3, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        store.RemoveData(ann, DataKind::User, "XP");
        store.SetData(ann, DataKind::User, "XP", c.experience, "Private", {});
        // The cases share one player, so the level is set again each time. Where a case gives
        // none, 0 is stored, which counts as level 1.
        store.SetStatistic(ann, "level", c.level.value_or(0));
        BattleOutcome outcome = Outcome(GameMode::Stage, 1, true);
        outcome.drops = {{"EXP", c.gained}};
        ASSERT_TRUE(Write(outcome));
        EXPECT_EQ(Value(ann, DataKind::User, "XP"), c.experienceAfter);
        // Without a level gained the statistic may still be 0, so it is raised to 1 before
        // comparing.
        EXPECT_EQ(std::max(1, Statistic(ann, "level")), c.levelAfter);
        // The profile is checked only in cases where the level rises, since only then does the
        // test expect it to have been updated.
        if (c.levelAfter != std::max(1, c.level.value_or(1))) {
            const auto profile = engine::ParseJson(Value(ann, DataKind::User, "Profile").value_or(""));
            ASSERT_TRUE(profile);
            EXPECT_EQ((*profile)["level"], c.levelAfter) << "the stored profile follows the level";
        }
    }
}

} // namespace
} // namespace sandbox_test
