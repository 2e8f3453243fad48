// The mission banners: one at a time for 2 s, at least 0.1 s of real time apart, only for a mission that
// has just become claimable; and the mission-complete banner.
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsDataHandler.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Json;
using game::MissionsDataHandler;
using game::RewardUIEffectManager;
using testing_support::TestWorld;

// One banner as it was on screen.
struct Shown {
    // Both texts are copied on the first frame the banner is up, so they show what the player saw
    // and not what the labels hold later.
    std::string name;
    std::string progress;
    // Seconds of real time, exact to one frame. The end time stays 0 for a banner that is still up
    // when the watch ends.
    double from = 0;
    double to = 0;
};

// Works in a scene that holds the effects manager and nothing else. Load fills the mission store,
// reports or direct calls fill the banner queue, and Watch lets frames pass and records what comes
// out.
struct MissionBannersTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    RewardUIEffectManager* effects = nullptr;

    void SetUp() override {
        // The scene has to be registered under its name before it can be opened.
        engine.scenes().Register("Effects",
                                 [](engine::Scene& scene) { RewardUIEffectManager::Build(scene); });
        world.Open("Effects");
        effects = RewardUIEffectManager::Instance();
        ASSERT_NE(effects, nullptr);
    }
    // Builds one entry as the mission list carries it, with a single trigger and its goal. Task
    // type 4 is the one that Profile reports reach, and the shared default key lets one report
    // count for several missions at once.
    static Json Mission(const std::string& name, int goal, bool incremental, int progress = 0,
                        bool completed = false, const char* key = "Kill") {
        return Json{{"name", name},          {"progress", progress},       {"taskType", 4},
                    {"args", {{key, goal}}}, {"incremental", incremental}, {"completed", completed}};
    }
    static void Load(const Json& missions) {
        MissionsDataHandler::UpdateMissions("Achievement", engine::DumpJson(Json{{"Missions", missions}}));
    }
    // Steps the clock frame by frame, noting each banner from when it shows to when it goes.
    std::vector<Shown> Watch(double seconds) {
        std::vector<Shown> shown;
        bool showing = false;
        // Measured on the real-time clock, the same one the pause between banners is stated in.
        const double end = engine.clock().realtimeSinceStartup() + seconds;
        while (engine.clock().realtimeSinceStartup() < end) {
            // One frame at a time, so that neither a short banner nor a short gap can slip between
            // two looks.
            engine.RunFrames(1);
            const bool now = effects->missionProgressPanel.Get()->activeSelf();
            const double at = engine.clock().realtimeSinceStartup();
            // Acts on the change from hidden to shown, so a banner that stays up for many frames
            // is noted once.
            if (now && !showing) {
                shown.push_back(
                    {effects->missionNameText.Get()->text, effects->progressText.Get()->text, at, 0});
                EXPECT_TRUE(effects->checkmark.Get()->activeInHierarchy());
                EXPECT_TRUE(effects->updating());
            }
            if (!now && showing)
                shown.back().to = at;
            // Kept for the next frame, where both edge checks compare against it.
            showing = now;
        }
        return shown;
    }
};

TEST_F(MissionBannersTest, FiveMissionsClaimableByOneReportShowFiveBannersOneAfterAnother) {
    Load(Json::array({Mission("Zero", 10, true, 0, false, "Boss"), Mission("Claimed", 10, true, 10, true),
                      Mission("First", 10, true), Mission("Second", 10, true), Mission("Third", 10, true),
                      Mission("Fourth", 10, true), Mission("OneStep", 10, false),
                      Mission("Farther", 20, true)}));
    // Two that have nothing to show go first: they pass without a banner and hold nothing up.
    effects->MissionUpdated("Achievement", "Zero");
    // Already claimed, so it has nothing to show, but it still takes a place in the queue.
    effects->MissionUpdated("Achievement", "Claimed");
    // One report of 10 brings the four incremental missions from 0 to their goal of 10 and matches
    // the goal of OneStep. Farther reaches 10 of 20 and queues nothing, and Zero listens to
    // another key.
    game::MissionTracker(game::TaskType::Profile).UpdateMission("Kill", "10");
    // Two direct calls and five finished missions make seven. No frame has run yet, so none has
    // been taken off.
    ASSERT_EQ(effects->onHoldUpdates().size(), 7u);

    const double start = engine.clock().realtimeSinceStartup();
    // Five banners of 2 s, four gaps and two skipped entries of 0.1 s each come to about 10.6 s,
    // so 12 s leaves room for frame rounding.
    const std::vector<Shown> shown = Watch(12);
    ASSERT_EQ(shown.size(), 5u);
    // The banners follow the order of the list. An incremental mission shows progress and goal,
    // while a one-step mission shows "0 / 1" whatever its goal is.
    const std::vector<std::pair<std::string, std::string>> expected{{"First", "10/10"},
                                                                    {"Second", "10/10"},
                                                                    {"Third", "10/10"},
                                                                    {"Fourth", "10/10"},
                                                                    {"OneStep", "0 / 1"}};
    constexpr double kFrame = 1.0 / 60;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i].name);
        EXPECT_EQ(shown[i].name, expected[i].first);
        EXPECT_EQ(shown[i].progress, expected[i].second);
        // Both ends are seen at frame boundaries, so each may be off by a frame.
        EXPECT_NEAR(shown[i].to - shown[i].from, 2.0, 2 * kFrame);
        if (i > 0) {
            // The tiny allowance is for floating-point rounding; the pause itself may not be
            // shorter than 0.1 s.
            EXPECT_GE(shown[i].from - shown[i - 1].to, 0.1 - 1e-9);
            EXPECT_LE(shown[i].from - shown[i - 1].to, 0.1 + 2 * kFrame);
        }
    }
    // The two without a banner cost their 0.1 s pause each, nothing more.
    EXPECT_LE(shown[0].from - start, 0.2 + 3 * kFrame);
    EXPECT_FALSE(effects->updating());
    EXPECT_TRUE(effects->onHoldUpdates().empty());
}

// Covers two ways to have no goal. NoGoal loads but carries no args, so the goal is missed when
// the banner is due; Wordy is never stored, so the lookup by name already fails.
TEST_F(MissionBannersTest, AMissionWithoutAReadableGoalShowsNoBannerAndIsLogged) {
    Load(Json::array({Json{{"name", "NoGoal"}, {"progress", 3}}}));
    // A goal that is no number leaves the whole list unread, so the mission is not there to show.
    Load(Json::array({Json{{"name", "Wordy"}, {"progress", 3}, {"args", {{"Kill", "ten"}}}}}));
    // Drops what the loads logged, so the checks below see messages from the banner handling
    // alone.
    world.log().Clear();
    effects->MissionUpdated("Achievement", "NoGoal");
    effects->MissionUpdated("Achievement", "Wordy");
    EXPECT_TRUE(Watch(1).empty());
    EXPECT_TRUE(world.log().Contains("The mission \"NoGoal\" has no goal"));
    EXPECT_TRUE(world.log().Contains("No Achievement mission \"Wordy\""));
    EXPECT_TRUE(world.log().Faults().empty());
}

// The banner is due from 1 s to 3 s. The steps look at 0.95, 1.05, 2.95 and 3.05 s, just before
// and just after each change.
TEST_F(MissionBannersTest, TheMissionCompleteBannerShowsAfterASecondForTwo) {
    engine::Object& banner = *effects->missionCompleteNotification.Get();
    effects->ShowMissionCompleteNotification();
    EXPECT_TRUE(world.log().Contains("Mission UI Activated"));
    engine.RunFor(0.95);
    EXPECT_FALSE(banner.activeSelf());
    engine.RunFor(0.1);
    EXPECT_TRUE(banner.activeSelf());
    engine.RunFor(1.9);
    EXPECT_TRUE(banner.activeSelf());
    engine.RunFor(0.1);
    EXPECT_FALSE(banner.activeSelf());
}

} // namespace
