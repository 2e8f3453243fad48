// The game manager: the server clock and its tick, the daily and weekly resets with their polls, the
// play-time report, the back button, object creation and the services it starts.
#include "core/GameManager.h"
#include "backend/PlayfabManager.h"
#include "core/LogsReporter.h"
#include "core/PopupHandler.h"
#include "core/RewardedAdsHandler.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/MissionsDataHandler.h"
#include "protocol/CurrencyKeys.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using engine::Json;
using engine::UtcTime;
using game::GameManager;
using game::PopupHandler;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using testing::HasSubstr;
using testing_support::TestWorld;
using testing_support::TestWorldOptions;

// GameWorld registers its three-object scene under this name and opens it in its constructor.
constexpr const char* kScene = "GameManagerTest";

// Builds a UTC moment from calendar parts without any local offset, so At(2026, 1, 15, 23, 58) is
// two minutes before UTC midnight on every device zone a test sets.
UtcTime At(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s};
}

// The device's calendar as a test sets it before the game starts.
struct Device {
    UtcTime utcNow = TestWorld::DefaultNow();
    minutes offset{0};
    std::string culture = "en-US";
};

// A test world whose first scene holds the pop-up, the request layer and the game manager, started.
class GameWorld {
public:
    // The device clock, offset and culture are set before the scene opens, because the manager
    // starts counting from the device's time. Setting them later would leave serverTime at the old
    // value until the server is asked.
    explicit GameWorld(Device device = {}, TestWorldOptions options = {}) : world(options) {
        auto& system = engine().clock().system();
        system.SetUtcNow(device.utcNow);
        system.SetLocalOffset(device.offset);
        system.SetCulture(device.culture);
        engine().scenes().Register(kScene, [](engine::Scene& scene) {
            PopupHandler::Build(scene);
            game::PlayfabManager::Build(scene);
            GameManager::Build(scene);
        });
        world.Open(kScene);
        engine().RunFrames(1); // Start
        manager = GameManager::Instance();
    }

    engine::Engine& engine() { return world.engine(); }

    // Signs in without reading the server clock, which tests of a failing clock request need;
    // LogIn adds that step. The callback writes to a local by reference, so the method waits for
    // it, for at most one second.
    void SignIn() {
        bool signedIn = false;
        world.backend().LoginWithAndroidDeviceID("phone", true, [&](auto&) { signedIn = true; }, {});
        ASSERT_TRUE(engine().RunUntil([&] { return signedIn; }, 1.0));
    }
    // Signed in, with the server clock read, as the login leaves it.
    void LogIn() {
        SignIn();
        // Asked after the sign-in and followed by two frames, in which the reply arrives and
        // replaces the device's time in serverTime.
        manager->SetServerTime();
        engine().RunFrames(2);
    }
    // Writes straight into the sandbox store under the signed-in player's id, so SignIn or LogIn
    // has to come first. It runs no script and leaves no trace in Scripts.
    void SeedReadOnly(const std::string& key, const std::string& value) {
        world.sandbox().store().SetData(world.backend().playFabId(), sandbox::DataKind::ReadOnly, key, value,
                                        "Private", sandbox::SandboxBackend::Now());
    }
    // The legacy scripts the backend ran for the player, in order.
    std::vector<std::string> Scripts() {
        std::vector<std::string> names;
        for (const auto& event : world.sandbox().playStreamEvents())
            names.push_back(event.functionName);
        return names;
    }
    // One entry for each run of the script, in order. A run without an argument gives a null Json,
    // so the size still equals the number of runs, which Count depends on.
    std::vector<Json> ArgumentsOf(const std::string& name) {
        std::vector<Json> arguments;
        for (const auto& event : world.sandbox().playStreamEvents())
            if (event.functionName == name)
                arguments.push_back(event.argument.value_or(Json()));
        return arguments;
    }
    std::size_t Count(const std::string& name) { return ArgumentsOf(name).size(); }
    // Returns empty text while the pop-up is hidden, so a message left over from an earlier step
    // is not mistaken for a new one.
    std::string PopupText() {
        PopupHandler* popup = PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    void HidePopup() { PopupHandler::Instance()->view.popup->SetActive(false); }
    // A script of the sandbox replaced by one that always answers reply.
    void Answer(const std::string& script, Json reply) {
        // The reply is captured by value, as the script runs frames later, when the caller's
        // temporary is gone. Registering a name again replaces the earlier answer.
        world.sandbox().RegisterCloudScript(
            script, [reply](FunctionContext&) { return FunctionOutcome::Value(reply); });
    }

    TestWorld world;
    GameManager* manager = nullptr;
};

// The daily timer's reply: next is the time the poll compares with the server clock, and reward
// says whether a reset is due now. Tests combine them freely, for example a past time with reward
// false.
Json DailyReply(const std::string& next, bool reward) {
    return Json{{"nextTimeReward", next}, {"lastTimeReward", ""}, {"reward", reward}};
}

// ---- Server clock ----

TEST(GameManagerClockTest, TickCountsToTheNextUtcMidnightWhateverTheDeviceZone) {
    struct Case {
        const char* what;
        UtcTime utcNow;
        minutes offset;
        seconds untilMidnight; // after the first tick, to the second
    };
    // The device's local date differs from the UTC date in the second, third and fourth rows.
    const Case cases[] = {
        {"UTC, 23:58", At(2026, 1, 15, 23, 58), minutes{0}, seconds{119}},
        {"UTC+10, 23:58 UTC (09:58 of the next day there)", At(2026, 1, 15, 23, 58), hours{10}, seconds{119}},
        {"UTC-7, 00:30 UTC (17:30 of the day before there)", At(2026, 1, 16, 0, 30), hours{-7},
         hours{23} + minutes{29} + seconds{59}},
        {"UTC+5:30, 20:00 UTC", At(2026, 1, 15, 20, 0), hours{5} + minutes{30},
         hours{3} + minutes{59} + seconds{59}},
        {"UTC, noon", At(2026, 1, 15, 12, 0), minutes{0}, hours{11} + minutes{59} + seconds{59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row, since the clock settings count from the moment the game
        // starts.
        GameWorld game(Device{c.utcNow, c.offset});
        std::vector<GameManager::TimeSpan> spans;
        game.manager->AddListenerToServerTimer([&](GameManager::TimeSpan span) { spans.push_back(span); });
        const UtcTime start = game.manager->serverTime;
        // The half second over keeps the end of the run away from a tick, so exactly five ticks
        // fall inside it.
        game.engine().RunFor(5.5);
        ASSERT_EQ(spans.size(), 5u);
        // In the first row the first tick comes at 23:58:01, which leaves 119 seconds. Rounding
        // absorbs the single frame that passed during the start.
        EXPECT_EQ(round<seconds>(spans[0]), c.untilMidnight); // the game started a frame after c.utcNow
        for (std::size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ(spans[i], GameManager::UntilNextUtcMidnight(start + seconds(i + 1)));
        // The clock moves by a whole second per tick, not by frame time, so five ticks add exactly
        // five seconds although 5.5 have run.
        EXPECT_EQ(game.manager->serverTime - start, seconds{5});
        EXPECT_EQ(game.manager->GetResetTimer(), spans.back());
    }
}

TEST(GameManagerClockTest, TicksOncePerRealSecondAndListenersCanLeave) {
    GameWorld game;
    // Scale 0 stops scaled game time, so ticks that still arrive can only be driven by real time.
    game.engine().clock().SetTimeScale(0); // the clock runs on real time
    int ticks = 0;
    const auto token = game.manager->AddListenerToServerTimer([&](GameManager::TimeSpan) { ++ticks; });
    game.engine().RunFor(3.5);
    EXPECT_EQ(ticks, 3);
    // The token returned at subscription identifies the listener. The count stays at 3 through two
    // more seconds, in which two ticks would have come.
    game.manager->RemoveListenerToServerTimer(token);
    game.engine().RunFor(2.0);
    EXPECT_EQ(ticks, 3);
    // At midnight the remaining time is a full day and not zero, because the next midnight is
    // meant.
    EXPECT_EQ(GameManager::UntilNextUtcMidnight(At(2026, 1, 16, 0, 0)), hours{24}); // midnight itself
}

TEST(GameManagerClockTest, ServerTimeIsReadAtLoginAndOnRegainedFocusOnceSignedIn) {
    GameWorld game;
    auto& system = game.engine().clock().system();
    auto& application = game.engine().application();
    // Takes the absolute difference, so it measures a clock that runs ahead as well as one that
    // lags. It reads both clocks anew at each call.
    const auto offServer = [&] { return abs(game.manager->serverTime - system.UtcNow()); };

    // The server's clock jumps; the game's keeps counting from the device's time.
    system.SetUtcNow(system.UtcNow() + hours{5});
    // Focus is dropped first so that setting it to true is a real change.
    application.SetFocus(false);
    application.SetFocus(true); // before login: nothing to ask
    game.engine().RunFrames(3);
    EXPECT_GT(offServer(), hours{4});

    game.LogIn();
    // The allowance covers the frames between the request and this check; a clock that missed the
    // five-hour jump would be far outside it.
    EXPECT_LT(offServer(), milliseconds{100});

    system.SetUtcNow(system.UtcNow() + hours{2});
    application.SetFocus(false);
    game.engine().RunFrames(3);
    EXPECT_GT(offServer(), hours{1}); // losing focus reads nothing
    application.SetFocus(true);
    game.engine().RunFrames(2);
    EXPECT_LT(offServer(), milliseconds{100});
}

TEST(GameManagerClockTest, FailedServerTimeShowsThePopupAndKeepsTheClock) {
    GameWorld game;
    game.SignIn();
    const UtcTime before = game.manager->serverTime;
    // Moves the server three hours ahead, so a reading that got through would show up clearly in
    // serverTime.
    game.engine().clock().system().SetUtcNow(before + hours{3});
    game.world.backend().FailNext("GetTime");
    game.manager->SetServerTime();
    // 1.2 seconds hold one tick, which accounts for the one-second difference expected below.
    game.engine().RunFor(1.2);
    EXPECT_EQ(game.PopupText(), "Check your connection please, something went wrong!");
    EXPECT_EQ(game.manager->serverTime - before, seconds{1}); // one tick, no jump
}

// ---- Daily and weekly resets ----

TEST(GameManagerResetTest, DueDailyResetIssuesFourRequestsAndRereadsTheMissions) {
    GameWorld game;
    game.LogIn();
    // The two lists start differently, one with progress 2 and open, the other with progress 9 and
    // completed. Both must end at 0 and not completed, so the reset has to clear both fields.
    game.SeedReadOnly("Daily", R"({"Missions":[{"args":{"Win":"3"},"progress":2,"completed":false}]})");
    game.SeedReadOnly("BattlePassMissions",
                      R"({"Missions":[{"args":{"Kill":"9"},"progress":9,"completed":true}]})");

    game.manager->CheckDailyTimer(); // a player the daily timer has never rewarded: due
    // One check sets off a chain: its reply says due, the four reset requests go out, and their
    // replies lead to the missions being read again. Ten frames leave room for all of it.
    game.engine().RunFrames(10);

    // The timer update skips the access check, so it reaches the backend before the other three.
    EXPECT_EQ(game.Scripts(),
              (std::vector<std::string>{"IsRewardable", "Reward24UpdateTimer", "ResetMissionProgress",
                                        "ResetMissionProgress", "ResetTownQuests"}));
    EXPECT_EQ(
        game.ArgumentsOf("IsRewardable")[0],
        Json(R"({"timerName":"DailyReset","extraDays":0,"extraHours":0,"extraMins":0,"extraSeconds":0})"));
    // The update names the same timer as the check but asks for one extra day, where the check
    // sends zeros throughout.
    EXPECT_EQ(
        game.ArgumentsOf("Reward24UpdateTimer")[0],
        Json(R"({"timerName":"DailyReset","extraDays":1,"extraHours":0,"extraMins":0,"extraSeconds":0})"));
    EXPECT_EQ(game.ArgumentsOf("ResetMissionProgress"),
              (std::vector<Json>{Json("Daily"), Json("BattlePassMissions")}));
    EXPECT_EQ(game.ArgumentsOf("ResetTownQuests")[0], Json());

    // The reset lists reached the mission store (the seeded missions have no name).
    for (const char* type : {"Daily", "BattlePassMissions"}) {
        const auto mission = game::MissionsDataHandler::GetMission(type, "");
        ASSERT_NE(mission, nullptr) << type;
        EXPECT_EQ(mission->progress, 0) << type;
        EXPECT_FALSE(mission->completed) << type;
    }
    // The world starts on 15 January, so the next reset is midnight on the 16th. The reply of the
    // timer update has replaced the due reply of the check, which is why reward is false again.
    EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "1/16/2026 12:00:00 AM");
    EXPECT_FALSE(game.manager->GetResultBody().reward);
    EXPECT_EQ(game.PopupText(), "");
    EXPECT_TRUE(game.world.log().Faults().empty());
}

TEST(GameManagerResetTest, StoredDueReplyKeepsThePollFromAskingUntilATimerUpdate) {
    GameWorld game;
    game.LogIn();
    // The stored time is long past, so time alone would make every poll ask. The reward flag is
    // what holds it back.
    game.Answer("IsRewardable", DailyReply("1/1/2026 12:00:00 AM", true));
    game.world.backend().NoResultNext("Reward24UpdateTimer"); // so the due reply stays stored
    game.manager->CheckDailyTimer();
    game.manager->StartDailyTimer();
    // Polls come 60 seconds apart, so three fall into these 185 seconds, and the count stays at
    // the one direct check.
    game.engine().RunFor(185);
    EXPECT_EQ(game.Count("IsRewardable"), 1u);
    EXPECT_TRUE(game.manager->GetResultBody().reward);
    EXPECT_EQ(game.PopupText(), "An error happened");

    game.Answer("Reward24UpdateTimer", DailyReply("1/2/2026 12:00:00 AM", false));
    // The update stores a reply with reward false without running IsRewardable itself. The next
    // poll, about 240 seconds after the start, falls into the following minute and raises the
    // count to 2.
    game.manager->ResetDailyTimer();
    game.engine().RunFor(60);
    EXPECT_EQ(game.Count("IsRewardable"), 2u); // the stored time has passed, the reply no longer says due
}

TEST(GameManagerResetTest, WeeklyResetWhenDueAndNothingMoreWhenNot) {
    {
        GameWorld game; // Thursday, 15 January 2026
        game.LogIn();
        game.SeedReadOnly("Weekly",
                          R"({"Missions":[{"args":{"Arena":"5"},"progress":4,"completed":false}]})");
        game.manager->CheckWeeklyTimer();
        game.engine().RunFrames(10);
        // The due weekly reply leads to two further scripts. The mission reset is called once, for
        // "Weekly", and the daily lists are left alone.
        EXPECT_EQ(game.Scripts(),
                  (std::vector<std::string>{"IsWeekEnded", "WeeklyReset", "ResetMissionProgress"}));
        EXPECT_EQ(game.ArgumentsOf("ResetMissionProgress")[0], Json("Weekly"));
        const auto weekly = game::MissionsDataHandler::GetMission("Weekly", "");
        ASSERT_NE(weekly, nullptr);
        EXPECT_EQ(weekly->progress, 0);
        EXPECT_EQ(game.manager->GetTimerBodyResult().nextReset, "1/19/2026 12:00:00 AM"); // the next Monday
        EXPECT_FALSE(game.manager->GetTimerBodyResult().reset);
    }
    {
        GameWorld game;
        game.LogIn();
        // With reset false the check stores the reply and stops there, so its own script is the
        // only one that runs.
        game.Answer("IsWeekEnded", Json{{"nextReset", "1/19/2026 12:00:00 AM"}, {"reset", false}});
        game.manager->CheckWeeklyTimer();
        game.engine().RunFrames(10);
        EXPECT_EQ(game.Scripts(), (std::vector<std::string>{"IsWeekEnded"}));
        EXPECT_EQ(game.manager->GetTimerBodyResult().nextReset, "1/19/2026 12:00:00 AM");
    }
}

TEST(GameManagerResetTest, RepliesWithoutResultShowTheirPopupAndErrorsOnlyGoToTheLog) {
    struct Case {
        const char* script;
        // A pointer to the manager's method lets one loop drive all four requests, since they
        // share the same signature.
        void (GameManager::*call)();
        const char* popup;
    };
    const Case noResult[] = {
        {"IsRewardable", &GameManager::CheckDailyTimer,
         "An error happened, please make sure your device timer is set correctly!"},
        {"IsWeekEnded", &GameManager::CheckWeeklyTimer,
         "An error happened, please make sure your device timer is set correctly!"},
        {"Reward24UpdateTimer", &GameManager::ResetDailyTimer, "An error happened"},
        {"WeeklyReset", &GameManager::ResetWeeklyTimer, "An error happened"},
    };
    GameWorld game;
    game.LogIn();
    for (const Case& c : noResult) {
        SCOPED_TRACE(c.script);
        // Both checks show the same text, and so do both resets. Without hiding the pop-up, the
        // message of one row would satisfy the next.
        game.HidePopup();
        game.world.backend().NoResultNext(c.script);
        (game.manager->*c.call)();
        game.engine().RunFrames(6);
        EXPECT_EQ(game.PopupText(), c.popup);
    }
    // A reply without a result leaves both stored records as they were created, with empty times.
    EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, ""); // nothing stored
    EXPECT_EQ(game.manager->GetTimerBodyResult().nextReset, "");
    EXPECT_TRUE(game.world.log().Faults().empty());

    // A script error and a transport failure: logged with their details, no pop-up, nothing stored.
    game.HidePopup();
    game.world.sandbox().RegisterCloudScript("IsRewardable", [](FunctionContext&) {
        return FunctionOutcome::Fail("ClockBroken", "the timer table is locked");
    });
    game.manager->CheckDailyTimer();
    // Marks the next weekly request to fail before it is sent. The script error above comes back
    // as a reply from the backend, so the two calls cover both error paths.
    game.world.backend().FailNext("IsWeekEnded");
    game.manager->CheckWeeklyTimer();
    game.engine().RunFrames(6);
    EXPECT_EQ(game.PopupText(), "");
    // The faults are in the order of the requests: the daily script error with its message, then
    // the weekly failure with its script name.
    ASSERT_EQ(game.world.log().Faults().size(), 2u);
    EXPECT_THAT(game.world.log().Faults()[0].message, HasSubstr("the timer table is locked"));
    EXPECT_THAT(game.world.log().Faults()[1].message, HasSubstr("IsWeekEnded"));
    EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "");
}

// The polls read the invariant UTC text of the sandbox and compare it with the server clock, so
// neither the device's zone nor its culture changes when they ask.
TEST(GameManagerPollTest, PollsAskOnceTheResetTimeHasPassedInEveryZoneAndCulture) {
    struct Case {
        const char* what;
        minutes offset;
        const char* culture;
    };
    // French dates put the day first, so "1/19/2026" read by that culture would have month 19. The
    // fr-FR rows fail if the device's culture is used for parsing.
    const Case cases[] = {
        {"UTC, en-US", minutes{0}, "en-US"},  {"UTC+10, en-US", hours{10}, "en-US"},
        {"UTC-7, en-US", hours{-7}, "en-US"}, {"UTC+1, fr-FR", hours{1}, "fr-FR"},
        {"UTC-7, fr-FR", hours{-7}, "fr-FR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sunday 23:57:30 UTC: the daily and the weekly reset both fall on Monday 00:00 UTC.
        GameWorld game(Device{At(2026, 1, 18, 23, 57, 30), c.offset, c.culture});
        game.LogIn();
        game.manager->CheckDailyTimer();
        game.manager->CheckWeeklyTimer();
        game.engine().RunFrames(10);
        // Sunday's first check was due and its reset moved both timers on to Monday midnight. The
        // polls therefore start from a stored time that still lies ahead.
        EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "1/19/2026 12:00:00 AM");
        EXPECT_EQ(game.manager->GetTimerBodyResult().nextReset, "1/19/2026 12:00:00 AM");
        game.manager->StartDailyTimer();
        game.manager->StartWeeklyTimer();

        // 170 seconds from 23:57:30 end at about 00:00:20. Midnight has already passed then, but
        // nothing is asked until the next poll looks at the clock.
        game.engine().RunFor(170); // polls at 23:58:30 and 23:59:30: not yet
        EXPECT_EQ(game.Count("IsRewardable"), 1u);
        EXPECT_EQ(game.Count("IsWeekEnded"), 1u);
        game.engine().RunFor(20); // the poll at 00:00:30
        EXPECT_EQ(game.Count("IsRewardable"), 2u);
        EXPECT_EQ(game.Count("IsWeekEnded"), 2u);
        // The second check was due as well and set off the resets: the daily timer moves on one
        // day, the weekly one seven days.
        EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "1/20/2026 12:00:00 AM");
        EXPECT_EQ(game.manager->GetTimerBodyResult().nextReset, "1/26/2026 12:00:00 AM");
        EXPECT_TRUE(game.world.log().Faults().empty());
    }
}

TEST(GameManagerPollTest, UnreadableReplyIsLoggedAndThePollGoesOn) {
    GameWorld game;
    game.LogIn();
    // A time the invariant form cannot read, then a reply that is no timer record at all.
    game.Answer("IsRewardable", DailyReply("16.01.2026 00:00", false));
    game.manager->CheckDailyTimer();
    game.manager->StartDailyTimer();
    game.engine().RunFor(61);
    EXPECT_EQ(game.Count("IsRewardable"), 1u);
    ASSERT_EQ(game.world.log().Faults().size(), 1u);
    EXPECT_THAT(game.world.log().Faults()[0].message, HasSubstr("16.01.2026 00:00"));

    // reward is a text here and not a boolean, so the whole record is refused. The readable past
    // time next to it is not taken over either.
    game.Answer("Reward24UpdateTimer", Json{{"nextTimeReward", "1/1/2026 12:00:00 AM"}, {"reward", "no"}});
    game.manager->ResetDailyTimer();
    game.engine().RunFrames(3);
    EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "16.01.2026 00:00"); // kept
    // One fault from the unreadable time and one from the refused record.
    EXPECT_EQ(game.world.log().Faults().size(), 2u);

    game.Answer("Reward24UpdateTimer", DailyReply("1/1/2026 12:00:00 AM", false));
    game.manager->ResetDailyTimer();
    // The poll started 61 seconds ago and has met the unreadable time, yet its second round runs
    // in this minute, finds a past time and asks.
    game.engine().RunFor(60);
    EXPECT_TRUE(game.manager->DailyPollRunning());
    EXPECT_EQ(game.Count("IsRewardable"), 2u);
}

TEST(GameManagerPollTest, SecondStartRunsNoSecondPoll) {
    GameWorld game;
    game.LogIn();
    // Replies whose time has always passed: each poll asks.
    game.Answer("IsRewardable", DailyReply("1/1/2026 12:00:00 AM", false));
    game.Answer("IsWeekEnded", Json{{"nextReset", "1/1/2026 12:00:00 AM"}, {"reset", false}});
    game.manager->CheckDailyTimer();
    game.manager->CheckWeeklyTimer();
    game.engine().RunFrames(5);
    // Starts each poll twice. A second loop running beside the first would ask twice a minute.
    for (int i = 0; i < 2; ++i) {
        game.manager->StartDailyTimer();
        game.manager->StartWeeklyTimer();
    }
    // The direct check counts as one and the single poll in this minute as the second; two loops
    // would give 3.
    game.engine().RunFor(60.5);
    EXPECT_EQ(game.Count("IsRewardable"), 2u);
    EXPECT_EQ(game.Count("IsWeekEnded"), 2u);
    game.engine().RunFor(60);
    EXPECT_EQ(game.Count("IsRewardable"), 3u);
    EXPECT_EQ(game.Count("IsWeekEnded"), 3u);
}

TEST(GameManagerPollTest, PollWithoutAnyReplyAsksAgain) {
    GameWorld game;
    game.LogIn();
    game.world.backend().FailNext("IsRewardable"); // the login's check brings nothing
    game.manager->CheckDailyTimer();
    game.manager->StartDailyTimer();
    // With no stored time at all, the first poll asks instead of waiting, so a failed check at
    // login is made up for within about a minute.
    game.engine().RunFor(61);
    EXPECT_EQ(game.Count("IsRewardable"), 1u); // the failed one never reached the backend
    // The sandbox found the player due, and the timer update that followed stored the next
    // midnight.
    EXPECT_EQ(game.manager->GetResultBody().nextTimeReward, "1/16/2026 12:00:00 AM");
}

// ---- Play time, back button, objects and the services started at creation ----

TEST(GameManagerTest, PlayTimeIsReportedOnceAfterAnHourOfRealTime) {
    // Half-second frames keep the simulated hour to 7200 frames.
    GameWorld game({}, TestWorldOptions{.frameSeconds = 0.5});
    game.engine().clock().SetTimeScale(0); // real time, and no login needed
    // A local mission that counts play time (battle-pass missions are counted locally only).
    game::MissionsDataHandler::UpdateMissions(
        "BattlePassMissions",
        R"({"Missions":[{"name":"Play","taskType":4,"args":{"PlayTime":5},"incremental":true}]})");
    // The same mission object is read through this pointer for the whole test, so progress counted
    // later shows up in it.
    const auto play = game::MissionsDataHandler::GetMission("BattlePassMissions", "Play");
    ASSERT_NE(play, nullptr);
    // Stops two seconds short of the 3600 that make an hour, so the two runs together pin down the
    // moment of the report.
    game.engine().RunFor(3598);
    EXPECT_EQ(play->progress, 0);
    game.engine().RunFor(2);
    EXPECT_EQ(play->progress, 1);
    // Long enough to contain another full hour. Progress stays at 1, so the report does not
    // repeat.
    game.engine().RunFor(3700);
    EXPECT_EQ(play->progress, 1);
}

TEST(GameManagerTest, BackButtonReachesTheListenersOfItsFrame) {
    GameWorld game;
    auto& input = game.engine().input();
    int first = 0;
    int second = 0;
    const auto token = game.manager->AddListnerToEscapeButton([&] { ++first; });
    game.manager->AddListnerToEscapeButton([&] { ++second; });
    input.PressKey(engine::KeyCode::Escape);
    // The press counts for a single frame, so each listener is called once although three frames
    // run.
    game.engine().RunFrames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    game.manager->RemoveListnerToEscapeButton(token);
    // Another key in the same frame neither triggers the listeners nor hides the back button.
    input.PressKey(engine::KeyCode::Return);
    input.PressKey(engine::KeyCode::Escape);
    game.engine().RunFrames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// Remembers where its object stood when it woke.
struct Marker : engine::Behaviour {
    // Filled in Awake with the world position. A copy that was placed after waking would show a
    // different value here than the one requested.
    engine::Vector3 wokeAt;
    void Awake() override { wokeAt = transform().position(); }
};

TEST(GameManagerTest, CreateGOPlacesTheCopyBeforeItWakes) {
    GameWorld game;
    game.engine().resources().RegisterTemplate("Test/Marker",
                                               [](engine::Object& root) { root.AddComponent<Marker>(); });
    engine::Object& parent = engine::Object::Create("Parent");
    parent.transform().localPosition = {10, 0, 0};
    // The parent is moved and turned so that world and local values differ. The world point (3, 4)
    // is (-7, 4) from the parent, which is (4, 7) in its turned axes, and a world angle of 120 is
    // 30 locally. Mixing up the two spaces would fail the checks below.
    parent.transform().localEulerAngles = {0, 0, 90};

    engine::Object* copy = game.manager->CreateGO("Test/Marker", {3, 4, 0}, {0, 0, 120}, &parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &parent);
    const engine::Vector3 wokeAt = copy->GetComponent<Marker>()->wokeAt;
    EXPECT_NEAR(wokeAt.x, 3, 1e-4);
    EXPECT_NEAR(wokeAt.y, 4, 1e-4);
    EXPECT_NEAR(copy->transform().eulerAngles().z, 120, 1e-4);

    engine::Object* plain = game.manager->CreateGO("Test/Marker", &parent);
    ASSERT_NE(plain, nullptr);
    // The overload without a position leaves the copy at local zero, right on its parent.
    EXPECT_EQ(plain->transform().localPosition, engine::Vector3{});
    // A path with no registered template gives a null pointer, which callers have to test for.
    EXPECT_EQ(game.manager->CreateGO("Test/Nowhere", &parent), nullptr);

    // The handle turns false once its object is destroyed, whereas the raw pointer copy could no
    // longer be used to find out.
    engine::Handle<engine::Object> handle(copy);
    game.manager->DestroyGO(copy);
    game.engine().RunFrames(1);
    EXPECT_FALSE(handle);
}

TEST(GameManagerTest, StartsTheLogReporterAndTheAdvertNetworkOnceAndPassesPauseOn) {
    GameWorld game;
    auto& adverts = game.world.adverts();
    game.engine().RunFrames(2);
    ASSERT_EQ(adverts.initializeCalls().size(), 1u);
    EXPECT_EQ(adverts.initializeCalls()[0].gameId, game::Settings::Current().adsAppKey);
    EXPECT_TRUE(game::RewardedAdsHandler::IsInitialized());
    // A second call after initialisation must not reach the network again, so the number of
    // initialise calls stays at one.
    game::RewardedAdsHandler::InitServices();
    game.engine().RunFrames(2);
    EXPECT_EQ(adverts.initializeCalls().size(), 1u);

    game.engine().application().SetPaused(true);
    game.engine().application().SetPaused(false);
    // Both changes are passed on, pausing as true and resuming as false, in that order.
    EXPECT_EQ(adverts.pauseCalls(), (std::vector<bool>{true, false}));

    // The reporter is already listening since the manager was created, so an error logged now
    // appears in its collected text.
    engine::Log::Error("Hero data missing");
    EXPECT_THAT(game::LogsReporter::log(), HasSubstr("Hero data missing"));
}

TEST(GameManagerTest, EveryCurrencyCodeHasADisplayName) {
    GameWorld game;
    const auto& currencies = game.manager->VirtualCurrencies();
    // Has to be a fatal check: the loop uses the same index for both lists and relies on their
    // equal length.
    ASSERT_EQ(currencies.size(), protocol::kCurrencyCodes.size());
    for (std::size_t i = 0; i < currencies.size(); ++i) {
        // The codes must also match position by position, so the two lists share one order.
        EXPECT_EQ(currencies[i].code, protocol::kCurrencyCodes[i]);
        EXPECT_FALSE(currencies[i].displayName.empty());
    }
}

} // namespace
