// The legacy scripts of the daily and weekly resets: their timers, their replies in the invariant UTC
// form, the mission reset and the refusals of malformed arguments.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "protocol/TimerRecords.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TimerFunctions.h"
#include "sandbox/backend/TownQuestFunctions.h"

#include <chrono>

namespace sandbox_test {
namespace {

using namespace std::chrono;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using protocol::TimerBody;
using protocol::TimerBodyResult;
using protocol::TimerResultBody;
using sandbox::DataKind;

// The scripts take their record as a JSON string that holds the record's text, not as a JSON
// object. The tests fill TimerBody by position: the timer's name, extra days, extra hours, then
// two fields they leave at 0.
Json Body(TimerBody body) {
    return Json(engine::WriteRecord(body));
}

// The world must come first, since the sandbox and the ticket are made from it. The ticket can be
// replaced: Run sends whichever one is current, so a test changes player by assigning a new one.
struct TimerFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);

    // Sets an absolute UTC time, unlike a step forward, and leaves the ticket as it is. A test
    // whose times lie further apart than a session lasts has to sign in again.
    void SetNow(int y, unsigned m, unsigned d, int h, int min) {
        world.engine().clock().system().SetUtcNow(sys_days{year{y} / month{m} / day{d}} + hours{h} +
                                                  minutes{min});
    }
    // A script that fails still gives an ok reply, with the failure in the result's Error. Read
    // and ErrorName build on this, one for calls that must succeed and one for calls that must
    // fail.
    ExecuteCloudScriptResult Run(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : ExecuteCloudScriptResult{};
    }
    // T is the record the script answers with and has to be named by the caller. After a failure a
    // default T is returned, so the remaining checks of the test still run.
    template <class T> T Read(std::string_view name, std::optional<Json> argument = std::nullopt) {
        const ExecuteCloudScriptResult result = Run(name, std::move(argument));
        EXPECT_FALSE(result.Error) << (result.Error ? result.Error->Message : "");
        if (!result.FunctionResult)
            return T{};
        auto record = engine::ReadRecord<T>(*result.FunctionResult);
        // The message is evaluated only when the check fails, so error() is not asked of a record
        // that was read.
        EXPECT_TRUE(record) << record.error();
        return record ? record.value() : T{};
    }
    // Also expects that a failed script gives no result beside its error. Without an error it
    // returns "", which then fails the caller's comparison.
    std::string ErrorName(std::string_view name, std::optional<Json> argument) {
        const ExecuteCloudScriptResult result = Run(name, std::move(argument));
        EXPECT_FALSE(result.FunctionResult);
        return result.Error ? result.Error->Error : std::string();
    }
};

TEST_F(TimerFunctionsTest, DailyTimerIsDueFromTheMidnightAfterTheLastReward) {
    const TimerBody check{"DailyReset", 0, 0, 0, 0};
    // One extra day counts from today's midnight, not from the time of the call: 1/15 at 00:00
    // plus a day is 1/16 at 00:00, only two and a half hours after the update at 21:30.
    const TimerBody update{"DailyReset", 1, 0, 0, 0};
    SetNow(2026, 1, 15, 21, 30);
    auto first = Read<TimerResultBody>(sandbox::kIsRewardable, Body(check));
    EXPECT_TRUE(first.reward); // never rewarded
    EXPECT_EQ(first.lastTimeReward, "");

    auto updated = Read<TimerResultBody>(sandbox::kReward24UpdateTimer, Body(update));
    EXPECT_EQ(updated.nextTimeReward, "1/16/2026 12:00:00 AM");
    EXPECT_EQ(updated.lastTimeReward, "1/15/2026 9:30:00 PM");
    EXPECT_FALSE(updated.reward);

    struct Step {
        int hour;
        int minute;
        unsigned day;
        bool reward;
    };
    // One minute before the end the timer is not due, at midnight exactly it is, and it stays due
    // until an update moves it. The last step leaves the clock at 7:00 on the 16th, which the
    // update with extra hours below counts from.
    for (const Step step : {Step{23, 59, 15, false}, Step{0, 0, 16, true}, Step{7, 0, 16, true}}) {
        SCOPED_TRACE(std::to_string(step.day) + " " + std::to_string(step.hour) + ":" +
                     std::to_string(step.minute));
        SetNow(2026, 1, step.day, step.hour, step.minute);
        auto check = Read<TimerResultBody>(sandbox::kIsRewardable, Body({"DailyReset", 0, 0, 0, 0}));
        EXPECT_EQ(check.reward, step.reward);
        // The same end in every step shows that asking does not move the timer, even once it is
        // due.
        EXPECT_EQ(check.nextTimeReward, "1/16/2026 12:00:00 AM");
    }
    // Other timers are the player's own too.
    EXPECT_TRUE(Read<TimerResultBody>(sandbox::kIsRewardable, Body({"Chest_2", 0, 0, 0, 0})).reward);
    // An update with extra hours: the midnight of today, one day and six hours on.
    auto later = Read<TimerResultBody>(sandbox::kReward24UpdateTimer, Body({"Chest_2", 1, 6, 0, 0}));
    // From 1/16 at 00:00, one day and six hours lead to 1/17 at 06:00. The update goes through
    // because this timer was never rewarded and so is due.
    EXPECT_EQ(later.nextTimeReward, "1/17/2026 6:00:00 AM");
}

TEST_F(TimerFunctionsTest, UpdateBeforeTheTimerIsDueAnswersTheTimerAsItStands) {
    SetNow(2026, 1, 15, 10, 0);
    Read<TimerResultBody>(sandbox::kReward24UpdateTimer, Body({"DailyReset", 1, 0, 0, 0}));
    SetNow(2026, 1, 15, 18, 0);
    const auto daily = Read<TimerResultBody>(sandbox::kReward24UpdateTimer, Body({"DailyReset", 1, 0, 0, 0}));
    EXPECT_EQ(daily.nextTimeReward, "1/16/2026 12:00:00 AM");
    // Had the second update counted, this would be 6:00 PM. The end alone could not tell, as both
    // updates would lead to the same midnight.
    EXPECT_EQ(daily.lastTimeReward, "1/15/2026 10:00:00 AM");
    EXPECT_FALSE(daily.reward);
    // The first call starts the weekly timer and its answer is not needed; the second finds it
    // running.
    Read<TimerBodyResult>(sandbox::kWeeklyReset);
    const auto weekly = Read<TimerBodyResult>(sandbox::kWeeklyReset);
    EXPECT_EQ(weekly.nextReset, "1/19/2026 12:00:00 AM");
    EXPECT_FALSE(weekly.reset);
    // Neither changed the timers.
    EXPECT_EQ(Read<TimerResultBody>(sandbox::kIsRewardable, Body({"DailyReset", 0, 0, 0, 0})).lastTimeReward,
              "1/15/2026 10:00:00 AM");
}

TEST_F(TimerFunctionsTest, WeeklyTimerEndsOnTheNextMondayAtMidnightUtc) {
    struct Case {
        unsigned day; // January 2026: the 12th and the 19th are Mondays
        int hour;
        const char* nextReset;
    };
    const Case cases[] = {
        {15, 12, "1/19/2026 12:00:00 AM"}, // Thursday
        {18, 23, "1/19/2026 12:00:00 AM"}, // Sunday night
        {19, 0, "1/26/2026 12:00:00 AM"},  // Monday midnight itself: the week after
        {19, 9, "1/26/2026 12:00:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour) + ":00");
        SetNow(2026, 1, c.day, c.hour, 0);
        // Each case signs in as a new guest, because a weekly timer left by an earlier case would
        // not be due yet. Day and hour together keep the device ids apart.
        ticket = GuestSession(sandbox, "phone-" + std::to_string(c.day) + "-" + std::to_string(c.hour));
        // A player without a weekly timer counts as having finished the week, so the reset that
        // follows is allowed.
        EXPECT_TRUE(Read<TimerBodyResult>(sandbox::kIsWeekEnded).reset);
        auto reset = Read<TimerBodyResult>(sandbox::kWeeklyReset);
        EXPECT_EQ(reset.nextReset, c.nextReset);
        EXPECT_FALSE(reset.reset);
        EXPECT_FALSE(Read<TimerBodyResult>(sandbox::kIsWeekEnded).reset);
    }
}

TEST_F(TimerFunctionsTest, MissionResetClearsTheProgressOfItsTypeOnly) {
    const std::string player = *sandbox.PlayerOfSession(ticket);
    const auto now = SandboxBackend::Now();
    // One mission is unfinished and one completed, so both the progress and the flag have
    // something to clear. "Day" stands for the data beside the missions, which has to survive.
    sandbox.store().SetData(player, DataKind::ReadOnly, "Daily",
                            R"({"Missions":[{"name":"Win","progress":2,"completed":false},)"
                            R"({"name":"Play","progress":5,"completed":true}],"Day":4})",
                            "Public", now);
    sandbox.store().SetData(player, DataKind::ReadOnly, "Weekly", R"({"Missions":[{"progress":7}]})",
                            "Private", now);
    const ExecuteCloudScriptResult result = Run(sandbox::kResetMissionProgress, Json("Daily"));
    ASSERT_TRUE(result.FunctionResult);
    // The result is the number of missions in the list that was cleared.
    EXPECT_EQ(*result.FunctionResult, Json(2));
    const auto daily = sandbox.store().GetValue(player, DataKind::ReadOnly, "Daily");
    // The whole text is compared, so the order of the keys has to survive the reset as well.
    EXPECT_EQ(daily->Value, R"({"Missions":[{"name":"Win","progress":0,"completed":false},)"
                            R"({"name":"Play","progress":0,"completed":false}],"Day":4})");
    EXPECT_EQ(daily->Permission, "Public");
    EXPECT_EQ(sandbox.store().GetValue(player, DataKind::ReadOnly, "Weekly")->Value,
              R"({"Missions":[{"progress":7}]})");
    // Without data of the type there is nothing to clear.
    EXPECT_EQ(*Run(sandbox::kResetMissionProgress, Json("BattlePassMissions")).FunctionResult, Json(0));

    // Here the argument is valid but the stored missions are not a list, hence InvalidData and not
    // InvalidArgument. This overwrites the weekly data, so it has to come after the check that the
    // daily reset left it alone.
    sandbox.store().SetData(player, DataKind::ReadOnly, "Weekly", R"({"Missions":"none"})", "Private", now);
    EXPECT_EQ(ErrorName(sandbox::kResetMissionProgress, Json("Weekly")), "InvalidData");
}

TEST_F(TimerFunctionsTest, MalformedArgumentsAreScriptErrors) {
    struct Case {
        std::string_view script;
        std::optional<Json> argument;
    };
    // The cases cover a missing argument, text that is no record, an empty name, a name with a
    // space, a field of the wrong type and extra time out of range. Scripts that work without an
    // argument refuse one they cannot use.
    const Case cases[] = {
        {sandbox::kIsRewardable, std::nullopt},
        {sandbox::kIsRewardable, Json("not a record")},
        {sandbox::kIsRewardable, Body({"", 0, 0, 0, 0})},
        {sandbox::kIsRewardable, Body({"Daily Reset", 0, 0, 0, 0})},
        {sandbox::kIsRewardable, Json(R"({"timerName":"DailyReset","extraDays":"one"})")},
        {sandbox::kReward24UpdateTimer, Body({"DailyReset", -1, 0, 0, 0})},
        {sandbox::kReward24UpdateTimer, Body({"DailyReset", 0, 0, 0, 0})},   // the next reset would be behind
        {sandbox::kReward24UpdateTimer, Body({"DailyReset", 367, 0, 0, 0})}, // too long
        {sandbox::kReward24UpdateTimer, Body({"DailyReset", 2147483647, 2147483647, 0, 0})},
        {sandbox::kIsWeekEnded, Json("week")},
        {sandbox::kWeeklyReset, Json(1)},
        {sandbox::kResetTownQuests, Json("all")},
        {sandbox::kResetMissionProgress, std::nullopt},
        {sandbox::kResetMissionProgress, Json("Achievement")},
        {sandbox::kResetMissionProgress, Json(R"({"missionType":"Daily"})")},
        {sandbox::kResetMissionProgress, Json(3)},
    };
    // The update with no extra time depends on this hour: it would end at today's midnight, twelve
    // hours behind noon.
    SetNow(2026, 1, 15, 12, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + (c.argument ? engine::DumpJson(*c.argument) : "none"));
        EXPECT_EQ(ErrorName(c.script, c.argument), "InvalidArgument");
    }
    // The same script refused "all" above; without an argument it runs, so it was the argument
    // that was refused.
    EXPECT_EQ(*Run(sandbox::kResetTownQuests).FunctionResult, Json(true));
}

} // namespace
} // namespace sandbox_test
