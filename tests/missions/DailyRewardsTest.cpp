// The town's daily rewards over the sandbox's "veteran": the daily missions' cards and claims, the
// day-counter gift with its strip and prize panel, the daily archer and the dots of the rewards entry.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Journal.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/DailyArcher.h"
#include "missions/DailyMissionMaster.h"
#include "missions/DailyRewardsPanel.h"
#include "missions/NotificationPanel.h"
#include "missions/ProgressiveRewards.h"
#include "missions/QuestManager.h"
#include "missions/RewardUIEffectManager.h"
#include "missions/RewardsNotificator.h"
#include "sandbox/backend/CheckInFunctions.h"
#include "sandbox/backend/DailyMissionFunctions.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/BackendCalls.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"
#include "world/TutorialsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace missions_test {
namespace {

using game::DailyMissionMaster;
using sandbox::DataKind;

// Brings a level 12 player with finished tutorials to the door of the town. A test first prepares
// the stored state, such as mission slots or the "Tracker" preference, then enters the town, which
// asks the backend about the gift, and presses buttons found by their path under the town's
// canvas. Mission slots exist twice, in the client's master and in the backend's store, and the
// tests set them alike or apart to get a grant or a refusal. The recorded call names show how
// often the backend was asked.
struct DailyRewardsTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;
    std::vector<std::string> calls; // the backend calls by name, from the journal

    DailyRewardsTest() {
        // Recording starts before the login, so the counts cover the whole test and not just the
        // steps since the last check.
        testing_support::RecordBackendCallNames(engine, calls);
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
        // With tutorials still open the town holds the gift's prize panel back, and most tests
        // here need it or have to click past it.
        game::TutorialsManager::Progress().isCompleted = true;
        protocol::ProfileData profile = game::Profile::GetProfileData();
        // The level decides the gold of a mission: 12 levels at five gold are the 60 the first
        // test expects.
        profile.level = 12;
        game::Profile::Setup(profile, false);
    }
    // The day's mission reset has already run, so the slots stay as a test sets them.
    void ResetDone() {
        // The reset is remembered as the number of whole UTC days since 1970, written as text: any
        // time on 2 January 1970 gives "1". It has to run before the town is entered, on the same
        // day the test plays.
        const auto day = std::chrono::floor<std::chrono::days>(engine.clock().system().UtcNow());
        world.sandbox().store().SetData(player, DataKind::Internal, sandbox::kMissionsResetKey,
                                        std::to_string(day.time_since_epoch().count()), "Private", {});
    }
    // Writes each state to the client's copy and to the backend's "Mission" key of the same index,
    // so that both sides agree. Slots past the end of the list keep what they had.
    void SetSlots(const std::vector<std::string>& states) {
        for (std::size_t i = 0; i < states.size(); ++i) {
            master().dailyMissions[i] = states[i];
            world.sandbox().store().SetData(player, DataKind::User, "Mission" + std::to_string(i), states[i],
                                            "Private", {});
        }
    }
    // The second of running time lets the town's first question about the gift be answered, so a
    // test can look at the prize panel right after this. Calling it again loads the town anew.
    void EnterTown() {
        world.Open("Town");
        engine.RunFor(1.0);
    }
    void OpenPanel() {
        game::DailyRewardsPanel::Open();
        engine.RunFrames(2);
    }
    // Dereferences the instance unchecked, so it may be used only after the sign-in of the
    // constructor.
    DailyMissionMaster& master() { return *DailyMissionMaster::instance(); }
    // Searches the active scene and gives null for a missing canvas, so it needs EnterTown first.
    // Pointers from it belong to the town loaded at that time and must not be kept over another
    // EnterTown.
    engine::Object* Town(const std::string& path) {
        engine::Object* root = engine.scenes().activeScene().FindRoot("TownCanvas");
        return root ? root->Find(path) : nullptr;
    }
    engine::Button* ButtonAt(const std::string& path) {
        engine::Object* object = Town(path);
        return object ? object->GetComponent<engine::Button>() : nullptr;
    }
    // Null counts as not shown, so an expectation that something is hidden also holds for a path
    // that finds nothing.
    static bool Shown(const engine::Object* object) { return object && object->activeSelf(); }
    std::size_t Count(const std::string& name) {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
    void HidePopup() { game::PopupHandler::Instance()->view.popup->SetActive(false); }
    game::NotificationPanel* Notification() {
        return game::RewardUIEffectManager::Instance()->Notification();
    }
    std::string Translate(const char* term) { return engine.localization().Translate(term); }
};

TEST_F(DailyRewardsTest, AReadyCardClaimsOnceForFiveGoldALevelAndARefusalPutsTheSlotBack) {
    ResetDone();
    // The backend keeps its own level as a statistic; it is set to the profile's 12 so that both
    // sides stand for the same 60 gold.
    world.sandbox().store().SetStatistic(player, "level", 12);
    SetSlots({"InProgress", "InProgress", "ReadyToClaim", "InProgress", "InProgress", "InProgress"});
    EnterTown();
    OpenPanel();
    ASSERT_NE(master().missionPanel, nullptr);
    engine::Button* claim = ButtonAt("DailyRewardsPanel/DailyMissions/Cards/Mission2/ClaimButton");
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(Shown(&claim->gameObject()));
    // Two refreshes leave one claim action.
    master().missionPanel->CheckForMissions();
    master().missionPanel->CheckForMissions();
    // The ready mission lights the entry at once, before the first periodic check.
    EXPECT_TRUE(Shown(Town("DailyRewardsPanel/DailyMissions/MissionDot")));
    EXPECT_TRUE(Shown(Town("TownScrollView/Content/DailyRewards/RewardsLight")));
    const std::int32_t gold = game::Profile::GetGold();
    claim->Click();
    // Checked before the engine runs again: the slot changes with the click and does not wait for
    // the backend. That is why a refusal has to put it back.
    EXPECT_EQ(master().Slot(2), "Completed");
    engine.RunFor(1.0);
    // Proves that the repeated refresh did not stack handlers on the button; with two of them one
    // click would send two calls.
    EXPECT_EQ(Count("GrantMissionReward"), 1u);
    EXPECT_EQ(Notification()->notificationText->text, Translate("All_DailyMissions_Done"));
    EXPECT_TRUE(Shown(Notification()->goldReward.Get()));
    EXPECT_EQ(game::Profile::GetGold(), gold + 60);
    EXPECT_FALSE(Shown(Town("DailyRewardsPanel/DailyMissions/Cards/Mission2")));
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());

    // The client thinks slot 3 is ready; the backend does not: the refusal shows, the slot comes back.
    master().dailyMissions[3] = "ReadyToClaim";
    master().missionPanel->CheckForMissions();
    // The first claim left the notification open. It is closed here so that the check after the
    // refusal can tell whether the second claim opened it.
    Notification()->gameObject().SetActive(false);
    ButtonAt("DailyRewardsPanel/DailyMissions/Cards/Mission3/ClaimButton")->Click();
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), sandbox::kMissionNotReady);
    EXPECT_EQ(master().Slot(3), "ReadyToClaim");
    EXPECT_FALSE(Shown(&Notification()->gameObject()));
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(DailyRewardsTest, TheFifthClaimMakesTheBonusReadyAndItsClaimShowsTheDaysEnd) {
    ResetDone();
    // Slots 0 to 4 are the day's missions and slot 5 is the bonus. Four are done and the fifth is
    // ready, so one more claim completes the set.
    SetSlots({"Completed", "Completed", "Completed", "Completed", "ReadyToClaim", "InProgress"});
    EnterTown();
    OpenPanel();
    ButtonAt("DailyRewardsPanel/DailyMissions/Cards/Mission4/ClaimButton")->Click();
    engine.RunFor(1.0);
    // Nobody asked for this call: it follows from the fifth grant, and the second of running time
    // has to cover both answers.
    EXPECT_EQ(Count("MarkMissionAsReady"), 1u);
    EXPECT_EQ(master().Slot(5), "ReadyToClaim");
    engine::Button* completeAll = ButtonAt("DailyRewardsPanel/DailyMissions/CompleteAllButton");
    ASSERT_NE(completeAll, nullptr);
    ASSERT_TRUE(Shown(&completeAll->gameObject()));
    completeAll->Click();
    engine.RunFor(1.0);
    EXPECT_EQ(Count("GrantFinalMissionReward"), 1u);
    EXPECT_EQ(Notification()->notificationText->text, Translate("Missions_Tomorrow"));
    EXPECT_EQ(master().Slot(5), "Completed");
    EXPECT_FALSE(Shown(&completeAll->gameObject()));
    EXPECT_EQ(Town("DailyRewardsPanel/DailyMissions/CompleteAllText")->GetComponent<engine::Text>()->text,
              Translate("Daily_Mission_Claimed"));
    // The state after the day's end: the bonus button has gone, and the text and the check marks
    // have taken its place.
    EXPECT_TRUE(Shown(Town("DailyRewardsPanel/DailyMissions/CheckMarks")));
}

TEST_F(DailyRewardsTest, TheDaysGiftIsReceivedOnceAndARefusedCheckInLeavesTheStripAsItWas) {
    // Set before the town is entered, because the gift strip takes its day counter from this
    // preference.
    engine.prefs().SetInt("Tracker", 0);
    EnterTown();
    game::ProgressiveRewards* gifts = game::ProgressiveRewards::instance();
    ASSERT_NE(gifts, nullptr);
    EXPECT_EQ(Count("IsRewardable"), 1u);
    ASSERT_TRUE(game::ProgressiveRewards::PrizePanelShown());
    EXPECT_TRUE(Shown(Town("DailyRewardsPanel/GiftStrip/ReceiveButton")));
    // The entry's gift dot at once, the main light within five seconds.
    EXPECT_TRUE(Shown(Town("DailyRewardsPanel/GiftStrip/GiftDot")));
    engine.RunFor(5.0);
    EXPECT_TRUE(Shown(Town("TownScrollView/Content/DailyRewards/RewardsLight")));

    ButtonAt("GiftPrizePanel/ReceiveButton")->Click();
    engine.RunFor(1.0);
    // One click leads to two backend calls, and the counter, the preference and the first day's
    // mark have all moved once they are through: 0 becomes 1, and Day1 is received.
    EXPECT_EQ(Count("Reward24UpdateTimer"), 1u);
    EXPECT_EQ(Count("CheckIn"), 1u);
    EXPECT_EQ(gifts->_progressiveDayTracker, 1);
    EXPECT_EQ(engine.prefs().GetInt("Tracker"), 1);
    EXPECT_EQ(gifts->rewardCurrency, "GD");
    EXPECT_TRUE(Shown(Town("DailyRewardsPanel/GiftStrip/Days/Day1/Received")));
    EXPECT_FALSE(game::ProgressiveRewards::PrizePanelShown());
    EXPECT_FALSE(Shown(Town("DailyRewardsPanel/GiftStrip/ReceiveButton")));

    // A second receipt the same day is refused: the counter, the marks and "Tracker" stay.
    gifts->DailyLogin();
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), sandbox::kGiftReceived);
    EXPECT_EQ(gifts->_progressiveDayTracker, 1);
    EXPECT_EQ(engine.prefs().GetInt("Tracker"), 1);
    // Day2 is the mark a wrongly accepted second receipt would set, since the counter already
    // stands at 1.
    EXPECT_FALSE(Shown(Town("DailyRewardsPanel/GiftStrip/Days/Day2/Received")));
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

// The town left open asks again once the gift's due time has passed on the UTC clock and the re-check
// countdown has run out; a device ahead in local time does not make it ask early.
TEST_F(DailyRewardsTest, AnOpenTownAsksAgainAfterTheDueTimeInUtc) {
    EnterTown();
    // Receives the gift first, so that the town has a due time ahead of it and nothing to ask for.
    ButtonAt("GiftPrizePanel/ReceiveButton")->Click();
    engine.RunFor(1.0);
    game::ProgressiveRewards* gifts = game::ProgressiveRewards::instance();
    ASSERT_FALSE(gifts->resultBody.reward);
    EXPECT_EQ(Count("IsRewardable"), 1u);

    engine.clock().system().SetLocalOffset(std::chrono::hours{14}); // tomorrow already, in local time
    // Two conditions guard the next question, and the test opens them one at a time. Here the
    // countdown has run out but the due time is still ahead, so no call may go out.
    gifts->currentTimeForNextCheck = 0;
    engine.RunFor(1.0);
    EXPECT_EQ(Count("IsRewardable"), 1u);

    // Now the other way round: the clock goes 13 hours on, past the due time, while the countdown
    // is full again. Only with both met, further down, does the count go from 1 to 2.
    gifts->currentTimeForNextCheck = gifts->timeForNextCheck;
    engine.clock().system().SetUtcNow(engine.clock().system().UtcNow() + std::chrono::hours{13});
    engine.RunFor(1.0);
    EXPECT_EQ(Count("IsRewardable"), 1u) << "the 5000 s have not run out again";
    gifts->currentTimeForNextCheck = 0;
    engine.RunFor(1.0);
    EXPECT_EQ(Count("IsRewardable"), 2u);
    EXPECT_TRUE(game::ProgressiveRewards::PrizePanelShown());
}

// A tutorial set due while the day's prize panel shows waits until the gift is received.
TEST_F(DailyRewardsTest, ATutorialSetDueWhileThePrizePanelShowsWaitsForIt) {
    EnterTown();
    ASSERT_TRUE(game::ProgressiveRewards::PrizePanelShown());
    game::TutorialsManager* tutorials = game::TutorialsManager::Instance();
    ASSERT_NE(tutorials, nullptr);
    game::TutorialDialog line;
    line.speakerCharacter = "Paladin";
    line.dialogText = "one";
    // Replaces whatever sets the manager held with a single one of one line, so the dialog counter
    // can only go from 0 to 1.
    tutorials->levelsTutorials = {game::LevelTutorials{"Town_8", 1.0f, {line}}};
    tutorials->townProgressLevels["Town_8"] = 1;
    game::TutorialsManager::SetCurrentLevel(12);
    tutorials->StartTutorials("Town_8");
    engine.RunFor(5.0);
    // The set has started but its counter stays at 0 even after five seconds: it is waiting,
    // neither dropped nor already shown.
    EXPECT_TRUE(tutorials->TutorialInProgress());
    EXPECT_EQ(tutorials->dialogCounter(), 0u);

    ButtonAt("GiftPrizePanel/ReceiveButton")->Click();
    engine.RunFor(5.0);
    EXPECT_FALSE(game::ProgressiveRewards::PrizePanelShown());
    EXPECT_EQ(tutorials->dialogCounter(), 1u);
}

TEST_F(DailyRewardsTest, TheGiftWaitsForTheTutorialsAndAnAnswerWithoutAResultAsksForTheDeviceTime) {
    struct Case {
        const char* what;
        int tracker;
        bool tutorialsOver;
        bool receive;
    };
    // Two separate reasons to hold the gift back: a day counter of 31 with the tutorials over, and
    // a fresh counter with the tutorials open. Each case enters the town again, because the
    // preference and the progress are looked at on entry.
    for (const Case& c : {Case{"counter 31", 31, true, false}, Case{"tutorials not over", 0, false, false}}) {
        SCOPED_TRACE(c.what);
        engine.prefs().SetInt("Tracker", c.tracker);
        game::TutorialsManager::Progress().isCompleted = c.tutorialsOver;
        EnterTown();
        EXPECT_EQ(Shown(Town("DailyRewardsPanel/GiftStrip/ReceiveButton")), c.receive);
        EXPECT_FALSE(game::ProgressiveRewards::PrizePanelShown());
        // Still due: the entry's dot says so.
        EXPECT_TRUE(Shown(Town("DailyRewardsPanel/GiftStrip/GiftDot")));
    }
    // Makes the next answer to this one call come without a result, so it has to be set before the
    // town asks. The tutorials are still open from the last case, yet the message shows: it does
    // not wait for them.
    world.backend().NoResultNext("IsRewardable");
    EnterTown();
    EXPECT_EQ(Popup(), game::ProgressiveRewards::kDeviceTimeError);
    EXPECT_TRUE(game::ProgressiveRewards::instance()->checkingForReward);
}

TEST_F(DailyRewardsTest, TheArcherShootsItsOneArrowAndThenRefusesWithoutBuying) {
    EnterTown();
    OpenPanel();
    auto* archer = Town("DailyRewardsPanel/DailyArcher")->GetComponent<game::DailyArcher>();
    ASSERT_NE(archer, nullptr);
    EXPECT_EQ(archer->_arrow, 1);
    engine::Button* shoot = ButtonAt("DailyRewardsPanel/DailyArcher/PrizePanel/ShootButton");
    const std::int32_t gold = game::Profile::GetGold();
    ASSERT_TRUE(shoot->Click());
    // Short enough to land inside the shot's animation, during which the button is off so that a
    // second click cannot spend another arrow.
    engine.RunFor(0.2);
    EXPECT_FALSE(shoot->interactable); // animating
    engine.RunFor(3.0);
    engine::Object* notice = Town("DailyRewardsPanel/DailyArcher/PrizePanel/NotificationPanel");
    EXPECT_TRUE(Shown(notice));
    EXPECT_EQ(notice->GetComponentInChildren<engine::Text>()->text,
              " Under the helmet was 100 Gold Come back tommorow!");
    EXPECT_EQ(archer->rewardCurrencyCode, "GD");
    // The gold arrives through the backend on its own time and not together with the notice, so
    // the test waits for the value, for two seconds at most.
    ASSERT_TRUE(engine.RunUntil([&] { return game::Profile::GetGold() == gold + 100; }, 2.0));
    EXPECT_EQ(archer->_arrow, 0);
    EXPECT_FALSE(shoot->interactable);
    // Called directly because the button is off by now. No frame runs before the pop-up is read,
    // so the refusal must come at once from the client.
    archer->HatShot();
    EXPECT_EQ(Popup(), game::DailyArcher::kNoArrows);
    engine.RunFor(1.0);
    EXPECT_EQ(game::Profile::GetGold(), gold + 100); // nothing more was bought
}

TEST_F(DailyRewardsTest, ThePrizeNamePicksItsPictureAndTheLastMatchWins) {
    EnterTown();
    auto* archer = Town("DailyRewardsPanel/DailyArcher")->GetComponent<game::DailyArcher>();
    struct Case {
        const char* name;
        const char* code;
        const char* sprite;
    };
    // "Rune and Gem" fits two prizes and ends as GM with the gem picture, so a later match
    // replaces an earlier one. Changing the order of the checks would change this result.
    for (const Case& c : {Case{"100 Gold", "GD", "Gold"}, Case{"20 Runes", "RN", "Runes"},
                          Case{"Rune and Gem", "GM", "Gems"}, Case{"a stone", "GM", "Gems"}}) {
        SCOPED_TRACE(c.name);
        // Choosing a picture needs no shot, so one archer serves all cases without spending its
        // arrow.
        archer->ChooseTheRewardAnimation(c.name);
        EXPECT_EQ(archer->rewardCurrencyCode, c.code);
        EXPECT_EQ(archer->_reward->sprite, c.sprite);
    }
}

} // namespace
} // namespace missions_test
