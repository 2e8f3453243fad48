// What the player is to be told comes back as a result: every refusal of the mission, campaign, mute and
// formation scripts is a ResponseBody with its message and changes nothing; a timer that is not due
// answers its own record; only a malformed argument stays a script error.
#include "SandboxTestSupport.h"

#include "protocol/CloudBodies.h"
#include "protocol/TimerRecords.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/CampaignFunctions.h"
#include "sandbox/backend/FormationFunctions.h"
#include "sandbox/backend/MissionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TimerFunctions.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using sandbox::DataKind;

// Two chapters are needed so that Dusk can be locked behind Dawn. The Daily mission asks for 500
// spent GD, so a freshly created one is unfinished and a claim on it must be refused.
Json Content() {
    Json content = AnnContent();
    content["currencies"] = Json::parse(R"({"GD": {"initial": 100}})");
    content["campaign"] =
        Json::parse(R"({"Chapters": [{"name": "Dawn", "tasks": [{}]}, {"name": "Dusk", "tasks": [{}]}]})");
    content["missions"] = Json::parse(R"({"Daily": [
        {"name": "Spend", "reward": {"GD": "50"}, "taskType": 4, "args": {"SpendGD": 500}, "incremental": true}
    ]})");
    return content;
}

// A plain struct and not a fixture, so that one test can build a new world for each table row. The
// members depend on their order: both sign-ins need sandbox, which refers into world.
struct World {
    TestWorld world{WithContent(Content())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ann = SignIn(sandbox);
    std::string guest = GuestSession(sandbox, "device-2");

    std::string Id(const std::string& ticket) { return sandbox.PlayerOfSession(ticket).value_or(""); }

    // The script's or function's answer as (script error name, result).
    std::pair<std::string, std::optional<Json>> Call(bool function, const std::string& ticket,
                                                     std::string_view name, std::optional<Json> argument) {
        // Hosted functions and legacy scripts have separate request types, but both replies carry
        // Error and FunctionResult, so the tests can treat the two routes alike. If the reply
        // itself failed, the expectation has already reported it and both values stay empty.
        std::optional<platform::backend::ScriptError> error;
        std::optional<Json> result;
        if (function) {
            ExecuteFunctionRequest request{std::string(name), std::move(argument)};
            auto reply = sandbox.ExecuteFunction(ticket, request);
            EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
            if (reply.ok())
                std::tie(error, result) = std::pair{reply.value().Error, reply.value().FunctionResult};
        } else {
            ExecuteCloudScriptRequest request;
            request.FunctionName = std::string(name);
            request.FunctionParameter = std::move(argument);
            auto reply = sandbox.ExecuteCloudScript(ticket, request);
            EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
            if (reply.ok())
                std::tie(error, result) = std::pair{reply.value().Error, reply.value().FunctionResult};
        }
        // An empty name means no script error. A refusal meant for the player does not show here;
        // it sits in the result and is read with RefusalOf.
        return {error ? error->Error : std::string(), result};
    }

    // Everything a refusal must leave alone: both players' data of every kind, balances and items.
    std::string State() {
        // Writes everything into one text, so a single comparison finds a change and its failure
        // output shows the differing line. Both players are included because a mute acts on
        // someone other than the caller.
        std::string state;
        for (const std::string& ticket : {ann, guest}) {
            const std::string id = Id(ticket);
            for (DataKind kind : {DataKind::User, DataKind::ReadOnly, DataKind::Internal})
                for (const auto& [key, record] : sandbox.store().GetData(id, kind))
                    state += key + "=" + record.Value + "\n";
            sandbox::PlayerInventoryStore inventory(sandbox.store(), sandbox.economy(), id,
                                                    SandboxBackend::Now());
            for (const auto& [code, balance] : inventory.Balances())
                state += code + ":" + std::to_string(balance) + "\n";
            state += std::to_string(inventory.Items().size()) + " items\n";
        }
        return state;
    }
    // Runs a setup step as Ann. Only script errors are caught: a refusal inside the result passes
    // unnoticed, so the setup steps must be in an order the scripts accept. ASSERT_EQ leaves this
    // method only, not the test that called it.
    void Script(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ASSERT_EQ(Call(false, ann, name, std::move(argument)).first, "");
    }
};

// The argument is a JSON string that holds the record as text, not the object itself.
Json Text(const Json& record) {
    return Json(engine::DumpJson(record));
}

// Serves both starting and updating a chapter. A start needs empty progress: the same body with
// "1" is a malformed argument there.
Json Chapter(const std::string& name, const std::string& progress) {
    return Json(engine::WriteRecord(protocol::ChapterBody{name, progress}));
}

Json Claim(const std::string& name) {
    return Text({{"name", name}, {"progress", 0}, {"missionType", "Daily"}});
}

Json Mute(const std::string& player, std::int32_t hours) {
    return Json(engine::WriteRecord(protocol::BanBody{player, hours, "spam"}));
}

// One table row. arrange and argument are functions because the world does not exist yet when the
// table is built; argument runs after arrange and can then look up player ids.
struct Refusal {
    const char* what;
    bool function; // a hosted function, else a legacy script
    std::string_view name;
    std::function<void(World&)> arrange;
    std::function<Json(World&)> argument;
    std::string message; // what the refusal starts with
    // Stands last and has a default, so that only the row that calls as the guest needs to name
    // it.
    bool asGuest = false;
};

TEST(RefusalsAsResultsTest, EachRefusalIsAResultWithItsMessageAndChangesNothing) {
    // The setups differ in what exists before the call: nothing, an unstarted campaign, or fresh
    // Daily missions. The same chapter request therefore meets a different refusal depending on
    // its setup.
    const auto none = [](World&) {};
    const auto campaign = [](World& w) { w.Script(sandbox::kCreateCampaign); };
    const auto missions = [](World& w) { w.Script(sandbox::kCreateMissions, Json("Daily")); };
    // The messages name what the player needs to know. Starting Dusk is refused with Dawn in the
    // text, since Dawn is the chapter that has to be completed first, while an unknown chapter is
    // reported under the name that was asked for.
    const std::vector<Refusal> refusals{
        {"an unknown mission", true, sandbox::kClaimMissionReward, missions,
         [](World&) { return Claim("Nobody"); },
         std::string(sandbox::kMissionNotFound) + ": Nobody in Daily"},
        {"a mission not finished", true, sandbox::kClaimMissionReward, missions,
         [](World&) { return Claim("Spend"); }, std::string(sandbox::kMissionNotFinished)},
        {"a mission claimed already", true, sandbox::kClaimMissionReward,
         [](World& w) {
             // Writes the claimed mission straight into Ann's read-only data under its type.
             // Progress 500 meets SpendGD 500 and completed is true, so the refusal can only be
             // about the earlier claim and not about missing progress.
             w.sandbox.store().SetData(w.Id(w.ann), DataKind::ReadOnly, "Daily",
                                       R"({"Missions":[{"name":"Spend","reward":{"GD":"50"},"taskType":4,)"
                                       R"("args":{"SpendGD":500},"progress":500,"completed":true}]})",
                                       "Private", SandboxBackend::Now());
         },
         [](World&) { return Claim("Spend"); }, std::string(sandbox::kMissionAlreadyClaimed)},
        {"a chapter without a campaign", false, sandbox::kStartChapter, none,
         [](World&) { return Chapter("Dawn", ""); }, std::string(sandbox::kNoCampaign)},
        {"an unknown chapter", false, sandbox::kStartChapter, campaign,
         [](World&) { return Chapter("Night", ""); }, std::string(sandbox::kChapterNotFound) + ": Night"},
        {"a chapter locked", false, sandbox::kStartChapter, campaign,
         [](World&) { return Chapter("Dusk", ""); }, std::string(sandbox::kChapterLocked) + ": Dawn"},
        {"a chapter completed", false, sandbox::kStartChapter,
         [](World& w) {
             // The three steps need this order. Without a campaign the start is refused, and
             // without a start the update is refused. Dawn has a single task, so progress "1"
             // completes it.
             w.Script(sandbox::kCreateCampaign);
             w.Script(sandbox::kStartChapter, Chapter("Dawn", ""));
             w.Script(sandbox::kUpdateCampaign, Chapter("Dawn", "1"));
         },
         [](World&) { return Chapter("Dawn", ""); }, std::string(sandbox::kChapterCompleted) + ": Dawn"},
        {"an update without a campaign", false, sandbox::kUpdateCampaign, none,
         [](World&) { return Chapter("Dawn", "1"); }, std::string(sandbox::kNoCampaign)},
        {"an update of a chapter not started", false, sandbox::kUpdateCampaign, campaign,
         [](World&) { return Chapter("Dawn", "1"); }, std::string(sandbox::kChapterNotStarted) + ": Dawn"},
        {"an update of an unknown chapter", false, sandbox::kUpdateCampaign, campaign,
         [](World&) { return Chapter("Night", "1"); }, std::string(sandbox::kChapterNotFound) + ": Night"},
        {"a mute by a player who is no moderator", false, sandbox::kMutePlayer, none,
         [](World& w) { return Mute(w.Id(w.ann), 2); }, std::string(sandbox::kMuteNotModerator), true},
        {"a mute of nobody", false, sandbox::kMutePlayer, none,
         [](World&) { return Mute("NOSUCHPLAYER", 2); }, std::string(sandbox::kMuteNoSuchPlayer)},
        {"a mute of oneself", false, sandbox::kMutePlayer, none,
         [](World& w) { return Mute(w.Id(w.ann), 2); }, std::string(sandbox::kMuteSelf)},
        {"a formation of a hero not owned", false, sandbox::kSaveFormation, none,
         [](World&) { return Json(R"({"Items":["Thief","",""]})"); },
         std::string(sandbox::kInvalidFormation)},
        {"a formation of four", false, sandbox::kSaveFormation, none,
         [](World&) { return Json(R"({"Items":["","","",""]})"); }, std::string(sandbox::kInvalidFormation)},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // Each row gets its own world, so a campaign or mission from one row cannot change which
        // refusal the next one meets.
        World w;
        refusal.arrange(w);
        // Taken after arrange, because the setup itself writes data; only changes made by the
        // refused call may count.
        const std::string before = w.State();
        const auto [error, result] =
            w.Call(refusal.function, refusal.asGuest ? w.guest : w.ann, refusal.name, refusal.argument(w));
        EXPECT_EQ(error, "");
        // Only the start is compared, so a message may go on after the expected words.
        EXPECT_THAT(RefusalOf(result), testing::StartsWith(refusal.message));
        EXPECT_EQ(w.State(), before);
    }
}

// A reset that is not due yet answers the timer as it stands: the client reads it as nothing to do.
TEST(RefusalsAsResultsTest, ATimerNotDueAnswersItsOwnRecordAndChangesNothing) {
    World w;
    const Json daily = Json(engine::WriteRecord(protocol::TimerBody{"DailyReset", 1, 0, 0, 0}));
    // The first calls may write timer records, so the state to compare against is taken after both
    // of them.
    const auto first = w.Call(false, w.ann, sandbox::kReward24UpdateTimer, daily);
    const auto weekly = w.Call(false, w.ann, sandbox::kWeeklyReset, std::nullopt);
    ASSERT_TRUE(first.second && weekly.second);
    const std::string before = w.State();

    // The test does not move the clock, so the same request comes long before the next reset.
    const auto again = w.Call(false, w.ann, sandbox::kReward24UpdateTimer, daily);
    EXPECT_EQ(again.first, "");
    ASSERT_TRUE(again.second);
    auto record = engine::ReadRecord<protocol::TimerResultBody>(*again.second);
    ASSERT_TRUE(record) << record.error();
    EXPECT_FALSE(record->reward);
    // The whole record is compared, so a call that pushed the next reset further away would fail
    // here. With the check above, this also means that the first call paid no reward.
    EXPECT_EQ(*again.second, *first.second); // the same next and last reset

    const auto weeklyAgain = w.Call(false, w.ann, sandbox::kWeeklyReset, std::nullopt);
    EXPECT_EQ(weeklyAgain.first, "");
    ASSERT_TRUE(weeklyAgain.second);
    auto reset = engine::ReadRecord<protocol::TimerBodyResult>(*weeklyAgain.second);
    ASSERT_TRUE(reset) << reset.error();
    EXPECT_FALSE(reset->reset);
    // Only nextReset is compared with the first answer; the reset flag of that first call is not
    // part of this rule.
    EXPECT_EQ(reset->nextReset, engine::ReadRecord<protocol::TimerBodyResult>(*weekly.second)->nextReset);
    EXPECT_EQ(w.State(), before);
}

TEST(RefusalsAsResultsTest, AMalformedArgumentStaysAScriptErrorAndChangesNothing) {
    // Each argument breaks its own script's form: cut-off JSON, an unknown mission type, progress
    // on a start, no argument, zero hours, a bare array, negative days, and an argument where none
    // is taken. The mute row also names an unknown player, and InvalidArgument shows that the
    // hours are judged before the target is looked up.
    const std::vector<std::tuple<bool, std::string_view, std::optional<Json>>> calls{
        {true, sandbox::kClaimMissionReward, Json("{")},
        {true, sandbox::kClaimMissionReward, Text({{"name", "Spend"}, {"missionType", "Monthly"}})},
        {false, sandbox::kStartChapter, Chapter("Dawn", "1")},
        {false, sandbox::kUpdateCampaign, std::nullopt},
        {false, sandbox::kMutePlayer, Json(engine::WriteRecord(protocol::BanBody{"NOSUCHPLAYER", 0, ""}))},
        {false, sandbox::kSaveFormation, Json(R"(["Thief"])")},
        {false, sandbox::kReward24UpdateTimer, Json(R"({"timerName":"DailyReset","extraDays":-1})")},
        {false, sandbox::kWeeklyReset, Json("now")},
    };
    // One world serves all rows because none of them may change it. The campaign is created first,
    // so that the chapter rows fail on their argument and not for want of a campaign.
    World w;
    w.Script(sandbox::kCreateCampaign);
    const std::string before = w.State();
    for (const auto& [function, name, argument] : calls) {
        SCOPED_TRACE(std::string(name) + " " + (argument ? engine::DumpJson(*argument) : "nothing"));
        const auto [error, result] = w.Call(function, w.ann, name, argument);
        EXPECT_EQ(error, "InvalidArgument");
        EXPECT_FALSE(result);
    }
    // Compared once after all rows, so a failure here says that some call wrote data but not which
    // one.
    EXPECT_EQ(w.State(), before);
}

} // namespace
} // namespace sandbox_test
