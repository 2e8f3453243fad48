/*
 * Keeps per-player reset timers for daily and weekly rewards, and clears mission progress. The
 * query functions report whether a timer is due without writing, while the update functions move a
 * due timer on and leave one that is not due untouched. ReadTimer and WriteTimer hold the stored
 * form, times in milliseconds under a prefixed key in the internal data, and share it with
 * DailyTimerPeriod, which gives other code a stable name for the current reward period.
 * ResetMissionProgress stands apart: it works on the mission documents and not on timers.
 */
#include "sandbox/backend/TimerFunctions.h"

#include "engine/DateText.h"
#include "protocol/TimerRecords.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sandbox {

namespace {

using namespace std::chrono;

constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";
// Longer periods are refused, which also keeps the arithmetic far from overflowing.
constexpr std::int64_t kMaxPeriodSeconds = 366LL * 24 * 3600;

// A default-built last or next is the clock's epoch. The functions that answer for a timer never
// set put now into next, so that the reply shows it as due.
struct Timer {
    engine::UtcTime last{};
    engine::UtcTime next{};
    // The next reset the last reward was given for (0: the first reward), which names its period.
    std::int64_t from = 0;
};

std::string TimerKey(std::string_view name) {
    return std::string(kTimerKeyPrefix) + std::string(name);
}

// Empty means never set, which callers treat as due at once. A record lacking from is still
// accepted and reads as 0, as the weekly timer's does.
std::optional<Timer> ReadTimer(FunctionContext& context, std::string_view name) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::Internal, TimerKey(name));
    if (!stored)
        return std::nullopt;
    auto json = engine::ParseJson(stored->Value);
    if (!json || !json->is_object() || !(*json)["last"].is_number_integer() ||
        !(*json)["next"].is_number_integer())
        return std::nullopt; // only these functions write it; anything else counts as never set
    const auto from = json->find("from");
    return Timer{SandboxStore::FromMilliseconds((*json)["last"].get<std::int64_t>()),
                 SandboxStore::FromMilliseconds((*json)["next"].get<std::int64_t>()),
                 from != json->end() && from->is_number_integer() ? from->get<std::int64_t>() : 0};
}

void WriteTimer(FunctionContext& context, std::string_view name, const Timer& timer) {
    const engine::Json json{{"last", SandboxStore::ToMilliseconds(timer.last)},
                            {"next", SandboxStore::ToMilliseconds(timer.next)},
                            {"from", timer.from}};
    context.store.SetData(context.playFabId, DataKind::Internal, TimerKey(name), engine::DumpJson(json),
                          "Private", context.now);
}

// Comparing plain ASCII ranges keeps the result independent of the locale, and the name is bounded
// because it becomes part of a storage key.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The TimerBody of the argument, or the reason it is not one.
engine::Result<protocol::TimerBody> BodyOf(const FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    auto body = engine::ReadRecord<protocol::TimerBody>(*record);
    if (!body)
        return engine::Error{body.error()};
    if (!PlainName(body->timerName))
        return engine::Error{"timerName must be 1 to 64 letters, digits or '_'"};
    if (body->extraDays < 0 || body->extraHours < 0 || body->extraMins < 0 || body->extraSeconds < 0)
        return engine::Error{"the extra days, hours, minutes and seconds must not be negative"};
    return body;
}

// Each larger unit is widened to 64 bits before it is multiplied, so a big day count cannot
// overflow 32-bit arithmetic. One day and 2 hours give 86400 + 7200 = 93600.
std::int64_t PeriodSeconds(const protocol::TimerBody& body) {
    return std::int64_t{body.extraDays} * 86400 + std::int64_t{body.extraHours} * 3600 +
           std::int64_t{body.extraMins} * 60 + body.extraSeconds;
}

FunctionOutcome BadArgument(std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + reason);
}

std::optional<FunctionOutcome> RefuseArgument(std::string_view function, const FunctionContext& context) {
    // An explicit JSON null is accepted as no argument.
    if (context.argument && !context.argument->is_null())
        return BadArgument(function, "it takes no argument");
    return std::nullopt;
}

// The result is midnight UTC and lies strictly ahead of now. Weekday subtraction wraps within a
// week: on a Wednesday Monday is 5 days ahead, and on a Monday the 0 becomes 7, since today's
// midnight has already been reached.
engine::UtcTime NextMondayAfter(engine::UtcTime now) {
    const sys_days today = floor<days>(now);
    const auto ahead = (Monday - weekday(today)).count(); // 0..6
    return today + days{ahead == 0 ? 7 : ahead};
}

// When rewarded is false the last time is sent as an empty text, so the epoch in a timer never set
// does not reach the client as a date.
engine::Json DailyReply(const Timer& timer, bool rewarded, bool reward) {
    protocol::TimerResultBody body{engine::ToInvariantText(timer.next),
                                   rewarded ? engine::ToInvariantText(timer.last) : std::string(), reward};
    return engine::ToJsonValue(body);
}

engine::Json WeeklyReply(const Timer& timer, bool reset) {
    return engine::ToJsonValue(protocol::TimerBodyResult{engine::ToInvariantText(timer.next), reset});
}

FunctionOutcome IsRewardable(FunctionContext& context) {
    auto body = BodyOf(context);
    if (!body)
        return BadArgument(kIsRewardable, body.error());
    const auto timer = ReadTimer(context, body->timerName);
    // Nothing is stored here; the timer comes into being when Reward24UpdateTimer is called.
    if (!timer) // never rewarded by this timer: due now
        return FunctionOutcome::Value(DailyReply(Timer{{}, context.now}, false, true));
    // The moment of next itself counts as due, matching the strict comparison in
    // Reward24UpdateTimer.
    return FunctionOutcome::Value(DailyReply(*timer, true, context.now >= timer->next));
}

FunctionOutcome Reward24UpdateTimer(FunctionContext& context) {
    auto body = BodyOf(context);
    if (!body)
        return BadArgument(kReward24UpdateTimer, body.error());
    const std::int64_t period = PeriodSeconds(*body);
    if (period > kMaxPeriodSeconds)
        return BadArgument(kReward24UpdateTimer, "the timer's period must not exceed 366 days");
    const auto stored = ReadTimer(context, body->timerName);
    // This makes a repeated call harmless: a second one before the reset neither pushes next
    // further out nor changes from.
    if (stored && context.now < stored->next) // not due: the timer as it stands
        return FunctionOutcome::Value(DailyReply(*stored, true, false));
    // The period is counted from today's UTC midnight and not from now. At 15:00 with one extra
    // day, next is the coming midnight, 9 hours away. The old next moves into from, so the reward
    // just taken stays tied to the reset it was given for.
    const Timer timer{context.now, floor<days>(context.now) + seconds{period},
                      stored ? SandboxStore::ToMilliseconds(stored->next) : 0};
    // Because counting starts at midnight, a short period can already be over: 12 hours asked for
    // at 15:00 gives noon today. Storing that would leave the timer due again at once.
    if (timer.next <= context.now)
        return BadArgument(kReward24UpdateTimer, "the next reset would not lie ahead of now");
    WriteTimer(context, body->timerName, timer);
    return FunctionOutcome::Value(DailyReply(timer, true, false));
}

FunctionOutcome IsWeekEnded(FunctionContext& context) {
    if (auto refused = RefuseArgument(kIsWeekEnded, context))
        return *refused;
    const auto timer = ReadTimer(context, kWeeklyTimerName);
    if (!timer)
        return FunctionOutcome::Value(WeeklyReply(Timer{{}, context.now}, true));
    return FunctionOutcome::Value(WeeklyReply(*timer, context.now >= timer->next));
}

FunctionOutcome WeeklyReset(FunctionContext& context) {
    if (auto refused = RefuseArgument(kWeeklyReset, context))
        return *refused;
    const auto stored = ReadTimer(context, kWeeklyTimerName);
    if (stored && context.now < stored->next) // not due: the timer as it stands
        return FunctionOutcome::Value(WeeklyReply(*stored, false));
    // The weekly timer leaves from at 0, as its period is not tracked.
    const Timer timer{context.now, NextMondayAfter(context.now)};
    WriteTimer(context, kWeeklyTimerName, timer);
    return FunctionOutcome::Value(WeeklyReply(timer, false));
}

FunctionOutcome ResetMissionProgress(FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return BadArgument(kResetMissionProgress, "expected a mission type's name as a text");
    const std::string type = context.argument->get<std::string>();
    // The type doubles as the storage key, so this list also keeps callers from rewriting other
    // read-only data.
    if (type != "Daily" && type != "Weekly" && type != "BattlePassMissions")
        return BadArgument(kResetMissionProgress,
                           "\"" + type +
                               "\" is not a mission type with resets (Daily, Weekly, BattlePassMissions)");
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, type);
    // A player without such missions has nothing to clear, which is a success with a count of 0.
    if (!stored)
        return FunctionOutcome::Value(0);
    auto document = engine::ParseJson(stored->Value);
    if (!document || !document->is_object() || !(*document)["Missions"].is_array())
        return FunctionOutcome::Fail(kInvalidData,
                                     "The " + type + " missions are not a {\"Missions\": [...]} document");
    int cleared = 0;
    for (engine::Json& mission : (*document)["Missions"]) {
        // Returning here discards the missions already changed, since they exist just in the
        // parsed copy until SetData below.
        if (!mission.is_object())
            return FunctionOutcome::Fail(kInvalidData, "A mission of " + type + " is not a record");
        mission["progress"] = 0;
        mission["completed"] = false;
        ++cleared;
    }
    // The stored permission is passed on so that a reset does not change who may read the
    // document.
    context.store.SetData(context.playFabId, DataKind::ReadOnly, type, engine::DumpJson(*document),
                          stored->Permission, context.now);
    return FunctionOutcome::Value(cleared);
}

} // namespace

// Names the period that a reward belongs to, with the same answer just before and just after it is
// claimed. If a due timer has next = N, this gives N; once Reward24UpdateTimer has moved N into
// from, it still gives N until the new next is reached. The first reward is 0 on both sides: no
// timer before, from = 0 after.
std::int64_t DailyTimerPeriod(FunctionContext& context, std::string_view timerName) {
    const auto timer = ReadTimer(context, timerName);
    if (!timer)
        return 0;
    return context.now >= timer->next ? SandboxStore::ToMilliseconds(timer->next) : timer->from;
}

void RegisterTimerFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kIsRewardable), &IsRewardable);
    backend.RegisterCloudScript(std::string(kReward24UpdateTimer), &Reward24UpdateTimer);
    backend.RegisterCloudScript(std::string(kIsWeekEnded), &IsWeekEnded);
    backend.RegisterCloudScript(std::string(kWeeklyReset), &WeeklyReset);
    backend.RegisterCloudScript(std::string(kResetMissionProgress), &ResetMissionProgress);
}

} // namespace sandbox
