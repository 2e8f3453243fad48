// The hero roster: the login load hero by hero, levels, statistics, buying and upgrading through the
// sandbox, and the "EquipAll" and "LevelAll" reports.
#include "HeroTestWorld.h"

#include "missions/MissionsDataHandler.h"
#include "sandbox/backend/HeroFunctions.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>

namespace heroes_test {
namespace {

using game::CharacterBaseStats;
using game::CharacterStats;
using protocol::HeroClass;
using ::testing::ElementsAre;

// The multiplier is a percentage, so 110 means a factor of 1.10. The last field is printed when a
// case fails.
struct GrowthCase {
    std::int32_t base, multiplier, level, expected;
    const char* why;
};

// The multiplier applies once per level, level 1 included, so a hero at level 1 already stands
// above the base: 100 at 110 gives 110, then 121. The product is rounded down, as 520 x 1.191016 =
// 619.3 shows with 619.
TEST(CharacterGrowthTest, ShownStatisticIsTheFloorOfTheSinglePrecisionGrowth) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // The 105 and 113 rows pin the use of float, because switching to double would change
    // statistics by one. The last row would reach 64 thousand million; converting such a float to
    // a 32-bit integer is undefined in C++, so it has to be limited before the conversion.
    const GrowthCase cases[] = {
        {100, 110, 1, 110, "level 1 applies the multiplier once"},
        {100, 110, 2, 121, "two steps"},
        {100, 105, 1, 104, "1.05f lies below 1.05: double precision would give 105"},
        {100, 113, 1, 113, "1.13f lies above 1.13: double precision would give 112"},
        {520, 106, 3, 619, "520 x 1.191016"},
        {48, 107, 10, 94, "48 x 1.967151"},
        {100, 100, 20, 100, "no growth"},
        {0, 150, 9, 0, "nothing to grow"},
        {2000000000, 200, 5, kMax, "beyond the 32-bit range: held at its end"},
    };
    for (const GrowthCase& c : cases)
        EXPECT_EQ(CharactersDataManager::GrownStatistic(c.base, c.multiplier, c.level), c.expected) << c.why;
}

// Heroes added to the sandbox are unknown to the client until a load, so each test seeds first and
// then loads. The counter tells how often the manager announced that the roster is complete.
struct CharactersDataManagerTest : ::testing::Test, HeroWorld {
    int loaded = 0;
    engine::EventToken token;

    void SetUp() override {
        // The player's id is the key for all data seeded below, so nothing here can work before
        // the login has given one.
        ASSERT_FALSE(playFabId.empty());
        token = CharactersDataManager::OnCharactersDataLoaded().Add([this] { ++loaded; });
    }
    // Writes to the player's stored data only. The manager's own formation changes when the next
    // load reads it.
    void SeedFormation(const std::string& text) {
        store().SetData(playFabId, sandbox::DataKind::ReadOnly, "Formation", text, "Private",
                        sandbox::SandboxBackend::Now());
    }
};

// Checks the order of the load by holding back one answer and looking at the half-finished state.
// The store items come first, then each hero's data in turn, then the event, and the server's
// statistics trail in after that.
TEST_F(CharactersDataManagerTest, LoginLoadReadsEveryHeroOneAfterAnotherThenRaisesTheEvent) {
    const auto gear = GiveGear();
    const std::string paladin = AddHero("Paladin", "7");
    // Pairs each equipment slot with a catalog id; the hero's data stores the id of the owned
    // instance, which is looked up in the gear map.
    for (const auto& [key, item] : std::map<std::string, std::string>{{"Weapon", "Sword_Common"},
                                                                      {"Ring", "Axe_Rare"},
                                                                      {"Necklace", "Bow_Legendary"},
                                                                      {"Rune", "Staff_Epic"}})
        Wear(paladin, key, gear.at(item));
    AddHero("Barbarian", "3");
    SeedFormation(R"({"Items":["Paladin","Barbarian"]})");
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("", "", ""));

    // Paladin's level answers late: Barbarian's reads must wait for it.
    world.backend().DelayNext("GetCharacterReadOnlyData", 1.0);
    bool catalogue = false;
    // This callback reports the store items and not the roster. It fires while Paladin's level is
    // still held back, which is why the wait for it can be short.
    CharactersDataManager::LoadData([&] { catalogue = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return catalogue; }, 1.0));
    EXPECT_NE(CharactersDataManager::GetStoreItem("Paladin_Gem"), std::nullopt);
    // Half a second in, Paladin's worn items have arrived but the level has not. Barbarian has no
    // entry yet, which shows that the second hero's reads do not overtake the first's.
    engine.RunFor(0.5);
    EXPECT_TRUE(CharactersDataManager::IsLoading());
    EXPECT_TRUE(CharactersInventory::GetCharacterEquipments("Paladin").has_value());
    EXPECT_FALSE(CharactersInventory::GetCharacterEquipments("Barbarian").has_value());
    EXPECT_EQ(loaded, 0);

    ASSERT_TRUE(engine.RunUntil([&] { return loaded == 1; }, 2.0));
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Paladin"), 7);
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Barbarian"), 3);
    // An unowned hero reads as level 1, so this value alone does not tell whether the player has
    // the hero.
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Mage"), 1); // not owned
    // A hero who wears nothing has an empty entry once loaded. Before that there is no entry at
    // all, as checked above.
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Barbarian"), game::HeroEquipments{});
    // Paladin wears all four pieces and Barbarian none, so the report carries "1".
    EXPECT_THAT(Reported("EquipAll"), ElementsAre("1"));
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Paladin", "Barbarian"));

    // The server's statistics come one queued call at a time, one per base-statistics row.
    const std::size_t rows = CharactersDataManager::CharactersBaseStats().size();
    // Guards the wait below: with no rows the two sizes would match at once and prove nothing.
    ASSERT_GE(rows, 6u);
    ASSERT_TRUE(engine.RunUntil([&] { return CharactersDataManager::CharactersStats().size() == rows; },
                                0.6 * static_cast<double>(rows) + 1));
    // The expected values come from the client's own growth formula at level 7, so this also shows
    // that the server's numbers and the shown ones agree.
    const CharacterBaseStats base = CharactersDataManager::GetCharacterBaseStats("Paladin");
    const CharacterStats expected("Paladin",
                                  CharactersDataManager::GrownStatistic(base.baseAtk, base.atkMultiplier, 7),
                                  CharactersDataManager::GrownStatistic(base.baseDef, base.defMultiplier, 7),
                                  CharactersDataManager::GrownStatistic(base.baseHp, base.hpMultiplier, 7));
    EXPECT_EQ(CharactersDataManager::GetCharacterStats("Paladin"), expected);

    // A second answer for a hero replaces the first in place.
    bool again = false;
    // Asks again for a hero who already has an answer. The number of entries must stay at one per
    // row, or lookups could find an outdated one.
    CharactersDataManager::UpdateCharacterStats("Paladin", [&] { again = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return again; }, 2.0));
    EXPECT_EQ(CharactersDataManager::CharactersStats().size(), rows);
    EXPECT_TRUE(world.log().Faults().empty());
}

// With no heroes there is no last answer that could end the load, so it has to finish by itself.
// It still reports, with "0", instead of staying silent.
TEST_F(CharactersDataManagerTest, APlayerWithoutHeroesCompletesAndReportsNoneEquipped) {
    ASSERT_TRUE(LoadRoster());
    EXPECT_TRUE(CharactersDataManager::GetCharacters().empty());
    EXPECT_THAT(Reported("EquipAll"), ElementsAre("0"));
}

// The heroes load in a chain, so one lost answer could stall everyone behind it. Each kind of read
// is failed once for Paladin, and Witch must still get her level and equipment.
TEST_F(CharactersDataManagerTest, AFailedReadOfOneHeroCountsAsAnswerAndTheLoadGoesOn) {
    for (const char* failing : {"GetCharacterReadOnlyData", "GetCharacterData"}) {
        SCOPED_TRACE(failing);
        world.log().Clear();
        // The second round finds the heroes loaded by the first and must not add them again. The
        // log is cleared each time, so the error has to come from the current round.
        if (CharactersDataManager::GetCharacters().empty()) {
            AddHero("Paladin", "4");
            AddHero("Witch", "2");
        }
        // Only the next such call fails. Paladin is read first, which is why the error is looked
        // for under that name.
        world.backend().FailNext(failing);
        ASSERT_TRUE(LoadRoster());
        EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Witch"), 2);
        EXPECT_TRUE(CharactersInventory::GetCharacterEquipments("Witch").has_value());
        EXPECT_FALSE(world.log().Of(engine::LogType::Error, "Paladin").empty());
    }
}

// The extra 45 attack is the sword's 40 plus 5 from the ring, which also brings the 7 defence and
// 30 health. The missing rune adds nothing and must not break the sum.
TEST_F(CharactersDataManagerTest, ShownStatisticsAddTheWornItemsThatAreStillOwned) {
    const auto gear = GiveGear();
    const std::string paladin = AddHero("Paladin", "2");
    Wear(paladin, "Weapon", gear.at("Sword_Common"));
    Wear(paladin, "Ring", gear.at("Axe_Rare"));
    Wear(paladin, "Rune", "no-longer-owned");
    Wear(paladin, "Skin", gear.at("Bow_Legendary")); // the skin slot adds nothing
    ASSERT_TRUE(LoadRoster());
    CharactersDataManager::LoadCharacterBaseData();
    // The base rows arrive with an answer of their own, and the expected sums cannot be formed
    // until they are there.
    ASSERT_TRUE(engine.RunUntil([&] { return !CharactersDataManager::CharactersBaseStats().empty(); }, 1.0));

    const CharacterBaseStats base = CharactersDataManager::GetCharacterBaseStats("Paladin");
    const CharacterStats shown = CharactersDataManager::GetShownStats("Paladin");
    EXPECT_EQ(shown.attack, CharactersDataManager::GrownStatistic(base.baseAtk, base.atkMultiplier, 2) + 45);
    EXPECT_EQ(shown.defence, CharactersDataManager::GrownStatistic(base.baseDef, base.defMultiplier, 2) + 7);
    EXPECT_EQ(shown.health, CharactersDataManager::GrownStatistic(base.baseHp, base.hpMultiplier, 2) + 30);

    // A unit without a row shows zeros plus what it wears.
    CharactersInventory::ChangeLocalEquipment("Nobody", {.weapon = gear.at("Sword_Common")});
    // An unknown unit gives a row with an empty name and no growth, so the shown attack of 40 is
    // the sword alone.
    EXPECT_EQ(CharactersDataManager::GetCharacterBaseStats("Nobody").heroName, "");
    EXPECT_EQ(CharactersDataManager::GetShownStats("Nobody"), CharacterStats("Nobody", 40, 0, 0));
}

// A threshold counts as reached when the lowest of the given heroes has it. Levels 12, 15 and 17
// reach 5, 10 and 12, but not 15, since Paladin stands at 12.
TEST_F(CharactersDataManagerTest, LevelAllReportsReachedThresholdsWhoseAchievementIsUntouched) {
    AddHero("Paladin", "12");
    AddHero("Barbarian", "15");
    AddHero("Thief", "17");
    ASSERT_TRUE(LoadRoster());
    // Two missions share the threshold 5 with different progress. The later one is untouched and
    // decides, so 5 is reported; with the first deciding it would be left out like 10.
    game::MissionsDataHandler::UpdateMissions("Achievement", R"({"Missions":[
            {"name":"Level5a","args":{"LevelAll":"5"},"progress":3,"completed":false},
            {"name":"Level5b","args":{"LevelAll":"5"},"progress":0,"completed":false},
            {"name":"Level10","args":{"LevelAll":"10"},"progress":1,"completed":false},
            {"name":"Level12","args":{"LevelAll":"12"},"progress":0,"completed":false},
            {"name":"Level15","args":{"LevelAll":"15"},"progress":0,"completed":false}]})");
    // Only the hero is filled in: the levels come from the loaded roster and not from this list.
    std::vector<game::HeroItem> heroes(3);
    heroes[0].hero = HeroClass::Paladin;
    heroes[1].hero = HeroClass::Barbarian;
    heroes[2].hero = HeroClass::Thief;
    CharactersDataManager::CheckHeroesLevelState(heroes);
    // 5 (its last matching mission is untouched) and 12; 10 has progress, 15 is not reached by all.
    EXPECT_THAT(Reported("LevelAll"), ElementsAre("5", "12"));

    // Mage stands at level 1, which is below the lowest threshold of 5. The list of reports keeps
    // its two entries, so the second check added none.
    heroes.push_back({});
    heroes.back().hero = HeroClass::Mage; // not owned: no threshold is reached
    CharactersDataManager::CheckHeroesLevelState(heroes);
    EXPECT_THAT(Reported("LevelAll"), ElementsAre("5", "12"));
}

TEST_F(CharactersDataManagerTest, BuyingAndUpgradingGoThroughTheSandboxAndReloadTheHero) {
    // The player starts with 50 gems and no runes. Buying needs 120 gems, so 150 leaves the 30
    // checked below, and the runes are for the upgrade.
    ASSERT_TRUE(Inventory().AddCurrency("GM", 100).ok()); // 150
    ASSERT_TRUE(Inventory().AddCurrency("RN", 50).ok());
    // A hero cannot be raised past the player's level. At the starting level of 1 the upgrade from
    // 1 to 2 would be refused.
    store().SetStatistic(playFabId, "level", 10);
    bool bought = false;
    // The loading screen is raised here as a caller would do it, and the wait below also requires
    // that the request took it down again.
    PlayfabManager::Instance()->DisplayLoading(true);
    CharactersDataManager::CallCharacterRequest(HeroClass::Paladin, "BuyHero", "Paladin_Gem",
                                                [&] { bought = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return bought && !Loading(); }, 2.0));
    EXPECT_EQ(loaded, 1);
    ASSERT_TRUE(CharactersDataManager::GetCharacter("Paladin").has_value());
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Paladin"), 1);
    EXPECT_EQ(Inventory().Balances()["GM"], 30);
    EXPECT_EQ(world.sandbox().playStreamEvents().size(), 1u); // the buy is recorded in the event stream

    bool upgraded = false;
    // Upgrading uses a hosted function and passes the hero's name, while buying runs a legacy
    // script with the id of a store item.
    CharactersDataManager::CallCharacterRequestFunction(HeroClass::Paladin, "UpgradeHero", "Paladin",
                                                        [&] { upgraded = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return upgraded; }, 2.0));
    EXPECT_EQ(loaded, 2);
    // The level gets its own wait, because the callback alone does not promise that the new value
    // has been read.
    EXPECT_TRUE(
        engine.RunUntil([&] { return CharactersDataManager::GetCharacterLevel("Paladin") == 2; }, 1.0));
    EXPECT_EQ(Inventory().Balances()["GD"], 1000 - 100);
    EXPECT_EQ(Inventory().Balances()["RN"], 50 - 2);
    EXPECT_EQ(PopupText(), "");
}

// One row per refusal. The flag picks which of the two request methods is called, so both are held
// to the same behavior.
struct RefusalCase {
    const char* what;
    bool function; // hosted function (upgrade) or legacy script (buy)
    const char* name;
    const char* parameter;
    std::string_view message;
};

// After a refusal the message shows, the loading screen goes, and neither the callback nor the
// roster event follows.
TEST_F(CharactersDataManagerTest, ARefusedBuyOrUpgradeShowsItsMessageAndReloadsNothing) {
    AddHero("Barbarian", "1"); // the player's level is 1: no upgrade passes it
    const RefusalCase cases[] = {
        {"buy without the gems", false, "BuyHero", "Paladin_Gem", sandbox::kNotEnoughCurrency},
        {"buy an owned hero", false, "BuyHero", "Barbarian_Gem", sandbox::kHeroAlreadyOwned},
        {"upgrade at the player's level", true, "UpgradeHero", "Barbarian", sandbox::kHeroAtPlayerLevel},
        {"upgrade a hero not owned", true, "UpgradeHero", "Paladin", sandbox::kHeroNotOwned},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier message would end the wait for a popup at once, so it is hidden before each
        // request.
        game::PopupHandler::Instance()->view.popup->SetActive(false);
        PlayfabManager::Instance()->DisplayLoading(true);
        bool completed = false;
        // Both forms of the parameter start with the hero's name, so "Paladin_Gem" and "Paladin"
        // lead to the same hero.
        const HeroClass hero =
            std::string(c.parameter).starts_with("Paladin") ? HeroClass::Paladin : HeroClass::Barbarian;
        if (c.function)
            CharactersDataManager::CallCharacterRequestFunction(hero, c.name, c.parameter,
                                                                [&] { completed = true; });
        else
            CharactersDataManager::CallCharacterRequest(hero, c.name, c.parameter, [&] { completed = true; });
        ASSERT_TRUE(engine.RunUntil([&] { return !PopupText().empty(); }, 2.0));
        EXPECT_EQ(PopupText(), c.message);
        EXPECT_FALSE(Loading());
        // Leaves time for a late callback or reload, which the checks below would otherwise miss.
        engine.RunFor(0.5);
        EXPECT_FALSE(completed);
        EXPECT_EQ(loaded, 0);
        // Barbarian exists in the sandbox but was never loaded in this test, so a reload of any
        // sort would show up as a filled roster.
        EXPECT_TRUE(CharactersDataManager::GetCharacters().empty()) << "the roster was reloaded";
    }
    EXPECT_EQ(Inventory().Balances()["GM"], 50);
}

// Here the request gets no answer at all, so the general time-out text appears instead of a
// message from the backend. The rest matches a refusal: no callback, no event and no loading
// screen left behind.
TEST_F(CharactersDataManagerTest, ABuyThatFailsInTransportShowsTheTimeOutAndReloadsNothing) {
    world.backend().FailNext("BuyHero");
    bool completed = false;
    PlayfabManager::Instance()->DisplayLoading(true);
    CharactersDataManager::CallCharacterRequest(HeroClass::Paladin, "BuyHero", "Paladin_Gem",
                                                [&] { completed = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return !PopupText().empty(); }, 2.0));
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    engine.RunFor(0.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(Loading());
}

// A reload for one hero must update that entry and leave the rest of the roster as it was, without
// repeating the report of the full load.
TEST_F(CharactersDataManagerTest, ASingleHeroReloadKeepsTheOtherLevels) {
    const std::string paladin = AddHero("Paladin", "3");
    AddHero("Witch", "5");
    ASSERT_TRUE(LoadRoster());
    // Changes the level behind the client's back, so the new value can only come from the reload
    // that follows.
    store().SetCharacterData(paladin, sandbox::DataKind::ReadOnly, "Level", "4",
                             sandbox::SandboxBackend::Now());
    bool done = false;
    CharactersDataManager::UpdatePlayerCharacters("Paladin", [&] { done = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 1.0));
    ASSERT_TRUE(
        engine.RunUntil([&] { return CharactersDataManager::GetCharacterLevel("Paladin") == 4; }, 1.0));
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Witch"), 5);
    EXPECT_THAT(Reported("EquipAll"), ElementsAre("0")); // only the full reload reported
}

} // namespace
} // namespace heroes_test
