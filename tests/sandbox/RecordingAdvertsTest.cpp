/*
 * Drives the sandbox's rewarded-video network on the engine's clock and checks what it reports and
 * when. The fixture subscribes to the network's events and stores each with its arrival time,
 * while a journal sink separately collects the types of the advert lines. Tests ask for loads and
 * shows, then advance the world by frames or seconds, since answers arrive on later frames and not
 * inside the call. Two tests follow the timing closely, and a table of small scripts covers
 * failures, refusals and overlapping requests. Initialize must come before LoadVideo, and both
 * clear records so that a test starts from known lists.
 */
#include "sandbox/ads/RecordingAdverts.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Json;
using sandbox::RecordingAdverts;

// What the network told the client, with the real time it arrived.
struct Heard {
    std::string what;
    // Seconds on the engine's realtimeSinceStartup clock, the same clock that the tests read
    // before making a request.
    double at = 0;
    bool operator==(const Heard&) const = default;
};

class RecordingAdvertsTest : public ::testing::Test {
protected:
    // Subscribes before any test body runs, so even an answer given before initialisation is
    // heard.
    RecordingAdvertsTest() {
        // This local lambda hides the member function of the same name. The handlers copy it
        // through [=], so they do not depend on a local that ends with the constructor.
        auto now = [this] { return world.engine().clock().realtimeSinceStartup(); };
        adverts.rewardedVideoAvailable.Add([=, this](const auto& info) {
            EXPECT_EQ(info.network, "sandbox");
            heard.push_back({"available", now()});
        });
        adverts.rewardedVideoUnavailable.Add([=, this] { heard.push_back({"unavailable", now()}); });
        adverts.rewardedVideoOpened.Add([=, this](const auto&) { heard.push_back({"opened", now()}); });
        adverts.rewardedVideoClicked.Add([=, this](const auto&, const auto&) {
            heard.push_back({"clicked", now()});
        });
        adverts.rewardedVideoClosed.Add([=, this](const auto&) { heard.push_back({"closed", now()}); });
        adverts.rewardedVideoRewarded.Add(
            [=, this](const platform::ads::AdPlacement& placement, const auto&) {
                // The reward must name the placement that the network itself offers, since a
                // client may decide what to give by that name.
                EXPECT_EQ(placement.name, adverts.placement().name);
                heard.push_back({"rewarded", now()});
            });
        adverts.rewardedVideoShowFailed.Add([=, this](const platform::ads::AdError& error, const auto&) {
            // The code becomes part of the text, as in "showFailed 509", so comparing the list of
            // names checks the reason as well.
            heard.push_back({"showFailed " + std::to_string(error.code), now()});
        });
        // Other parts of the world may write to the same journal, so only lines of kind "adverts"
        // are kept. Calls such as "load" and "show" appear here although no event is raised for
        // them.
        world.engine().journal().SetSink([this](const std::string& line) {
            Json json = Json::parse(line);
            if (json["kind"] == "adverts")
                journal.push_back(json["type"].get<std::string>());
        });
    }

    // Initialisation is only complete after a frame has run. The journal is cleared last, so that
    // a test's expected lines begin with its own first call.
    void Initialize() {
        adverts.Initialize("1d4f7a2c9", false, {});
        world.engine().RunFrames(1);
        ASSERT_TRUE(adverts.initialized());
        journal.clear();
    }
    // Leaves one video ready and both records empty. It asserts that the video is there, which
    // requires Initialize to have run first.
    void LoadVideo() {
        adverts.LoadRewardedVideo();
        // An answer lands on the first frame at or after its due time, which can be slightly later
        // than the load time; the extra frame covers that.
        world.engine().RunFor(RecordingAdverts::kLoadSeconds + frame());
        ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
        heard.clear();
        journal.clear();
    }
    // Drops the times and keeps the order, for tests where only the sequence matters.
    std::vector<std::string> What() const {
        std::vector<std::string> names;
        for (const Heard& entry : heard)
            names.push_back(entry.what);
        return names;
    }
    double frame() { return world.engine().frameSeconds(); }
    double now() { return world.engine().clock().realtimeSinceStartup(); }

    // Declared before adverts, whose initialiser takes its reference from this world.
    testing_support::TestWorld world;
    RecordingAdverts& adverts = world.adverts();
    std::vector<Heard> heard;
    std::vector<std::string> journal;
};

// The first frame at or after due, and not a frame later.
void ExpectArrivedAt(const Heard& heard, double due, double frame) {
    SCOPED_TRACE(heard.what);
    // The epsilon absorbs rounding in the summed frame times. With a due time of 1.0 and a frame
    // of 0.25, for example, arrivals at 1.0 and 1.2 pass, while 1.25 fails as a frame too late.
    EXPECT_GE(heard.at, due - engine::kTimeEpsilon);
    EXPECT_LT(heard.at, due + frame - engine::kTimeEpsilon);
}

TEST_F(RecordingAdvertsTest, LoadsAfterASecondAndPlaysAVideoToItsRewardAndCloseOnTheClock) {
    Initialize();
    const double loadAt = now();
    adverts.LoadRewardedVideo();
    EXPECT_FALSE(adverts.IsRewardedVideoAvailable());
    world.engine().RunFor(RecordingAdverts::kLoadSeconds + frame());
    ASSERT_EQ(What(), (std::vector<std::string>{"available"}));
    ExpectArrivedAt(heard[0], loadAt + RecordingAdverts::kLoadSeconds, frame());
    ASSERT_TRUE(adverts.IsRewardedVideoAvailable());

    const double showAt = now();
    adverts.ShowRewardedVideo();
    // The video is spent by the call itself, before the client is told that it opened.
    EXPECT_FALSE(adverts.IsRewardedVideoAvailable());
    EXPECT_EQ(heard.size(), 1u) << "nothing is told inside the call";
    world.engine().RunFrames(1);
    // A click counts only while a video is showing, so it comes after the frame that opens the
    // video and before the watch time has passed.
    EXPECT_TRUE(adverts.ClickVideo());
    // Together with the frame already run, this reaches one frame past the watch time, enough for
    // the reward and the close to arrive.
    world.engine().RunFor(RecordingAdverts::kWatchSeconds);
    ASSERT_EQ(What(), (std::vector<std::string>{"available", "opened", "clicked", "rewarded", "closed"}));
    ExpectArrivedAt(heard[1], showAt + frame(), frame());
    // The watch time is counted from the call to show, not from the opening a frame later.
    ExpectArrivedAt(heard[3], showAt + RecordingAdverts::kWatchSeconds, frame());
    // Exact equality is intended: both events belong to the same frame, with the reward told
    // first.
    EXPECT_EQ(heard[4].at, heard[3].at);
    EXPECT_FALSE(adverts.showing());
    // A click after the close is turned down, and the journal below confirms that it leaves no
    // line.
    EXPECT_FALSE(adverts.ClickVideo());

    EXPECT_EQ(adverts.loadCalls().size(), 1u);
    EXPECT_EQ(adverts.showCalls(), (std::vector<double>{showAt}));
    // Calls and events share one journal, so this also fixes their order relative to each other:
    // "show" is written before "opened".
    EXPECT_EQ(journal, (std::vector<std::string>{"load", "available", "show", "opened", "clicked", "rewarded",
                                                 "closed"}));
}

TEST_F(RecordingAdvertsTest, MergesALoadInFlightAndAnswersALoadWithAVideoReadyAtOnce) {
    Initialize();
    adverts.LoadRewardedVideo();
    world.engine().RunFor(0.5);
    // The first load is still under way here, so this request joins it and does not start a second
    // one.
    adverts.LoadRewardedVideo();
    // Long enough for a separate second load to have answered, so a single "available" proves that
    // the two were merged.
    world.engine().RunFor(RecordingAdverts::kLoadSeconds + frame());
    EXPECT_EQ(What(), (std::vector<std::string>{"available"}));
    // Merging affects the answers only; both requests are still recorded as calls.
    EXPECT_EQ(adverts.loadCalls().size(), 2u);

    heard.clear();
    adverts.LoadRewardedVideo();
    // One frame is far less than a load takes, so the answer can only come from the video already
    // held.
    world.engine().RunFrames(1);
    EXPECT_EQ(What(), (std::vector<std::string>{"available"}));
}

// What the scripted and refused cases tell, once the network has had time for all of it.
struct ScriptCase {
    const char* name;
    bool initialized;
    // Needs initialized as well, because LoadVideo asserts that a video arrives.
    bool loaded;
    // A plain function pointer, so a script cannot capture anything and works only through the
    // adverts object it is given.
    void (*script)(RecordingAdverts&);
    // Only what follows the set-up, since LoadVideo clears what was heard while loading.
    std::vector<std::string> heard;
    // Whether a video is still ready once everything has been told.
    bool videoLeft;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordingAdvertsScriptTest : public RecordingAdvertsTest,
                                   public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RecordingAdvertsScriptTest, TellsWhatTheNetworkWould) {
    const ScriptCase& c = GetParam();
    if (c.initialized)
        Initialize();
    if (c.loaded)
        LoadVideo();
    c.script(adverts);
    // Covers a whole load and a whole showing, so a late or unexpected extra answer would also be
    // in the list.
    world.engine().RunFor(RecordingAdverts::kLoadSeconds + RecordingAdverts::kWatchSeconds + frame());
    EXPECT_EQ(What(), c.heard);
    EXPECT_EQ(adverts.IsRewardedVideoAvailable(), c.videoLeft);
    EXPECT_FALSE(adverts.showing());
    // Refusals and scripted failures are ordinary answers to the client and must not be logged as
    // faults.
    EXPECT_TRUE(world.log().Faults().empty());
}

// Each case's name becomes part of its test name, so it must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingAdvertsScriptTest,
                         ::testing::Values(ScriptCase{"LoadBeforeInitialisation",
                                                      false,
                                                      false,
                                                      [](RecordingAdverts& a) { a.LoadRewardedVideo(); },
                                                      {"unavailable"},
                                                      false},
                                           ScriptCase{"LoadFails",
                                                      true,
                                                      false,
                                                      [](RecordingAdverts& a) {
                                                          // The failure is set before the load it should
                                                          // affect; the answer is then "unavailable" and no
                                                          // video is left.
                                                          a.FailNextLoad();
                                                          a.LoadRewardedVideo();
                                                      },
                                                      {"unavailable"},
                                                      false},
                                           ScriptCase{"ShowWithoutAVideo",
                                                      true,
                                                      false,
                                                      [](RecordingAdverts& a) { a.ShowRewardedVideo(); },
                                                      {"showFailed 509"},
                                                      false},
                                           ScriptCase{"ShowFailsAndSpendsTheVideo",
                                                      true,
                                                      true,
                                                      [](RecordingAdverts& a) {
                                                          // The loaded video is used up even though it never
                                                          // opened, so the client has to load again.
                                                          a.FailNextShow();
                                                          a.ShowRewardedVideo();
                                                      },
                                                      {"showFailed 520"},
                                                      false},
                                           ScriptCase{"ShowWhileShowing",
                                                      true,
                                                      true,
                                                      [](RecordingAdverts& a) {
                                                          a.ShowRewardedVideo();
                                                          // The second show is refused without disturbing the
                                                          // first, which goes on to its reward and close.
                                                          a.ShowRewardedVideo();
                                                      },
                                                      {"opened", "showFailed 510", "rewarded", "closed"},
                                                      false},
                                           ScriptCase{"ClosedBeforeTheEnd",
                                                      true,
                                                      true,
                                                      [](RecordingAdverts& a) {
                                                          a.CloseNextWithoutReward();
                                                          a.ShowRewardedVideo();
                                                      },
                                                      {"opened", "closed"},
                                                      false},
                                           ScriptCase{
                                               "LoadsWhileAVideoPlays",
                                               true,
                                               true,
                                               [](RecordingAdverts& a) {
                                                   // Leaving out the reward keeps the expected list to
                                                   // the opening, the new load and the close. The load
                                                   // finishes first, and its video outlives the one
                                                   // being closed.
                                                   a.CloseNextWithoutReward();
                                                   a.ShowRewardedVideo();
                                                   a.LoadRewardedVideo(); // loaded while the first plays
                                               },
                                               {"opened", "available", "closed"},
                                               true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
