/*
 * Sends analytics events through the recording client and checks that they are kept in order, each
 * with its own journal line. Each TestWorld brings a recorder, and the first test confirms that it
 * is also the current client which game code would reach through CurrentAnalytics. The other tests
 * cover refused attribution tokens and how that shared current pointer behaves when recorders are
 * destroyed.
 */
#include "sandbox/analytics/RecordingAnalytics.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Json;
using namespace platform::analytics;
using Recorder = sandbox::RecordingAnalytics;

TEST(RecordingAnalytics, KeepsEveryKindOfEventInOrderAndJournalsEach) {
    testing_support::TestWorld world;
    std::vector<Json> lines;
    // Set before the first event is sent, so the lines collected here start with it.
    world.engine().journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });
    AnalyticsClient* analytics = CurrentAnalytics();
    // The calls below go through the shared pointer, so it must be the recorder whose events are
    // inspected later.
    ASSERT_EQ(analytics, &world.analytics());

    analytics->TrackEvent("k3p9qa", {{"playerid", "P-1"}, {"stage", "10"}});
    analytics->TrackResource({.flow = ResourceFlow::Sink,
                              .currency = "GD",
                              .amount = 300,
                              .itemType = "Item Merge",
                              .itemId = "sword-2"});
    analytics->TrackProduct(
        {.productId = "gems.100", .revenue = 4.99, .currency = "USD", .transactionId = "t1"});
    analytics->TrackProgression(
        {.status = ProgressionStatus::Complete, .progression01 = "Stage", .score = 3});
    analytics->TrackDesign("Tutorial:Step3", 1);

    // Compares whole events, including the fields left out above: the two unset progression levels
    // are expected as empty strings.
    const std::vector<Recorder::Event> expected = {
        Recorder::AttributionEvent{"k3p9qa", {{"playerid", "P-1"}, {"stage", "10"}}},
        ResourceEvent{ResourceFlow::Sink, "GD", 300, "Item Merge", "sword-2"},
        ProductEvent{"gems.100", 4.99, "USD", "t1"},
        ProgressionEvent{ProgressionStatus::Complete, "Stage", "", "", 3},
        Recorder::DesignEvent{"Tutorial:Step3", 1},
    };
    EXPECT_EQ(world.analytics().events(), expected);

    std::vector<std::string> types;
    for (const Json& line : lines)
        if (line["kind"] == "analytics")
            types.push_back(line["type"].get<std::string>());
    EXPECT_EQ(types, (std::vector<std::string>{"event", "resource", "product", "progression", "design"}));
    // These indexes count all journal lines, not just analytics ones, so the first two events must
    // also be the first two lines written.
    EXPECT_EQ(lines[0]["token"], "k3p9qa");
    EXPECT_EQ(lines[0]["parameters"]["playerid"], "P-1");
    EXPECT_EQ(lines[1]["flow"], "sink");
    EXPECT_EQ(lines[1]["amount"], 300);
    EXPECT_EQ(lines[1]["itemType"], "Item Merge");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST(RecordingAnalytics, RefusesAnAttributionTokenThatIsNotSixCharacters) {
    testing_support::TestWorld world;
    // Lengths 0, 3 and 7: empty, too short, and one character over the limit.
    for (const char* token : {"", "abc", "abcdefg"}) {
        SCOPED_TRACE(token);
        // Without clearing, faults would add up over the tokens and the count of one would fail on
        // the second.
        world.log().Clear();
        world.analytics().TrackEvent(token, {{"playerid", "P-1"}});
        EXPECT_TRUE(world.analytics().events().empty());
        EXPECT_EQ(world.log().Faults().size(), 1u);
    }
}

TEST(RecordingAnalytics, ClearsTheCurrentClientWhenDestroyedOnlyIfItIsTheCurrentOne) {
    // The current client is global to the process, so it is kept here and put back at the end for
    // whatever test runs next.
    AnalyticsClient* before = CurrentAnalytics();
    {
        Recorder other;
        SetCurrentAnalytics(&other);
        { Recorder stranger; }
        EXPECT_EQ(CurrentAnalytics(), &other);
    }
    // Destroying the current recorder leaves null and not a dangling pointer; it does not bring
    // back the earlier client.
    EXPECT_EQ(CurrentAnalytics(), nullptr);
    SetCurrentAnalytics(before);
}

} // namespace
