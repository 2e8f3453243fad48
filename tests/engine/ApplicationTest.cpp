#include "engine/Application.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Application;
using testing_support::TestWorld;

struct ApplicationTest : ::testing::Test {
    TestWorld world;
    Application& app = world.engine().application();
};

TEST(ApplicationDefaultsTest, StartsWithTheHeadlessDefaults) {
    // On its own: the test world sets a version of its own.
    const Application app;
    EXPECT_EQ(app.version, "0.0.0");
    EXPECT_EQ(app.deviceModel, "Headless");
    EXPECT_EQ(app.platform, "Android");
    EXPECT_EQ(app.deviceType, "Handheld");
    EXPECT_EQ(app.deviceName, Application::HostName());
    EXPECT_TRUE(app.isFocused());
    EXPECT_FALSE(app.isPaused());
    EXPECT_FALSE(app.quitRequested());
    EXPECT_TRUE(app.openedUrls().empty());
}

TEST_F(ApplicationTest, QuitAndOpenUrlAreRecordedPerCall) {
    int quitting = 0;
    app.quitting.Add([&] { ++quitting; });
    app.Quit();
    app.Quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.quitCount(), 2);
    EXPECT_EQ(quitting, 2);

    app.OpenURL("https://example.org/terms");
    app.OpenURL("https://example.org/terms");
    app.OpenURL("mailto:help@example.org");
    EXPECT_EQ(app.openedUrls(),
              (std::vector<std::string>{"https://example.org/terms", "https://example.org/terms",
                                        "mailto:help@example.org"}));
}

TEST_F(ApplicationTest, FocusAndPauseAreRaisedOnlyOnAChange) {
    std::vector<std::string> raised;
    app.focusChanged.Add([&](bool focused) { raised.push_back(focused ? "focus" : "blur"); });
    app.pauseChanged.Add([&](bool paused) { raised.push_back(paused ? "pause" : "resume"); });
    app.SetFocus(true);
    app.SetFocus(false);
    app.SetFocus(false);
    app.SetPaused(false);
    app.SetPaused(true);
    app.SetPaused(true);
    app.SetPaused(false);
    app.SetFocus(true);
    EXPECT_EQ(raised, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(app.isFocused());
    EXPECT_FALSE(app.isPaused());
}

} // namespace
