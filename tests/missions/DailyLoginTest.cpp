// The daily login over the sandbox's "veteran": the record rebuilt on the device's UTC clock (the Sunday
// rule, the first cell marked at 0, the countdowns), and the claim the backend grants once a day.
#include "backend/LoginManager.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/DailyLoginController.h"
#include "sandbox/backend/DailyLoginFunctions.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"

#include <gtest/gtest.h>

#include <chrono>

namespace missions_test {
namespace {

using namespace std::chrono_literals;
using game::DailyLoginController;

// Saturday 2 January 2027, 10:00 UTC.
engine::UtcTime Saturday() {
    // The other days are reckoned from this one: 24 hours more is the Sunday, 24 hours less the
    // Friday. A text that does not parse fails here, in value().
    return engine::FromInvariantText("1/2/2027 10:00:00 AM").value();
}

// Signs a player in on a fixed Saturday and hands the client the reward list the screen needs. The
// first test feeds stored records straight into Rebuild and compares the button, marks and
// countdowns, while the second goes through the claim button and the backend. Both move the clock
// before they open the screen, because what is due is worked out from the time at that point.
struct DailyLoginTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;

    DailyLoginTest() {
        engine.clock().system().SetUtcNow(Saturday());
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
        // Copies the reward list from the sandbox's title data into the client's, before a screen
        // is opened; the amounts in the cells, such as the x500 of the first, come from it. A
        // missing key fails at once in at(0).
        game::LoginManager::titleData()[DailyLoginController::kRewardsKey] =
            world.sandbox().store().GetTitleData({DailyLoginController::kRewardsKey}).at(0).second;
    }
    DailyLoginController& Open() {
        world.screens().Open(DailyLoginController::kSceneName, true);
        engine.RunFrames(3);
        return *engine.scenes()
                    .FindObject(DailyLoginController::kSceneName)
                    ->GetComponent<DailyLoginController>();
    }
    // Looks at the object's own flag, not at its parents, and counts an empty handle as hidden.
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object.Get()->activeSelf();
    }
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
};

TEST_F(DailyLoginTest, TheRecordIsRebuiltOnTheDevicesUtcClock) {
    struct Case {
        const char* label;
        engine::UtcTime now;
        std::optional<std::string> stored;
        bool claim;
        int collected;
        std::string weeklyTimer;
    };
    // The Monday midnight after both test days, so the weekly reset is still ahead: 1 day and 14
    // hours from the Saturday, 14 hours from the Sunday. Both read 14H:0M, as the days are
    // dropped.
    const std::string week = R"("weeklyResetTime":"1/4/2027 12:00:00 AM")";
    const Case cases[] = {
        {"no record on a Saturday", Saturday(), std::nullopt, true, 0, "14H:0M"},
        {"no record on a Sunday", Saturday() + 24h, std::nullopt, false, 0, "14H:0M"},
        {"a Sunday after seven", Saturday() + 24h,
         R"({"resetTime":"1/3/2027 12:00:00 AM",)" + week + R"(,"collectedPoints":7,"canCollect":false})",
         true, 7, "14H:0M"},
        {"a passed daily reset", Saturday(),
         R"({"resetTime":"1/1/2027 12:00:00 AM",)" + week + R"(,"collectedPoints":3,"canCollect":false})",
         true, 3, "14H:0M"},
        {"collected today", Saturday(),
         R"({"resetTime":"1/3/2027 12:00:00 AM",)" + week + R"(,"collectedPoints":3,"canCollect":false})",
         false, 3, "14H:0M"},
        // Three days and five hours to the weekly reset: the days are not shown.
        {"three days ahead", Saturday(),
         R"({"resetTime":"1/3/2027 12:00:00 AM","weeklyResetTime":"1/5/2027 3:00:00 PM","collectedPoints":2,"canCollect":false})",
         false, 2, "5H:0M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // From 9:59:30 midnight is 14 hours and 30 seconds away, which reads 14H:0M. Starting at
        // 10:00:00 sharp, the first frame would take it down to 13H:59M.
        engine.clock().system().SetUtcNow(c.now - 30s); // half a minute for the frames of the opening
        DailyLoginController& screen = Open();
        // Puts the case's record in place of the one the opening loaded; a null pointer stands for
        // a player without a record.
        screen.Rebuild(c.stored ? &*c.stored : nullptr);
        EXPECT_EQ(screen.dailyLoginView.claimButton.Get()->gameObject().activeSelf(), c.claim);
        EXPECT_EQ(screen.dailyLoginData.dailyLogin.collectedPoints, c.collected);
        for (std::size_t i = 0; i < DailyLoginController::kDays; ++i)
            EXPECT_EQ(Shown(screen.dailyLoginView.dailyLoginItemViews[i].collectedMark),
                      static_cast<int>(i) <= c.collected)
                << i;
        EXPECT_EQ(screen.dailyLoginView.dailyLoginItemViews[0].amountText.Get()->text, "x500");
        EXPECT_EQ(screen.dailyLoginView.weeklyTimer.Get()->text, c.weeklyTimer);
        // The same in every case, even where the stored reset lies a day back: the countdown runs
        // to the next midnight and not to the stored time.
        EXPECT_EQ(screen.dailyLoginView.timer.Get()->text, "14H:0M");
        // The next case opens the scene by the same name, so this one has to be gone first, or the
        // search by name could find the old screen.
        engine.scenes().UnloadScene(DailyLoginController::kSceneName);
        engine.RunFrames(2);
    }
}

TEST_F(DailyLoginTest, AClaimIsGrantedOncePerDayAndTheCountdownReadsAgainAtMidnight) {
    // Ten in the morning on the Friday plus 14 hours is the midnight that begins the Saturday, so
    // the Sunday rule plays no part in either claim.
    const engine::UtcTime friday = Saturday() - 24h;
    engine.clock().system().SetUtcNow(friday);
    DailyLoginController& screen = Open();
    ASSERT_TRUE(screen.dailyLoginView.claimButton.Get()->gameObject().activeSelf());
    ASSERT_TRUE(screen.dailyLoginView.claimButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_FALSE(screen.dailyLoginView.claimButton.Get()->gameObject().activeSelf());
    EXPECT_TRUE(Shown(screen.dailyLoginView.rewardPanel));
    EXPECT_EQ(screen.dailyLoginData.dailyLogin.collectedPoints, 1);

    // Claimed today: the backend refuses a second claim, whatever the screen shows.
    screen.Claim();
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kDailyLoginNotDue);
    // The refused claim must leave the count alone; a screen that added the point before the
    // answer would show 2.
    EXPECT_EQ(screen.dailyLoginData.dailyLogin.collectedPoints, 1);

    // At midnight the countdown reads the record again and the claim is due.
    engine.clock().system().SetUtcNow(friday + 14h);
    // The clock is put on midnight exactly; the engine still needs time for the countdown to
    // notice and for the record to be read again.
    engine.RunFor(2.5);
    EXPECT_TRUE(screen.dailyLoginView.claimButton.Get()->gameObject().activeSelf());
}

} // namespace
} // namespace missions_test
