// The quests screen's town quests over the sandbox's "veteran": the cards of the day's list, the running
// quest's countdown on the server clock, the advert, the claim that reads the list again and readies a
// daily mission, the refusals that leave the cards as they were, and the pace of the claimable checks.
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "core/RewardedAdsHandler.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/DailyMissionMaster.h"
#include "missions/QuestManager.h"
#include "protocol/TownQuestResult.h"
#include "sandbox/ads/RecordingAdverts.h"
#include "sandbox/backend/DailyMissionFunctions.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TownQuestFunctions.h"
#include "support/BackendCalls.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"
#include "world/CampaignManager.h"
#include "world/TutorialsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace missions_test {
namespace {

using engine::Json;
using game::QuestManager;

struct TownQuestsTest : ::testing::Test {
    // Declared first because the engine reference below is bound from it.
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;
    std::vector<std::string> calls;

    TownQuestsTest() {
        // Recording starts before the login, so calls made while signing in are in the list as
        // well. A test that needs only later calls takes a count first and subtracts it.
        testing_support::RecordBackendCallNames(engine, calls);
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
        game::TutorialsManager::Progress().isCompleted = true;
    }
    // Loads the town, then the quests screen over it, and gives each a second of engine time for
    // its loading and backend answers. The reference returned is good only while the screen's
    // scene is loaded.
    QuestManager& Open() {
        world.Open("Town");
        engine.RunFor(1.0);
        world.screens().Open(QuestManager::kSceneName, true);
        engine.RunFor(1.0);
        return *engine.scenes().FindObject(QuestManager::kSceneName)->GetComponent<QuestManager>();
    }
    std::size_t Count(const std::string& name) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }
    // An empty string stands for no pop-up at all as well as for one that is hidden, so comparing
    // with "" means that nothing is shown.
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
    // Puts a message away between steps; left open, it would be read again by the next Popup
    // check.
    void HidePopup() { game::PopupHandler::Instance()->view.popup->SetActive(false); }
    // A handle whose object is gone counts as not shown, so the check needs no separate test for
    // null.
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object.Get()->activeSelf();
    }
};

TEST_F(TownQuestsTest, AStartedQuestCountsDownIsShortenedByTheAdvertAndItsClaimReadiesADailyMission) {
    QuestManager& quests = Open();
    ASSERT_EQ(quests.townQuests.size(), 3u);
    EXPECT_EQ(quests.townQuests[0].durationText->text, "Duration\n0H :30M");
    EXPECT_TRUE(quests.townQuests[1].startButton->interactable);
    int started = 0;
    game::CampaignManager::taskEndedEvent().Add([&](const game::CampaignManager::TaskTable& task) {
        // The count comes before the lookup because at throws when the key is missing, and the
        // event also carries tasks of other kinds.
        started += task.count("Quests") && task.at("Quests") == "Start" ? 1 : 0;
    });

    ASSERT_TRUE(quests.townQuests[0].startButton->Click());
    engine.RunFor(3.0);
    EXPECT_EQ(started, 1);
    for (const game::TownQuestCard& card : quests.townQuests)
        EXPECT_FALSE(card.startButton->interactable);
    EXPECT_TRUE(Shown(quests.townQuests[0].timer));
    // A 30 minute quest a few seconds old reads 0:29 and some seconds. Only the start is compared,
    // since the seconds depend on how many frames have run.
    EXPECT_EQ(quests.townQuests[0].timerText->text.rfind("0:29:", 0), 0u)
        << quests.townQuests[0].timerText->text;
    EXPECT_TRUE(quests.skipButton->gameObject().activeSelf());

    // A second start while one runs is refused: the message shows and the cards stay.
    quests.StartTownQuest(1);
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kQuestRunning);
    EXPECT_TRUE(Shown(quests.townQuests[0].timer));
    HidePopup();

    // The advert halves the wait; the button goes.
    game::RewardedAdsHandler::InitServices();
    // The advert has to finish loading before it can be watched; the extra tenth of a second
    // carries the engine past that moment.
    engine.RunFor(sandbox::RecordingAdverts::kLoadSeconds + 0.1);
    quests.WatchAndSkipTime();
    engine.RunFor(sandbox::RecordingAdverts::kWatchSeconds + 1.0);
    EXPECT_EQ(Count("HandlerTownQuestAD"), 1u);
    EXPECT_TRUE(quests.townQuestResult.watchAd);
    EXPECT_FALSE(quests.skipButton->gameObject().activeSelf());

    // Due: the claim button and the dots, then the claim reads the list again.
    const auto later = std::chrono::minutes{16};
    // Halving the 30 minutes leaves 15 from the start, so 16 more are surely past the end. The
    // engine's clock and the server time move together; with the server time alone, the screen
    // would call the quest due before the backend did.
    engine.clock().system().SetUtcNow(engine.clock().system().UtcNow() + later);
    game::GameManager::Instance()->serverTime += later;
    engine.RunFor(3.0);
    ASSERT_TRUE(Shown(engine::Handle<engine::Object>(&quests.townQuests[0].claimButton->gameObject())));
    EXPECT_TRUE(Shown(quests.townNotification));
    // Read before the claim, so that the check below is on the 200 gained and does not depend on
    // the veteran's balance.
    const std::int32_t gold = game::Profile::GetGold();
    quests.townQuests[0].claimButton->Click();
    engine.RunFor(2.0);
    EXPECT_FALSE(Shown(quests.townQuests[0].card));
    EXPECT_FALSE(Shown(quests.townNotification));
    EXPECT_EQ(game::Profile::GetGold(), gold + 200);
    EXPECT_EQ(game::DailyMissionMaster::instance()->Slot(0), "ReadyToClaim");
    // No quest runs now: the others can be started again.
    EXPECT_TRUE(quests.townQuests[1].startButton->interactable);
}

TEST_F(TownQuestsTest, AQuestDueBeforeTheBackendAgreesIsAskedAboutAtMostOnceASecond) {
    protocol::TownQuestResult state;
    state.activeQuest = 1;
    // Long before the sandbox's present, so the quest is due as soon as the screen reads it.
    state.endTimeReward = "1/1/2020 12:00:00 AM";
    const std::string text = engine::WriteRecord(state);
    // Replaces the sandbox's script with a fixed answer that repeats the running quest, so the
    // asking never gets a reply that would end it. The record is sent as a JSON string, and the
    // lambda holds its own copy because it is run later.
    world.sandbox().RegisterCloudScript(
        std::string(sandbox::kTownQuestIsClaimable),
        [text](sandbox::FunctionContext&) { return sandbox::FunctionOutcome::Value(Json(text)); });
    Open();
    // Leaves out the checks made while the screen was opening.
    const std::size_t before = Count("TownQuestIsClaimable");
    engine.RunFor(5.0);
    const std::size_t asked = Count("TownQuestIsClaimable") - before;
    // One question a second over five seconds gives about five. The margin of one each way allows
    // for where in its second the timer stood at the start.
    EXPECT_GE(asked, 4u);
    EXPECT_LE(asked, 6u);
}

TEST_F(TownQuestsTest, AnAdvertThatFailsToShowSaysSoAndNoneAvailableDoesNothing) {
    QuestManager& quests = Open();
    game::RewardedAdsHandler::InitServices();
    // The failure must come from showing the advert, so one has to be loaded first; with none
    // available the button would do nothing.
    ASSERT_TRUE(engine.RunUntil([&] { return world.adverts().IsRewardedVideoAvailable(); }, 5.0));
    world.adverts().FailNextShow();
    quests.WatchAndSkipTime();
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), "Failed to load the ads, please try again");
    HidePopup();
    // The failed video is gone and the next is not loaded yet: the button does nothing.
    ASSERT_FALSE(world.adverts().IsRewardedVideoAvailable());
    quests.WatchAndSkipTime();
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), "");
    // Neither press counted as a watched advert, so the backend was not told of one.
    EXPECT_EQ(Count("HandlerTownQuestAD"), 0u);
}

TEST_F(TownQuestsTest, AListWithEveryQuestDoneShowsNoCardAndTheCheckStillRuns) {
    // Written before the screen opens, since opening is what reads the list.
    world.sandbox().store().SetData(
        player, sandbox::DataKind::ReadOnly, "TownQuests",
        R"([{"name":"TownQuest_Patrol","duration":30,"completed":true,"reward":{"GD":"200"}}])", "Private",
        {});
    QuestManager& quests = Open();
    ASSERT_EQ(quests.townQuests.size(), 1u);
    // The finished quest keeps its entry in townQuests and only its card is hidden, so the list's
    // size does not tell how many cards are visible.
    EXPECT_FALSE(Shown(quests.townQuests[0].card));
    EXPECT_GE(Count("TownQuestIsClaimable"), 1u);
    // 150 minutes are two whole hours and 30 minutes over.
    EXPECT_EQ(QuestManager::DurationText(150), "Duration\n2H :30M");
}

} // namespace
} // namespace missions_test
