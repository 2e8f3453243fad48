// The campaign as a player meets it, over the repository's campaign: the town's menu with its rows, a
// chapter played to its end against the sandbox (one count per task, the reward paid once), the chapter
// details, and a started chapter resumed by a new manager at its recorded task.
#include "CampaignWorld.h"

#include "backend/Profile.h"
#include "backend/UpdatesQueue.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "missions/RewardItemHandler.h"
#include "protocol/CurrencyKeys.h"
#include "sandbox/backend/SandboxStore.h"
#include "world/CampaignMenuHandler.h"
#include "world/ChapterDetailsHandler.h"
#include "world/ChapterUIHandler.h"
#include "world/PointingArrowController.h"
#include "world/TaskUIHandler.h"

#include <gmock/gmock.h>

namespace {

using game::CampaignManager;
using game::ChapterUIHandler;
using world_test::CampaignWorld;
using State = CampaignManager::State;

// Every test starts in the town with the inventory read and the three chapters loaded. Steps go
// through the menu's buttons, taps and raised task events, and the results are read from three
// places: the rows, the client's own chapters and the calls the world recorded. Requests go
// through a queue, so a test settles before it checks what the server did.
struct CampaignFlowTest : ::testing::Test {
    CampaignWorld world;
    // Refers into the world above and must stay declared after it, since members are built in that
    // order.
    engine::Engine& engine = world.engine;

    void SetUp() override {
        world.RefreshInventory();
        world.CreateCampaign();
        // A failed assertion here keeps the test body from running, so no test works on a campaign
        // that did not load.
        ASSERT_EQ(game::GameManager::Instance()->GetCampaignChapters().size(), 3u);
        engine.scenes().LoadScene("Town");
        engine.RunFrames(2);
    }
    // Looked up from the scene on each call rather than kept. A missing scene, canvas or menu ends
    // in the same exception instead of a null pointer.
    game::CampaignMenuHandler& Menu() {
        engine::Scene* town = engine.scenes().GetSceneByName("Town");
        engine::Object* root = town ? town->FindRoot("TownCanvas") : nullptr;
        engine::Object* menu = root ? root->Find("CampaignMenuHandler") : nullptr;
        if (!menu)
            throw std::runtime_error("no campaign menu");
        return *menu->GetComponent<game::CampaignMenuHandler>();
    }
    // Asks the menu each time, so a check after a rebuild reads the row that the menu holds at
    // that moment.
    ChapterUIHandler& Row(const std::string& name) {
        ChapterUIHandler* row = Menu().Row(name);
        if (!row)
            throw std::runtime_error("no row " + name);
        return *row;
    }
    std::int32_t Gold() { return game::Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys::GD); }
    // Idle means that no update is under way and none is waiting. A missing queue counts as busy,
    // so a wait on it runs into its time limit.
    bool QueueIdle() {
        const auto* queue = game::PlayfabManager::Instance()->CampaignUpdateQueue();
        return queue && !queue->Updating() && queue->Waiting() == 0;
    }
    void Settle() {
        // The queue gets up to 5 seconds to empty. The further second always runs, for the answers
        // and the read-back that follow the last request and redraw the rows.
        engine.RunUntil([&] { return QueueIdle(); }, 5.0), engine.RunFor(1.0);
    }
    std::string Chapter1Progress() { return Row("Chapter1").chapterProgress->text; }
};

TEST_F(CampaignFlowTest, TheMenuOffersOnlyTheFirstChapterAndStartingItTurnsItsButtonOff) {
    Menu().OpenCampaignMenu();
    engine.RunFrames(2);
    EXPECT_TRUE(Menu().chaptersMenu->activeSelf());
    // Ended tasks out of all tasks.
    EXPECT_EQ(Chapter1Progress(), "0 / 3");
    EXPECT_TRUE(Row("Chapter1").startButton->interactable);
    // The later chapters are closed because the one before them is not completed.
    EXPECT_FALSE(Row("Chapter2").startButton->interactable);
    EXPECT_FALSE(Row("Chapter3").startButton->interactable);
    EXPECT_FALSE(Row("Chapter1").checkmark->activeSelf());

    // Rebuilt several times, a row still opens its details once and starts its chapter once.
    for (int i = 0; i < 3; ++i)
        Menu().SetupChaptersMenu();
    engine.RunFrames(2);
    // Rebuilding replaces the listeners; adding them instead would make 4 after three more rounds.
    EXPECT_EQ(Row("Chapter1").chapterButton->onClick.listenerCount(), 1u);
    EXPECT_EQ(Row("Chapter1").startButton->onClick.listenerCount(), 3u); // hide, start, turn off
    ASSERT_TRUE(Row("Chapter1").chapterButton->Click());
    game::ChapterDetailsHandler& details = *Menu().detailsPanel.Get();
    EXPECT_TRUE(details.gameObject().activeSelf());
    EXPECT_EQ(details.taskRows().size(), 3u);
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(details.rewardRows().size(), 2u);
    EXPECT_EQ(details.rewardRows()[0]->rewardValueText->text, "500");

    ASSERT_TRUE(Row("Chapter1").startButton->Click());
    // No frame has run since the click: closing the menu, turning the button off and showing the
    // first line all happen inside it.
    EXPECT_FALSE(Menu().chaptersMenu->activeSelf());
    EXPECT_FALSE(Row("Chapter1").startButton->interactable);
    EXPECT_EQ(CampaignWorld::Manager().state(), State::Lines);
    EXPECT_EQ(CampaignWorld::Shown(), "Welcome to Orrindale, Aldric! The town needs a commander.");
    // The request is still in the queue at this point, so the count below needs the wait.
    Settle();
    EXPECT_EQ(world.Sent("StartChapter"), 1u);
    // The read-back rebuilt the row as started: its button stays off.
    EXPECT_TRUE(game::GameManager::Instance()->GetCampaignChapter("Chapter1")->started);
    EXPECT_FALSE(Row("Chapter1").startButton->interactable);
}

TEST_F(CampaignFlowTest, AChapterPlayedToItsEndIsCountedOncePerTaskAndPaidOnce) {
    // Payment is checked against this amount, so the guest's starting gold does not matter.
    const std::int32_t goldBefore = Gold();
    Menu().OpenCampaignMenu();
    engine.RunFrames(2);
    ASSERT_TRUE(Row("Chapter1").startButton->Click());
    CampaignWorld::Tap(); // at once: nothing listens yet
    // The counter already stands at 1 with the first line up, and the early tap must leave it
    // there.
    EXPECT_EQ(CampaignWorld::Manager().dialogCounter(), 1u);
    EXPECT_EQ(CampaignWorld::Shown(), "Welcome to Orrindale, Aldric! The town needs a commander.");
    // Taps count only from 2.5 seconds after a line appears; 3 seconds is past that.
    engine.RunFor(3);
    CampaignWorld::Tap();
    EXPECT_EQ(CampaignWorld::Shown(), "Your heroes wait in the barracks. Go and see them.");
    EXPECT_EQ(CampaignWorld::Manager().arrow->target(), "Barracks");
    engine.RunFor(3);
    CampaignWorld::Tap();
    // The last line is gone, but the task is not over: it now waits for its end event.
    EXPECT_EQ(CampaignWorld::Manager().state(), State::Waiting);
    EXPECT_EQ(CampaignWorld::Shown(), "");

    // The event ends the wait and brings up the closing line. The task is counted only when that
    // line is tapped away.
    CampaignManager::RaiseTaskEnded("Heroes", "Open");
    EXPECT_EQ(CampaignWorld::Shown(), "Well done, Aldric. Every battle starts with the right heroes.");
    engine.RunFor(3);
    CampaignWorld::Tap();
    Settle();
    EXPECT_EQ(world.Sent("UpdateCampaign"), 1u);
    // The calls are searched from the back, so this is the latest update.
    const auto update = std::find_if(world.calls.rbegin(), world.calls.rend(),
                                     [](const auto& call) { return call.first == "UpdateCampaign"; });
    // The argument is JSON text inside a JSON string, hence the backslashes before the quotes, and
    // the progress travels as text.
    EXPECT_THAT(update->second, ::testing::HasSubstr(R"(\"progress\":\"1\")"));
    EXPECT_EQ(game::GameManager::Instance()->GetCampaignChapter("Chapter1")->progress, 1);
    EXPECT_EQ(CampaignWorld::Shown(),
              "The smith can merge your gear into stronger pieces. Pay the forge a visit.");

    // The second task takes the same path: its line, the wait, the raised event and the closing
    // line.
    engine.RunFor(3);
    CampaignWorld::Tap();
    CampaignManager::RaiseTaskEnded("Forge", "Open");
    engine.RunFor(3);
    CampaignWorld::Tap();
    // The third task has no lines: it waits at once.
    EXPECT_EQ(CampaignWorld::Manager().state(), State::Waiting);
    CampaignManager::RaiseTaskEnded("Quests", "Daily");
    engine.RunFor(3);
    CampaignWorld::Tap();
    // The tap on the third task's closing line ends the chapter, with no further line to show.
    EXPECT_EQ(CampaignWorld::Manager().state(), State::Idle);
    Settle();
    // Three tasks, three updates; the end of the chapter sends none of its own.
    EXPECT_EQ(world.Sent("UpdateCampaign"), 3u);
    EXPECT_TRUE(world.RewardPanelOpen());
    EXPECT_TRUE(game::GameManager::Instance()->GetCampaignChapter("Chapter1")->completed);
    // The same 500 that the details panel lists as the first reward.
    EXPECT_EQ(Gold(), goldBefore + 500);
    EXPECT_EQ(Chapter1Progress(), "3 / 3");
    EXPECT_TRUE(Row("Chapter1").checkmark->activeSelf());
    // Completing the first chapter is what opens the second.
    EXPECT_TRUE(Row("Chapter2").startButton->interactable);

    // Raising the last entry again changes nothing, and the reward is not paid twice.
    CampaignManager::RaiseTaskEnded("Quests", "Daily");
    Settle();
    EXPECT_EQ(world.Sent("UpdateCampaign"), 3u);
    EXPECT_EQ(Gold(), goldBefore + 500);
    // Any fault logged during the whole run fails the test with its own message.
    for (const auto& fault : world.world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(CampaignFlowTest, ANewManagerResumesTheStartedChapterAtItsRecordedTask) {
    // Started on the manager directly, without the menu. The steps down to the wait play the first
    // task to its end.
    CampaignWorld::Manager().StartChapter(*game::GameManager::Instance()->GetCampaignChapter("Chapter1"));
    engine.RunFor(3);
    CampaignWorld::Tap();
    engine.RunFor(3);
    CampaignWorld::Tap();
    CampaignManager::RaiseTaskEnded("Heroes", "Open");
    engine.RunFor(3);
    CampaignWorld::Tap();
    Settle();
    // The rest only means something if the first task was recorded.
    ASSERT_EQ(game::GameManager::Instance()->GetCampaignChapter("Chapter1")->progress, 1);

    engine::Destroy(CampaignWorld::Manager().gameObject());
    // The object needs a frame to go. The old instance must be gone before the scene opens again,
    // because a second manager destroys itself while one exists.
    engine.RunFrames(1);
    ASSERT_EQ(CampaignManager::Instance(), nullptr);
    ASSERT_TRUE(world.world.screens().Open(CampaignManager::kSceneName, true));
    engine.RunFrames(3);
    ASSERT_NE(CampaignManager::Instance(), nullptr);
    EXPECT_EQ(CampaignWorld::Manager().currentChapter()->name, "Chapter1");
    // Progress 1 is also the index of the next task, so the second task's first line appears and
    // the first task is not repeated.
    EXPECT_EQ(CampaignWorld::Shown(),
              "The smith can merge your gear into stronger pieces. Pay the forge a visit.");
    Settle();
    // Resuming starts the chapter again on the server too: one request from the first manager, one
    // from the new one.
    EXPECT_EQ(world.Sent("StartChapter"), 2u);
}

TEST_F(CampaignFlowTest, AnUnreadableCampaignKeepsTheChaptersShown) {
    Menu().OpenCampaignMenu();
    engine.RunFrames(2);
    // The task list is a number here, which makes the whole document unreadable.
    world.world.sandbox().store().SetData(world.playFabId, sandbox::DataKind::ReadOnly, "Campaign",
                                          R"({"Chapters":[{"name":"Chapter1","tasks":5}]})", "Private", {});
    // The request is sent for what follows it, the reading back of the stored campaign.
    game::PlayfabManager::Instance()->StartChapter("Chapter1");
    Settle();
    // The chapters read before stay in place; a document that cannot be read does not empty the
    // list.
    EXPECT_EQ(game::GameManager::Instance()->GetCampaignChapters().size(), 3u);
    EXPECT_EQ(Chapter1Progress(), "0 / 3");
    EXPECT_TRUE(world.world.log().Contains("The campaign document is not readable"));
}

} // namespace
