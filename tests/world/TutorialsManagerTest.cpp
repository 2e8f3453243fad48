#include "world/TutorialsManager.h"

#include "backend/Profile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "support/TestWorld.h"
#include "world/StoredTutorials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::TutorialsManager;
using game::TutorialsProgress;
using platform::backend::UserData;
using platform::backend::UserDataRecord;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TestWorld;

enum class Route { Battle, Town };

// A signed-in player of a given level with the tutorial service built in the login scene, as the login
// sees it; "Town" and "Map" are empty scenes to move to.
struct TutorialsManagerTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    int battleRuns = 0;
    int townRuns = 0;

    void SetUp() override {
        ASSERT_FALSE(world.SignInAsGuest().empty());
        auto& scenes = engine.scenes();
        scenes.Register("Login", [](engine::Scene& scene) { TutorialsManager::Build(scene); });
        scenes.Register("Town", [](engine::Scene&) {});
        scenes.Register("Map", [](engine::Scene&) {});
        world.Open("Login");
        ASSERT_NE(TutorialsManager::Instance(), nullptr);
    }

    static void SetPlayerLevel(std::int32_t level) {
        protocol::ProfileData profile;
        profile.playerName = "Aldric";
        profile.level = level;
        game::Profile::Setup(profile, false);
    }

    static UserData Answer(std::optional<std::string> legacy, std::optional<std::string> record) {
        UserData data{{"Profile", UserDataRecord{"{}"}}};
        if (legacy)
            data.emplace_back(TutorialsProgress::kLegacyKey, UserDataRecord{*legacy});
        if (record)
            data.emplace_back(TutorialsProgress::kKey, UserDataRecord{*record});
        return data;
    }

    void Calibrate(const UserData& answer) {
        TutorialsManager::CalibrateTutorialProgress(
            answer, [this] { ++battleRuns; }, [this] { ++townRuns; });
    }

    std::optional<Route> RouteTaken() const {
        if (battleRuns + townRuns != 1)
            return std::nullopt;
        return battleRuns == 1 ? Route::Battle : Route::Town;
    }

    std::optional<TutorialsProgress> Stored() { return testing_support::StoredTutorials(world); }

    std::vector<std::string> Requested() const { return TutorialsManager::Instance()->RequestedTutorials(); }
};

struct RoutingCase {
    const char* name;
    std::optional<std::string> legacy;
    std::optional<std::string> record;
    std::int32_t level;
    Route route;
    bool completed;
    bool written; // the completion write reached the backend
    std::vector<std::string> sets;
};

std::ostream& operator<<(std::ostream& out, const RoutingCase& c) {
    return out << c.name;
}

struct TutorialsRoutingTest : TutorialsManagerTest, ::testing::WithParamInterface<RoutingCase> {};

TEST_P(TutorialsRoutingTest, RunsExactlyOneActionAndStoresTheCompletionItDecides) {
    const RoutingCase& c = GetParam();
    SetPlayerLevel(c.level);
    Calibrate(Answer(c.legacy, c.record));
    EXPECT_EQ(RouteTaken(), c.route);
    EXPECT_EQ(TutorialsManager::Progress().isCompleted, c.completed);
    EXPECT_EQ(Requested(), c.sets);
    const auto stored = Stored();
    ASSERT_EQ(stored.has_value(), c.written);
    if (stored) {
        EXPECT_TRUE(stored->isCompleted);
        EXPECT_EQ(stored->progress, TutorialsManager::Progress().progress);
    }
    EXPECT_THAT(world.log().Of(engine::LogType::Error), IsEmpty());
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TutorialsRoutingTest,
    ::testing::Values(
        RoutingCase{"NewPlayer", std::nullopt, std::nullopt, 1, Route::Battle, false, false, {}},
        RoutingCase{"LegacyStepBelow3", "2", std::nullopt, 5, Route::Battle, false, false, {}},
        RoutingCase{"LegacyStep3NoRecord", "3", std::nullopt, 1, Route::Town, true, true, {}},
        RoutingCase{"LegacyStep4RecordAt0",
                    " 4 ",
                    R"({"progress":0,"facedBot":true})",
                    2,
                    Route::Town,
                    true,
                    true,
                    {}},
        RoutingCase{"LegacyStep3RecordAhead",
                    "3",
                    R"({"progress":2})",
                    2,
                    Route::Town,
                    false,
                    false,
                    {"Town_2", "Map_2"}},
        RoutingCase{"Level6", std::nullopt, std::nullopt, 6, Route::Town, true, true, {}},
        RoutingCase{"Level9WithProgress",
                    std::nullopt,
                    R"({"progress":3,"combatTutorials":["Stage1"]})",
                    9,
                    Route::Town,
                    true,
                    true,
                    {}},
        RoutingCase{"CompletedRecord",
                    std::nullopt,
                    R"({"progress":4,"isCompleted":true})",
                    3,
                    Route::Town,
                    true,
                    false,
                    {}},
        RoutingCase{"Progress1",
                    std::nullopt,
                    R"({"progress":1})",
                    1,
                    Route::Town,
                    false,
                    false,
                    {"Town_1", "Map_1"}},
        RoutingCase{"Progress5",
                    "1",
                    R"({"progress":5,"isCompleted":false})",
                    5,
                    Route::Town,
                    false,
                    false,
                    {"Town_5", "Map_5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The written record keeps what it was read with: facedBot and the stage-start list go back unchanged.
TEST_F(TutorialsManagerTest, CompletionWriteKeepsTheRestOfTheRecord) {
    SetPlayerLevel(7);
    Calibrate(Answer(std::nullopt, R"({"progress":2,"isCompleted":false,"facedBot":true,)"
                                   R"("combatTutorials":["Stage1","Stage3"],"extra":1})"));
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->progress, 2);
    EXPECT_TRUE(stored->isCompleted);
    EXPECT_TRUE(stored->facedBot);
    EXPECT_EQ(stored->combatTutorials, (std::vector<std::string>{"Stage1", "Stage3"}));
    EXPECT_EQ(townRuns, 1);
}

struct BadDataCase {
    const char* name;
    std::optional<std::string> legacy;
    std::optional<std::string> record;
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const BadDataCase& c) {
    return out << c.name;
}

struct TutorialsBadDataTest : TutorialsManagerTest, ::testing::WithParamInterface<BadDataCase> {};

// Stored data that does not read is logged and taken as absent: a player of level 2 with nothing usable
// goes to the first battle, and nothing is written over what the backend holds.
TEST_P(TutorialsBadDataTest, IsLoggedAndReadAsAbsent) {
    const BadDataCase& c = GetParam();
    SetPlayerLevel(2);
    Calibrate(Answer(c.legacy, c.record));
    EXPECT_EQ(RouteTaken(), Route::Battle);
    EXPECT_EQ(TutorialsManager::Progress(), TutorialsProgress{});
    EXPECT_EQ(TutorialsManager::LegacyTutorialProgress(), 0);
    EXPECT_THAT(Requested(), IsEmpty());
    EXPECT_TRUE(world.log().Contains(c.logged));
    EXPECT_FALSE(Stored());
}

INSTANTIATE_TEST_SUITE_P(
    StoredData, TutorialsBadDataTest,
    ::testing::Values(
        BadDataCase{"RecordNotJson", std::nullopt, "{progress:", "\"TutorialsProgress\" does not read"},
        BadDataCase{"RecordNotAnObject", std::nullopt, "5", "\"TutorialsProgress\" does not read"},
        BadDataCase{"RecordEmpty", std::nullopt, "", "\"TutorialsProgress\" does not read"},
        BadDataCase{"ProgressAsText", std::nullopt, R"({"progress":"two"})",
                    "\"TutorialsProgress\" does not read"},
        BadDataCase{"NegativeProgress", std::nullopt, R"({"progress":-3})", "has progress -3"},
        BadDataCase{"LegacyNotANumber", "three", std::nullopt, "\"TutorialProgress\" is no whole number"},
        BadDataCase{"LegacyTooLarge", "99999999999", std::nullopt,
                    "\"TutorialProgress\" is no whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialsManagerTest, AMissingActionIsSkippedAndTheOtherNeverRunsInItsPlace) {
    // To the town without a town action: the sets are still asked for, the battle does not start.
    TutorialsManager::CalibrateTutorialProgress(Answer(std::nullopt, R"({"progress":3})"),
                                                [this] { ++battleRuns; }, {});
    EXPECT_EQ(battleRuns, 0);
    EXPECT_THAT(Requested(), ElementsAre("Town_3", "Map_3"));

    // To the battle without a battle action: nothing runs.
    TutorialsManager::CalibrateTutorialProgress(Answer(std::nullopt, std::nullopt), {},
                                                [this] { ++townRuns; });
    EXPECT_EQ(townRuns, 0);
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

// The completion write's failure is logged and does not hold up the login.
TEST_F(TutorialsManagerTest, AFailedCompletionWriteStillSendsThePlayerToTown) {
    SetPlayerLevel(6);
    world.backend().FailNext("UpdateUserData");
    Calibrate(Answer("3", std::nullopt));
    EXPECT_EQ(RouteTaken(), Route::Town);
    EXPECT_TRUE(TutorialsManager::Progress().isCompleted);
    engine.RunFrames(3);
    EXPECT_TRUE(world.log().Contains("Tutorial progress not saved"));
    EXPECT_FALSE(Stored());
}

// The service belongs to the login scene but outlives it; a second copy leaves the first in place.
TEST_F(TutorialsManagerTest, OneServiceSurvivesSceneLoadsAndTellsTheGatesAboutTownAndMap) {
    TutorialsManager* manager = TutorialsManager::Instance();
    int town = 0;
    int map = 0;
    manager->onSceneChangedToTown.Add([&] { ++town; });
    manager->onSceneChangedToMap.Add([&] { ++map; });

    world.Open("Login"); // builds a second copy, which destroys itself
    engine.RunFrames(1);
    EXPECT_EQ(TutorialsManager::Instance(), manager);

    world.Open("Town");
    EXPECT_EQ(TutorialsManager::Instance(), manager);
    EXPECT_EQ(town, 1);
    world.Open("Map");
    world.Open("Login");
    world.Open("Town");
    EXPECT_EQ(town, 2);
    EXPECT_EQ(map, 1);
}

// With progress the town set is asked for after the town action, so a login that loads the town keeps
// the service and its request.
TEST_F(TutorialsManagerTest, TownSetsAreAskedForAfterTheTownLoads) {
    std::vector<std::string> order;
    TutorialsManager::Instance()->onSceneChangedToTown.Add(
        [&] { order.push_back("town entered with " + std::to_string(Requested().size()) + " sets"); });
    TutorialsManager::CalibrateTutorialProgress(Answer(std::nullopt, R"({"progress":1})"), {}, [&] {
        engine.scenes().LoadScene("Town");
        order.push_back("town action");
    });
    engine.RunFrames(2);
    EXPECT_THAT(order, ElementsAre("town action", "town entered with 2 sets"));
    EXPECT_THAT(Requested(), ElementsAre("Town_1", "Map_1"));
}

// Without the service the routing still happens; only the sets are lost, and that is logged.
TEST_F(TutorialsManagerTest, WithoutTheServiceTheLoginStillRoutes) {
    engine::Destroy(TutorialsManager::Instance()->gameObject());
    engine.RunFrames(1);
    ASSERT_EQ(TutorialsManager::Instance(), nullptr);
    Calibrate(Answer(std::nullopt, R"({"progress":2})"));
    EXPECT_EQ(RouteTaken(), Route::Town);
    EXPECT_TRUE(world.log().Contains("No tutorial service"));
}

// SetCurrentLevel only sets the base; a level-up is a rise of the player's level above a known base.
TEST_F(TutorialsManagerTest, LevelUpsAreRaisedOnlyAboveAKnownLevel) {
    std::vector<std::int32_t> raised;
    TutorialsManager::Instance()->onLevelUp.Add([&](std::int32_t level) { raised.push_back(level); });

    SetPlayerLevel(3); // no base yet: the first level seen becomes it
    EXPECT_EQ(TutorialsManager::CurrentLevel(), 3);
    TutorialsManager::SetCurrentLevel(2);
    EXPECT_EQ(TutorialsManager::CurrentLevel(), 2);
    EXPECT_THAT(raised, IsEmpty());

    SetPlayerLevel(5); // a jump raises the new level once
    SetPlayerLevel(5);
    SetPlayerLevel(4); // a lower level only moves the base
    SetPlayerLevel(6);
    EXPECT_THAT(raised, ElementsAre(5, 6));
    EXPECT_EQ(TutorialsManager::CurrentLevel(), 6);
}

TEST(TutorialsOverTest, CompletedOrPastTheLastSet) {
    TestWorld world;
    const struct {
        std::int32_t progress;
        bool completed;
        bool over;
    } cases[] = {{0, false, false}, {6, false, false}, {7, false, true}, {1, true, true}};
    for (const auto& c : cases) {
        TutorialsManager::Progress() = TutorialsProgress{c.progress, c.completed, false, std::nullopt};
        EXPECT_EQ(TutorialsManager::TutorialsOver(), c.over) << c.progress << " " << c.completed;
    }
}

} // namespace
