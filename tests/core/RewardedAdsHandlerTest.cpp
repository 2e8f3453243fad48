/*
 * Runs the rewarded video wrapper against a recording advert network that loads and plays videos
 * on the engine clock. InitServices starts the network, a first video loads once it is ready,
 * ShowAd shows it and keeps the caller's handlers, and the end of the video runs the right one and
 * loads the next. The handlers note what they were given in ran, so its contents show who was
 * called and in which order. The wrapper's log lines are counted too, to catch an event handled
 * twice.
 */
#include "core/RewardedAdsHandler.h"

#include "core/Settings.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::RewardedAdsHandler;
using platform::ads::AdError;
using platform::ads::AdInfo;
using platform::ads::AdPlacement;
using sandbox::RecordingAdverts;

class RewardedAdsHandlerTest : public ::testing::Test {
protected:
    // Starts the wrapper and waits for its first video.
    void Start() {
        RewardedAdsHandler::InitServices();
        // The extra frame is for the network's own start, which completes one frame after
        // InitServices; the load time begins only then.
        world.engine().RunFor(RecordingAdverts::kLoadSeconds + frame());
        ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
    }
    // A caller's handlers that note, under its name, what they were given.
    RewardedAdsHandler::RewardHandler Reward(std::string caller) {
        // The name is copied into the handler, because the handler runs long after this function's
        // parameter is gone.
        return [this, caller](const AdPlacement& placement, const AdInfo&) {
            ran.push_back(caller + " rewarded " + placement.rewardName);
        };
    }
    RewardedAdsHandler::FailureHandler Failure(std::string caller) {
        return [this, caller](const AdError& error, const AdInfo&) {
            ran.push_back(caller + " failed " + std::to_string(error.code));
        };
    }
    // Looks at the error level because the wrapper logs its ordinary notices there, "Ads
    // available" among them.
    std::size_t Logged(std::string_view text) { return world.log().Of(engine::LogType::Error, text).size(); }
    void WatchToTheEnd() { world.engine().RunFor(RecordingAdverts::kWatchSeconds + frame()); }
    double frame() { return world.engine().frameSeconds(); }

    testing_support::TestWorld world;
    // Refers into world, which therefore has to be declared first.
    RecordingAdverts& adverts = world.adverts();
    std::vector<std::string> ran;
};

TEST_F(RewardedAdsHandlerTest, StartsTheNetworkWithTheSettingsKeyAndLoadsOnceItIsReady) {
    game::Settings::Current().adsAppKey = "9k3m5p7r2";
    RewardedAdsHandler::InitServices();
    // The repeated start must have no effect: one initialize call is expected below.
    RewardedAdsHandler::InitServices();
    ASSERT_EQ(adverts.initializeCalls().size(), 1u);
    EXPECT_EQ(adverts.initializeCalls()[0].gameId, "9k3m5p7r2");
    EXPECT_TRUE(adverts.loadCalls().empty()) << "a load before the network is ready would be refused";

    world.engine().RunFrames(1);
    EXPECT_TRUE(RewardedAdsHandler::IsInitialized());
    EXPECT_EQ(adverts.loadCalls().size(), 1u);
    world.engine().RunFor(RecordingAdverts::kLoadSeconds);
    EXPECT_TRUE(adverts.IsRewardedVideoAvailable());
    EXPECT_EQ(Logged("Ads available"), 1u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(RewardedAdsHandlerTest, ShowsNothingWithoutAVideoAndSucceedsOnceOneIsLoaded) {
    EXPECT_FALSE(RewardedAdsHandler::ShowAd(Reward("early"), Failure("early"))) << "not started";
    RewardedAdsHandler::InitServices();
    world.engine().RunFrames(1);
    EXPECT_FALSE(RewardedAdsHandler::ShowAd(Reward("loading"), Failure("loading")));
    // Does two jobs: it shows that the handlers of a refused call are not kept for later, and it
    // passes the time the video needs to load, on which the ASSERT below relies.
    WatchToTheEnd();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(adverts.showCalls().empty());

    ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
    EXPECT_TRUE(RewardedAdsHandler::ShowAd(Reward("player"), Failure("player")));
    WatchToTheEnd();
    EXPECT_EQ(ran, (std::vector<std::string>{"player rewarded Reward"}));

    // With no network at all, ShowAd refuses with false as it does while nothing is loaded.
    platform::ads::SetCurrentAdverts(nullptr);
    EXPECT_FALSE(RewardedAdsHandler::ShowAd(Reward("none"), Failure("none")));
}

TEST_F(RewardedAdsHandlerTest, OnlyTheLatestCallersHandlersRunAndEachCloseLoadsOneVideo) {
    Start();
    // Three rounds show that nothing piles up: a handler or listener left over from one round
    // would raise the counts of the next.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ran.clear();
        const std::size_t loadsBefore = adverts.loadCalls().size();
        EXPECT_TRUE(RewardedAdsHandler::ShowAd(Reward("first"), Failure("first")));
        // The second caller replaces the first; its handler may itself ask for an advert again.
        RewardedAdsHandler::ShowAd(
            [this](const AdPlacement& placement, const AdInfo& info) {
                Reward("second")(placement, info);
                // Refused, because the watched video is used up and the next is not loaded yet.
                // "third" must therefore never appear in ran.
                EXPECT_FALSE(RewardedAdsHandler::ShowAd(Reward("third"), Failure("third")));
            },
            Failure("second"));
        world.engine().RunFrames(1);
        EXPECT_TRUE(adverts.ClickVideo());
        WatchToTheEnd();
        EXPECT_EQ(ran, (std::vector<std::string>{"second rewarded Reward"}));
        EXPECT_EQ(adverts.loadCalls().size(), loadsBefore + 1) << "one load per close";
        world.engine().RunFor(RecordingAdverts::kLoadSeconds);
        ASSERT_TRUE(adverts.IsRewardedVideoAvailable());

        const std::size_t times = round;
        EXPECT_EQ(Logged("Showing ads"), times);
        EXPECT_EQ(Logged("Ads was Clicked"), times);
        EXPECT_EQ(Logged("Ads was closed"), times);
        // One more than the rounds, as the video loaded by Start was announced as well.
        EXPECT_EQ(Logged("Ads available"), times + 1);
    }
    // One show per round although ShowAd is called three times in each: the second call swaps the
    // handlers of the running video and the third is refused.
    EXPECT_EQ(adverts.showCalls().size(), 3u);
    EXPECT_TRUE(world.log().Faults().empty());
}

// How a shown video ends, and what the wrapper makes of it.
struct Ending {
    const char* name;
    // A plain function pointer, so a script can only be a lambda that captures nothing.
    void (*script)(RecordingAdverts&);
    std::vector<std::string> ran;
    std::size_t showingLogs;
    std::size_t closedLogs;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the parameter by its name
// instead of as raw bytes.
void PrintTo(const Ending& ending, std::ostream* os) {
    *os << ending.name;
}

class RewardedAdsEndingTest : public RewardedAdsHandlerTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RewardedAdsEndingTest, RunsTheRightHandlerAndHasTheNextVideoReady) {
    const Ending& ending = GetParam();
    Start();
    // Arms the outcome of the next show, so it has to come before ShowAd.
    ending.script(adverts);
    EXPECT_TRUE(RewardedAdsHandler::ShowAd(Reward("player"), Failure("player")));
    WatchToTheEnd();
    EXPECT_EQ(ran, ending.ran);
    EXPECT_EQ(Logged("Showing ads"), ending.showingLogs);
    EXPECT_EQ(Logged("Ads was closed"), ending.closedLogs);
    // One load from Start and one after this ending, even when the video never began.
    EXPECT_EQ(adverts.loadCalls().size(), 2u);

    // However the last one ended, the next advert can be shown.
    world.engine().RunFor(RecordingAdverts::kLoadSeconds);
    ran.clear();
    EXPECT_TRUE(RewardedAdsHandler::ShowAd(Reward("next"), Failure("next")));
    WatchToTheEnd();
    EXPECT_EQ(ran, (std::vector<std::string>{"next rewarded Reward"}));
}

// Closing early runs neither handler, yet the video is logged as shown and closed. A failed show
// runs the failure handler and logs neither, which is why its two counts are 0.
INSTANTIATE_TEST_SUITE_P(
    Endings, RewardedAdsEndingTest,
    ::testing::Values(Ending{"Watched", [](RecordingAdverts&) {}, {"player rewarded Reward"}, 1, 1},
                      Ending{
                          "ClosedEarly", [](RecordingAdverts& a) { a.CloseNextWithoutReward(); }, {}, 1, 1},
                      Ending{"ShowFailed",
                             [](RecordingAdverts& a) { a.FailNextShow(); },
                             {"player failed " + std::to_string(RecordingAdverts::kShowFailed)},
                             0,
                             0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
