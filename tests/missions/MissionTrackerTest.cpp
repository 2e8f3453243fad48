// The mission tracker end to end over the sandbox: reports counted locally and sent through the missions
// batch queue, held in battle scenes, the queue's failures, the lists' creation at login and the claim.
#include "missions/MissionTracker.h"
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/JsonHelper.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/MissionsDataHandler.h"
#include "missions/MissionsUpdateHandler.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/MissionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Json;
using game::MissionsDataHandler;
using game::MissionsRequest;
using game::MissionsUpdateHandler;
using game::MissionTracker;
using game::PlayfabManager;
using game::TaskType;
using testing::HasSubstr;
using testing_support::TestWorld;

// The name under which the journal shows each mission batch, and the one to give when a test wants
// such a call to fail.
constexpr const char* kHandler = "MissionsHandlerDev";
constexpr const char* kTown = "Town"; // a scene that is no gameplay scene

// Makes the expected text with a JSON helper, so tests can state batches as values. One test also
// spells the text out, which pins down the format itself.
std::string Batch(const std::vector<MissionsRequest>& requests) {
    return engine::JsonHelper::ToJson(requests);
}

// Signs in a guest against the sandbox and records backend traffic in order. The tests compare
// three views: the journal for what was sent and when, the sandbox store for what the backend
// counted, and the client's missions for what the player sees.
struct MissionTrackerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::string playFabId;
    std::vector<Json> journal; // backend calls and replies

    void SetUp() override {
        engine.scenes().Register(kTown, [](engine::Scene&) {});
        world.Open("Login");
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        // Calls, replies and errors go into one list, so comparing positions tells whether a call
        // came before or after a reply.
        engine.journal().SetSink([this](const std::string& line) {
            Json entry = Json::parse(line);
            if (entry["kind"] == "backend.call" || entry["kind"] == "backend.reply" ||
                entry["kind"] == "backend.error")
                journal.push_back(std::move(entry));
        });
    }

    // Waits until the list has arrived, so it suits a backend that really creates missions. A
    // failed ASSERT leaves this helper but not the calling test, which would run on.
    void Create(const std::string& type) {
        playfab->CreateMissions(type);
        ASSERT_TRUE(engine.RunUntil([&] { return !MissionsDataHandler::GetMissions(type).empty(); }, 1.0));
    }
    static void Report(const std::string& key, const std::string& value) {
        MissionTracker(TaskType::Profile).UpdateMission(key, value);
    }
    // Runs until nothing has been pending for a few frames: replies start further calls.
    void Settle() {
        // Counts idle frames in a row. A single idle frame could fall between a reply and the call
        // it starts, so any activity sets the count back to 0 and three are needed.
        int idleFrames = 0;
        ASSERT_TRUE(engine.RunUntil(
            [&] {
                // All three must hold: no backend call open, no batch on its way, and no batch
                // still waiting behind it.
                const bool idle = world.backend().Pending() == 0 && !playfab->MissionBatchInFlight() &&
                                  playfab->MissionBatchesWaiting() == 0;
                idleFrames = idle ? idleFrames + 1 : 0;
                return idleFrames >= 3;
            },
            5.0));
    }

    // Where in the journal a call (or its reply) of name was, in order.
    std::vector<std::size_t> Lines(const std::string& kind, const std::string& name) const {
        // The positions come out in ascending order, so the first call and the first reply of a
        // name can be compared by index.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i]["kind"] == kind && journal[i]["name"] == name)
                at.push_back(i);
        return at;
    }
    // The batches sent, as their argument texts.
    std::vector<std::string> Batches() const {
        // The argument of a batch call is itself a JSON text, so it is taken out as a string and
        // compared as such.
        std::vector<std::string> texts;
        for (std::size_t i : Lines("backend.call", kHandler))
            texts.push_back(journal[i]["argument"].get<std::string>());
        return texts;
    }
    // Reads of the four mission lists, by journal position.
    std::vector<std::size_t> Rereads() const {
        // The exact set and order of keys tells a reread of the mission lists from other reads of
        // the same kind.
        const Json keys = Json::array({"Daily", "Weekly", "Achievement", "BattlePassMissions"});
        std::vector<std::size_t> at;
        for (std::size_t i : Lines("backend.call", "GetUserReadOnlyData"))
            if (journal[i]["argument"]["Keys"] == keys)
                at.push_back(i);
        return at;
    }
    // The stored progress of a mission in the sandbox.
    int StoredProgress(const std::string& type, const std::string& name) {
        // Reads the backend's own store and not the client's copy. A missing list or mission gives
        // -1, which differs from a stored progress of 0.
        const auto stored = world.sandbox().store().GetValue(playFabId, sandbox::DataKind::ReadOnly, type);
        if (!stored)
            return -1;
        const Json document = Json::parse(stored->Value);
        for (const Json& mission : document["Missions"])
            if (mission["name"] == name)
                return mission["progress"].get<int>();
        return -1;
    }
    std::int32_t Balance(const std::string& code) {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        return inventory.Balances()[code];
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // The achievements with "Code Breaker" reported finished, ready to claim.
    std::shared_ptr<game::Mission> FinishedCodeBreaker() {
        // Settling after the report matters: the claim is judged by the backend, which must have
        // counted it first. The mission returned is updated in place by later rereads.
        Create("Achievement");
        auto mission = MissionsDataHandler::GetMission("Achievement", "Code Breaker");
        Report("Redeem", "1");
        Settle();
        return mission;
    }
};

TEST_F(MissionTrackerTest, OutsideBattleAReportIsABatchOfOneThenTheListsAreReadAgain) {
    Create("Achievement");
    const auto redeem = MissionsDataHandler::GetMission("Achievement", "Code Breaker");
    ASSERT_NE(redeem, nullptr);
    // Drops the traffic of creating the lists, so the counts below start from zero.
    journal.clear();

    Report("Redeem", "1");
    EXPECT_EQ(redeem->progress, 1); // counted at once
    Settle();
    // The reported text "1" travels as the number 1, and 4 is the number of the Profile task type.
    ASSERT_EQ(Batches(), (std::vector<std::string>{Batch({{"Redeem", 1, 4}})}));
    EXPECT_EQ(Batches()[0], R"({"Items":[{"missionKey":"Redeem","missionValue":1,"taskType":4}]})");
    const auto rereads = Rereads();
    ASSERT_EQ(rereads.size(), 1u);
    // The reread must come after the reply, or it could fetch the lists before the batch was
    // counted.
    EXPECT_GT(rereads[0], Lines("backend.reply", kHandler).at(0));
    // The backend counted it once, the local count was replaced by the backend's: 1, not 2.
    EXPECT_EQ(StoredProgress("Achievement", "Code Breaker"), 1);
    EXPECT_EQ(redeem->progress, 1);

    Report("NobodyCountsThis", "1"); // no open mission carries it: local only
    Settle();
    // Still the one batch from before: the filter let no second one out.
    EXPECT_EQ(Batches().size(), 1u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(MissionTrackerTest, QueuedBatchesGoOneAtATimeEachFollowedByAReread) {
    // Slow replies keep the first batch on its way while the test looks at the queue.
    world.backend().SetLatency(0.3);
    // Goes to the manager directly, past the tracker and its filter, so no mission lists are
    // needed here.
    playfab->UpdateMission({{"SpendGD", 100, 4}});
    playfab->UpdateMission({{"Chat", 1, 4}, {"Redeem", 1, 4}});
    // Three frames are far shorter than the 0.3 s a reply takes, so the first batch cannot have
    // been answered yet.
    engine.RunFrames(3);
    EXPECT_EQ(Batches().size(), 1u); // the second waits for the first's reply
    EXPECT_TRUE(playfab->MissionBatchInFlight());
    EXPECT_EQ(playfab->MissionBatchesWaiting(), 1u);
    Settle();
    ASSERT_EQ(Batches(), (std::vector<std::string>{Batch({{"SpendGD", 100, 4}}),
                                                   Batch({{"Chat", 1, 4}, {"Redeem", 1, 4}})}));
    const auto calls = Lines("backend.call", kHandler);
    const auto replies = Lines("backend.reply", kHandler);
    ASSERT_EQ(replies.size(), 2u);
    // The second batch left after the first reply, which is what keeps one batch on its way at a
    // time.
    EXPECT_GT(calls[1], replies[0]);
    EXPECT_EQ(Rereads().size(), 2u);
    EXPECT_FALSE(playfab->MissionBatchInFlight());
}

TEST_F(MissionTrackerTest, ReportsInABattleSceneAreHeldAndGoAsOneBatchAtTheNextSceneChange) {
    Create("Achievement");
    // Entering a battle scene switches holding on; from here reports are counted locally and kept
    // back.
    world.Open("Stage");
    EXPECT_TRUE(MissionsUpdateHandler::bundleEnabled());
    journal.clear();
    Report("SpendGD", "100");
    Report("Redeem", "1");
    Report("SpendGD", "50");
    engine.RunFrames(5);
    EXPECT_TRUE(Batches().empty());
    EXPECT_EQ(MissionsDataHandler::GetMission("Achievement", "Big Spender")->progress, 150); // local at once

    world.Open(kTown);
    Settle();
    EXPECT_FALSE(MissionsUpdateHandler::bundleEnabled());
    // The held reports keep their order and are not merged: the two for "SpendGD" stay separate
    // with 100 and 50, and the backend adds them up to 150.
    ASSERT_EQ(Batches(),
              (std::vector<std::string>{Batch({{"SpendGD", 100, 4}, {"Redeem", 1, 4}, {"SpendGD", 50, 4}})}));
    EXPECT_EQ(Rereads().size(), 1u);
    EXPECT_EQ(StoredProgress("Achievement", "Big Spender"), 150);
    EXPECT_EQ(MissionsDataHandler::GetMission("Achievement", "Big Spender")->progress, 150);

    // Leaving a battle scene with nothing held still sends an empty batch, also into another battle.
    world.Open("Arena");
    // Leaving Arena sends the second batch of this test, and entering Dungeon switches holding on
    // again, which the last check confirms.
    world.Open("Dungeon");
    Settle();
    ASSERT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Batches()[1], R"({"Items":[]})");
    EXPECT_EQ(Rereads().size(), 2u);
    EXPECT_TRUE(MissionsUpdateHandler::bundleEnabled());
}

TEST_F(MissionTrackerTest, ABatchThatFailsInTransportIsDroppedAndTheNextGoesNormally) {
    Create("Achievement");
    journal.clear();
    // Applies to the next call of that name, so the later batch goes through.
    world.backend().FailNext(kHandler);
    Report("Redeem", "1");
    Settle();
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    EXPECT_TRUE(world.log().Contains("dropped"));
    EXPECT_TRUE(Rereads().empty());
    // The backend never counted the report, while the local count below already stands at 1.
    EXPECT_EQ(StoredProgress("Achievement", "Code Breaker"), 0);
    EXPECT_EQ(MissionsDataHandler::GetMission("Achievement", "Code Breaker")->progress, 1); // until a reread

    Report("SpendGD", "200");
    Settle();
    ASSERT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Batches()[1], Batch({{"SpendGD", 200, 4}})); // the failed report is gone
    EXPECT_EQ(StoredProgress("Achievement", "Big Spender"), 200);
    EXPECT_EQ(StoredProgress("Achievement", "Code Breaker"), 0);
    // The reread after the second batch brought the backend's 0 and replaced the local 1, so the
    // two agree again.
    EXPECT_EQ(MissionsDataHandler::GetMission("Achievement", "Code Breaker")->progress, 0);
}

TEST_F(MissionTrackerTest, AReplyWithoutAResultReleasesTheQueueWithoutSendingAgain) {
    Create("Achievement");
    journal.clear();
    // The call is answered, but the answer carries no result. Unlike a failure in transport, this
    // could leave the queue waiting if it released on a result alone.
    world.backend().NoResultNext(kHandler);
    Report("Redeem", "1");
    Settle();
    EXPECT_FALSE(playfab->MissionBatchInFlight());
    EXPECT_TRUE(world.log().Contains("without a result"));
    EXPECT_EQ(Batches().size(), 1u);
    // Without a result there is no reread; the next batch that succeeds brings it.
    EXPECT_TRUE(Rereads().empty());

    Report("SpendGD", "10");
    Settle();
    EXPECT_EQ(Batches().size(), 2u);
    EXPECT_EQ(Rereads().size(), 1u);
}

// The timers belong to the daily and weekly lists, so creating the achievements must leave both
// stopped.
TEST_F(MissionTrackerTest, CreatingTheListsStartsTheDailyAndWeeklyTimersOnly) {
    auto* clock = game::GameManager::Instance();
    ASSERT_NE(clock, nullptr);
    Create("Achievement");
    Settle();
    EXPECT_FALSE(clock->DailyPollRunning());
    EXPECT_FALSE(clock->WeeklyPollRunning());

    // A backend that creates nothing: the key stays absent, the daily timer starts all the same.
    world.sandbox().RegisterCloudScript(
        "CreateMissions", [](sandbox::FunctionContext&) { return sandbox::FunctionOutcome::NoResult(); });
    // Called directly, because the Create helper waits for a list that is not empty and this one
    // stays empty.
    playfab->CreateMissions("Daily");
    ASSERT_TRUE(engine.RunUntil([&] { return clock->DailyPollRunning(); }, 2.0));
    EXPECT_TRUE(MissionsDataHandler::GetDailyMissions().empty());
    EXPECT_FALSE(clock->WeeklyPollRunning());
}

TEST_F(MissionTrackerTest, AClaimPaysOnceThroughTheSandboxAndTheListsFollow) {
    const auto redeem = FinishedCodeBreaker();
    // Read before the claim, so the checks go by the amount paid and not by what a guest starts
    // with.
    const std::int32_t gems = Balance("GM");
    std::vector<std::string> claimed;
    std::vector<std::string> updated;
    // Added after the mission was finished, so the report's own change event is not in the list.
    MissionsDataHandler::OnMissionUpdated().Add([&](const std::string& name) { updated.push_back(name); });
    journal.clear();

    redeem->ClaimRewards([&](const std::string& name) { claimed.push_back(name); });
    Settle();
    EXPECT_EQ(claimed, std::vector<std::string>{"Code Breaker"});
    EXPECT_EQ(updated, std::vector<std::string>{"Code Breaker"}); // after the reread
    EXPECT_TRUE(redeem->completed);
    EXPECT_EQ(Balance("GM"), gems + 10);
    const auto call = Lines("backend.call", "ClaimMissionReward");
    ASSERT_EQ(call.size(), 1u);
    // The claim sends progress 0 although the mission stands at 1, and gives the list type as a
    // name.
    EXPECT_EQ(journal[call[0]]["argument"],
              R"({"name":"Code Breaker","progress":0,"missionType":"Achievement"})");
    EXPECT_FALSE(MissionsUpdateHandler::CheckTriggerFilter("Redeem", "1")); // claimed: out of the filter

    // A second claim and an unfinished one are refused by the backend: nothing paid, the refusal's
    // message shown and the claim's failure told, the unfinished mission still open.
    int failed = 0;
    // The mission is already claimed, yet the request still goes to the backend, whose message
    // reaches the popup.
    redeem->ClaimRewards([&](const std::string& name) { claimed.push_back(name); }, [&] { ++failed; });
    Settle();
    EXPECT_EQ(PopupText(), sandbox::kMissionAlreadyClaimed);
    const auto spender = MissionsDataHandler::GetMission("Achievement", "Big Spender");
    // This one has no progress at all, so the refusal has another reason and another message.
    spender->ClaimRewards([&](const std::string& name) { claimed.push_back(name); }, [&] { ++failed; });
    Settle();
    EXPECT_EQ(PopupText(), sandbox::kMissionNotFinished);
    EXPECT_EQ(claimed.size(), 1u);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Rewards claim FAIL").size(), 2u);
    // Still one payment of 10 after three claims.
    EXPECT_EQ(Balance("GM"), gems + 10);
    EXPECT_FALSE(spender->completed);
}

TEST_F(MissionTrackerTest, AClaimAnsweredWithoutAResultFailsWithoutAPopupAndStaysClaimable) {
    const auto redeem = FinishedCodeBreaker();
    const std::int32_t gems = Balance("GM");
    // The backend answers without a result and, as the balance below shows, pays nothing.
    world.backend().NoResultNext("ClaimMissionReward");
    bool failed = false;
    bool claimed = false;
    redeem->ClaimRewards([&](const std::string&) { claimed = true; }, [&] { failed = true; });
    Settle();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(claimed);
    EXPECT_FALSE(redeem->completed);
    // No popup here, in contrast to a failure in transport, which shows the time-out message; the
    // failure callback and the log tell of it.
    EXPECT_EQ(PopupText(), "");
    EXPECT_TRUE(world.log().Contains("Rewards claim FAIL"));
    EXPECT_TRUE(world.log().Contains("ClaimMissionReward answered without a result"));
    EXPECT_EQ(Balance("GM"), gems);
    // Claimable still: the next claim pays.
    redeem->ClaimRewards([&](const std::string&) { claimed = true; });
    Settle();
    EXPECT_TRUE(claimed);
    EXPECT_EQ(Balance("GM"), gems + 10);
}

TEST_F(MissionTrackerTest, AClaimThatFailsInTransportLeavesTheMissionClaimable) {
    const auto redeem = FinishedCodeBreaker();
    world.backend().FailNext("ClaimMissionReward");
    bool failed = false;
    // No success callback is given, since this claim is meant to end in the failure one.
    redeem->ClaimRewards({}, [&] { failed = true; });
    Settle();
    EXPECT_TRUE(failed);
    // The flag stays unset after a failure, so the mission is not taken for claimed.
    EXPECT_FALSE(redeem->completed);
    EXPECT_TRUE(world.log().Contains("Rewards claim FAIL"));
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
}

} // namespace
