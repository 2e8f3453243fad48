// The mission model and store: reading the lists, add-or-update, the local count and its listeners,
// the dispatch by task type, the banner queue and the server filter.
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "missions/Mission.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsDataHandler.h"
#include "missions/MissionsUpdateHandler.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Json;
using game::Mission;
using game::MissionsDataHandler;
using game::MissionsUpdateHandler;
using game::MissionTracker;
using game::MissionType;
using game::RewardUIEffectManager;
using game::TaskType;
using testing_support::TestWorld;

using Banner = RewardUIEffectManager::MissionBanner;

// A world with the banner queue and a listener on the store's change event.
struct MissionModelTest : ::testing::Test {
    // Holds the scenes, the log and the clock. The tests here run no frames after the set-up, so
    // queued banners stay in the queue and can be counted.
    TestWorld world;
    RewardUIEffectManager* effects = nullptr;
    std::vector<std::string> updated;

    // The effects manager must exist before any report, because finished missions put their
    // banners into its queue.
    void SetUp() override {
        world.engine().scenes().Register("Missions",
                                         [](engine::Scene& scene) { RewardUIEffectManager::Build(scene); });
        world.Open("Missions");
        effects = RewardUIEffectManager::Instance();
        ASSERT_NE(effects, nullptr);
        // Notes the mission name carried by each change event, so a test can check how often it
        // fired and for whom.
        MissionsDataHandler::OnMissionUpdated().Add(
            [this](const std::string& name) { updated.push_back(name); });
    }

    // Writes the list out as text and hands it to the store, so each test also passes through the
    // reading of the document.
    static void Load(const std::string& type, const Json& missions) {
        MissionsDataHandler::UpdateMissions(type, engine::DumpJson(Json{{"Missions", missions}}));
    }
    // Leaves out the completed flag, which then reads as false. The args come in as JSON, so a
    // mission can be given several triggers in a chosen order.
    static Json Profile(const std::string& name, const Json& args, bool incremental, int progress = 0) {
        return Json{{"name", name},
                    {"progress", progress},
                    {"taskType", 4},
                    {"args", args},
                    {"incremental", incremental}};
    }
    // The value is passed as text, as the tracker takes it, which lets a test report something
    // that is no number.
    static void Report(const std::string& key, const std::string& value) {
        MissionTracker(TaskType::Profile).UpdateMission(key, value);
    }
};

TEST_F(MissionModelTest, AMissionReadsEveryFieldAndAbsentKeysKeepTheirDefaults) {
    // Mixes the forms a value may take: the reward 5 is a number and is kept as the text "5",
    // while the arg "3" is a text and becomes the number 3. The Item reward is a JSON text of its
    // own and stays unopened.
    Load("Weekly", Json::parse(R"([
        {"name":"Forge","progress":3,"reward":{"GD":"100","GM":5,"Item":"{\"itemId\":\"Sword\"}"},
         "completed":true,"iconName":"ForgeIcon","description":"Enhance items","missionType":2,"taskType":4,
         "args":{"Enhance":10,"EnhanceItem":"3"},"incremental":true},
        {"name":"Bare"}])"));
    const auto& weekly = MissionsDataHandler::GetWeekyMissions();
    ASSERT_EQ(weekly.size(), 2u);
    const Mission& forge = *weekly[0];
    EXPECT_EQ(forge.progress, 3);
    EXPECT_EQ(forge.reward,
              (game::RewardTable{{"GD", "100"}, {"GM", "5"}, {"Item", R"({"itemId":"Sword"})"}}));
    EXPECT_TRUE(forge.completed);
    EXPECT_EQ(forge.iconName, "ForgeIcon");
    EXPECT_EQ(forge.description, "Enhance items");
    // The document gives both types as numbers: here 2 reads as Weekly and 4 as Profile.
    EXPECT_EQ(forge.missionType, MissionType::Weekly);
    EXPECT_EQ(forge.taskType, TaskType::Profile);
    EXPECT_EQ(forge.args, (game::MissionArgs{{"Enhance", 10}, {"EnhanceItem", 3}})); // document order
    EXPECT_TRUE(forge.incremental);

    const Mission& bare = *weekly[1];
    EXPECT_EQ(bare.progress, 0);
    EXPECT_TRUE(bare.reward.empty() && bare.args.empty() && bare.iconName.empty());
    EXPECT_FALSE(bare.completed || bare.incremental);
    EXPECT_EQ(bare.missionType, MissionType::Achievement);
    EXPECT_EQ(bare.taskType, TaskType::Stage);
    EXPECT_FALSE(bare.TargetComplete()); // no goal: never complete
    // The lookup hands out the very mission the list holds, not a copy, so a change through either
    // is seen through both.
    EXPECT_EQ(MissionsDataHandler::GetMission("Weekly", "Bare"), weekly[1]);
    // Names are looked up within one list, so the same name under another type is not found.
    EXPECT_EQ(MissionsDataHandler::GetMission("Daily", "Bare"), nullptr);
}

TEST_F(MissionModelTest, MissionsAsAnObjectAreReadByTheirValuesInDocumentOrder) {
    MissionsDataHandler::UpdateMissions("Daily",
                                        R"({"Missions":{"z":{"name":"First"},"a":{"name":"Second"}}})");
    // The keys are z and then a. Sorted keys would put Second first, so this order shows that the
    // document's own order is kept.
    const auto& daily = MissionsDataHandler::GetDailyMissions();
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(daily[0]->name, "First");
    EXPECT_EQ(daily[1]->name, "Second");
}

TEST_F(MissionModelTest, AnUnreadableDocumentChangesNothing) {
    // The starting point that must survive each bad document: one mission with progress 1.
    Load("Daily", Json::array({Profile("Keep", {{"Chat", 3}}, true, 1)}));
    // Each text breaks one rule: no JSON, a root or a Missions value of the wrong kind, a progress
    // that is no number, an unknown task type, an arg or reward of the wrong kind, a number with a
    // letter after it, an entry that is no object. The fourth also holds a good update of Keep to
    // 2, which must not be applied because a later entry fails.
    const char* bad[] = {
        "not json",
        R"([1,2])",
        R"({"Missions":5})",
        R"({"Missions":[{"name":"Keep","progress":2},{"name":"New","progress":"many"}]})",
        R"({"Missions":[{"name":"New","taskType":9}]})",
        R"({"Missions":[{"name":"New","args":{"Chat":true}}]})",
        R"({"Missions":[{"name":"New","reward":{"GD":[1]}}]})",
        R"({"Missions":[{"name":"New","args":{"Chat":"3x"}}]})",
        R"({"Missions":[7]})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Emptied for each text, so the single error counted below belongs to this one.
        world.log().Clear();
        MissionsDataHandler::UpdateMissions("Daily", text);
        ASSERT_EQ(MissionsDataHandler::GetDailyMissions().size(), 1u);
        // Still 1 after the fourth text as well, which shows that the whole list is read before
        // anything is stored.
        EXPECT_EQ(MissionsDataHandler::GetDailyMissions()[0]->progress, 1);
        EXPECT_EQ(world.log().Of(engine::LogType::Error).size(), 1u);
    }
    // The document is fine but the list type is unknown: the type's name goes to the log and
    // asking for that list gives an empty one.
    MissionsDataHandler::UpdateMissions("Monthly", R"({"Missions":[{"name":"X"}]})");
    EXPECT_TRUE(world.log().Contains("Monthly"));
    EXPECT_TRUE(MissionsDataHandler::GetMissions("Monthly").empty());
}

TEST_F(MissionModelTest, AddOrUpdateKeepsRewardArgsAndTheTaskTypeOfCreation) {
    Load("Achievement", Json::array({Json{{"name", "Chat"},
                                          {"taskType", 4},
                                          {"args", {{"Chat", 5}}},
                                          {"reward", {{"GD", "10"}}},
                                          {"incremental", true}}}));
    // Held across the second load, to show below that the update reaches a mission someone already
    // points to.
    const auto chat = MissionsDataHandler::GetMission("Achievement", "Chat");
    // The second document changes the progress, description, task type, args and reward of the
    // same mission, so each field shows whether an update takes it over.
    Load("Achievement", Json::array({Json{{"name", "Chat"},
                                          {"progress", 2},
                                          {"description", "Talk"},
                                          {"taskType", 1},
                                          {"args", {{"Other", 1}}},
                                          {"reward", {{"GM", "99"}}},
                                          {"incremental", true}},
                                     Json{{"name", "Later"}}}));
    const auto& list = MissionsDataHandler::GetAchievementMissions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], chat); // the same mission, updated in place
    EXPECT_EQ(chat->progress, 2);
    EXPECT_EQ(chat->description, "Talk");
    // The field follows the new document, but the mission stays subscribed where it was created,
    // as the report below shows.
    EXPECT_EQ(chat->taskType, TaskType::Arena);
    EXPECT_EQ(chat->args, (game::MissionArgs{{"Chat", 5}}));
    EXPECT_EQ(chat->reward, (game::RewardTable{{"GD", "10"}}));
    // The update left progress at 2, and the report adds 1 through the kept "Chat" trigger, which
    // gives 3.
    Report("Chat", "1"); // still counted under the task type it was created with
    EXPECT_EQ(chat->progress, 3);

    // A list that loses a mission keeps it with its last state.
    Load("Achievement", Json::array({Json{{"name", "Later"}}}));
    EXPECT_EQ(MissionsDataHandler::GetAchievementMissions().size(), 2u);
}

// Runs each rule in one world: a fresh mission is loaded, the values are reported in turn, then
// progress, change events and banners are compared.
TEST_F(MissionModelTest, LocalCountingRules) {
    struct Case {
        const char* what;
        bool incremental;
        // The goal of the mission's single trigger. An incremental mission adds values up towards
        // it; a one-step mission waits for exactly this value.
        int goal;
        int progress;
        bool completed;
        std::vector<const char*> values; // reported one after the other
        int expectedProgress;
        // How often the change event should fire. It fires for an accepted report even if the
        // progress stays the same, as in the third case.
        std::size_t expectedUpdates;
        std::size_t expectedBanners;
    };
    // In the first case 8 and 5 make 13, which is capped at 10 with one event and one banner; the
    // 4 then finds the goal reached and does nothing. In the fourth, 12 is heard without effect,
    // the first 15 completes the mission, and the second 15 is ignored.
    const Case cases[] = {
        {"incremental, capped at the goal, one banner", true, 10, 8, false, {"5", "4"}, 10, 1, 1},
        {"incremental, below the goal", true, 10, 0, false, {"3", "2"}, 5, 2, 0},
        {"one-step, another value: unchanged but heard", false, 15, 0, false, {"12"}, 0, 1, 0},
        {"one-step, the goal itself", false, 15, 0, false, {"12", "15", "15"}, 15, 2, 1},
        {"claimed: every report ignored", true, 10, 3, true, {"5"}, 3, 0, 0},
        {"not a number: ignored", true, 10, 3, false, {"many", "-2"}, 3, 0, 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, because the store keeps missions and would update the earlier
        // one, whose goal stays fixed.
        const std::string name = "Mission" + std::to_string(index++);
        Json mission = Profile(name, {{"LevelAll", c.goal}}, c.incremental, c.progress);
        mission["completed"] = c.completed;
        mission["missionType"] = 3; // the banner names the type the mission itself carries
        Load("BattlePassMissions", Json::array({mission}));
        const auto loaded = MissionsDataHandler::GetMission("BattlePassMissions", name);
        ASSERT_NE(loaded, nullptr);
        updated.clear();
        // Banners from earlier cases are still in the queue, so the difference is what this case
        // added.
        const std::size_t bannersBefore = effects->onHoldUpdates().size();
        for (const char* value : c.values)
            Report("LevelAll", value);
        EXPECT_EQ(loaded->progress, c.expectedProgress);
        // Builds a list of that many copies of the name, which checks the count and that no other
        // mission was told.
        EXPECT_EQ(updated, std::vector<std::string>(c.expectedUpdates, name));
        ASSERT_EQ(effects->onHoldUpdates().size() - bannersBefore, c.expectedBanners);
        if (c.expectedBanners)
            EXPECT_EQ(effects->onHoldUpdates().back(), (Banner{"BattlePassMissions", name}));
        // Retire it, so that the next case's reports do not reach it.
        Load("BattlePassMissions", Json::array({Json{{"name", name}, {"completed", true}}}));
    }
}

// All three missions carry "Win", but they differ in task type or in the place of that trigger, so
// each report should move exactly one.
TEST_F(MissionModelTest, ReportsReachOnlyMissionsOfTheirTaskTypeAndTheirFirstTrigger) {
    Load("Daily",
         Json::array({Profile("Profile", {{"Win", 5}}, true),
                      Json{{"name", "Stage"}, {"taskType", 0}, {"args", {{"Win", 5}}}, {"incremental", true}},
                      Profile("Second", {{"Lose", 5}, {"Win", 5}}, true)}));
    // A Stage report passes by both Profile missions, although their triggers include the same
    // key.
    MissionTracker(TaskType::Stage).UpdateMission("Win", "2");
    EXPECT_EQ(MissionsDataHandler::GetMission("Daily", "Stage")->progress, 2);
    EXPECT_EQ(MissionsDataHandler::GetMission("Daily", "Profile")->progress, 0);
    EXPECT_EQ(updated, std::vector<std::string>{"Stage"});
    Report("Win", "1");
    EXPECT_EQ(MissionsDataHandler::GetMission("Daily", "Profile")->progress, 1);
    EXPECT_EQ(MissionsDataHandler::GetMission("Daily", "Second")->progress, 0); // only the first entry counts
}

TEST_F(MissionModelTest, AMissionListensOnlyWhileItLives) {
    auto& events = MissionsUpdateHandler::missionsEvents(TaskType::Profile);
    // Taken as a base, so the checks depend on the change in listeners and not on how many there
    // are already.
    const std::size_t before = events.Count();
    {
        // Reading gives a checked result; the record may be taken out after it has proved good.
        auto record = game::MissionRecord::Read(Profile("Own", {{"Chat", 3}}, true));
        ASSERT_TRUE(record);
        // Created outside the store, so nothing in a mission list holds it and the end of this
        // block ends its life. It listens from its creation on.
        auto mine = Mission::Create(record.value());
        EXPECT_EQ(events.Count(), before + 1);
        Report("Chat", "1");
        EXPECT_EQ(mine->progress, 1);
    }
    EXPECT_EQ(events.Count(), before);
    Report("Chat", "1"); // nobody left to call
    EXPECT_TRUE(world.log().Faults().empty());
}

// The filter decides whether a report concerns an open mission at all. It is broader than the
// local count: any trigger of a mission passes, while the count goes by the first one.
TEST_F(MissionModelTest, TheFilterHoldsOpenDailyWeeklyAndAchievementMissionsOnly) {
    Load("Daily", Json::array({Profile("Level", {{"LevelAll", 10}}, false)}));
    Load("Weekly", Json::array({Profile("Spend", {{"Gift", 1}, {"SpendGD", 500}}, true)}));
    Json claimed = Profile("Claimed", {{"Redeem", 1}}, true);
    claimed["completed"] = true;
    Load("Achievement", Json::array({claimed}));
    // Open and matching, but in the battle pass list, which the filter leaves out.
    Load("BattlePassMissions", Json::array({Profile("Pass", {{"PassTutorial", 1}}, true)}));

    struct Case {
        const char* key;
        const char* value;
        bool passes;
    };
    // "SpendGD" is the second trigger of Spend, so it passes here although the local count would
    // not take it. For "LevelAll" the goal is 10, so the text "10" passes and "12" does not.
    const Case cases[] = {
        {"LevelAll", "10", true},     {"LevelAll", "12", false}, // one-step: the goal's text only
        {"SpendGD", "37", true},      {"Gift", "9", true},       // incremental: any value, any member
        {"Redeem", "1", false},                                  // claimed
        {"PassTutorial", "1", false},                            // battle pass: never
        {"Unknown", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissionsUpdateHandler::CheckTriggerFilter(c.key, c.value), c.passes)
            << c.key << " " << c.value;
    // One entry for each open mission, not for each trigger: Level and Spend, although Spend has
    // two triggers.
    EXPECT_EQ(MissionsUpdateHandler::triggersFilter().size(), 2u);

    // An empty list changes no mission but the filter follows the lists' current state.
    MissionsDataHandler::GetMission("Daily", "Level")->completed = true;
    // The mission was marked as claimed directly, and this load, empty as it is, makes the filter
    // look at the lists again.
    MissionsDataHandler::UpdateMissions("Daily", R"({"Missions":[]})");
    EXPECT_FALSE(MissionsUpdateHandler::CheckTriggerFilter("LevelAll", "10"));
    // The empty list removed nothing, so the mission is still stored and has only left the filter.
    EXPECT_EQ(MissionsDataHandler::GetDailyMissions().size(), 1u);
}

} // namespace
