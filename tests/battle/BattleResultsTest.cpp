// The end of a battle on the battle interface: each game mode's result panel with its texts, drops,
// stars, task events and analytics events, the advert offer, and the buttons that lead on.
#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "battle/BattleScene.h"
#include "battle/DamageDoneIcon.h"
#include "battle/DropInfo.h"
#include "battle/UIManager.h"
#include "core/Settings.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "net/MainNetworkManager.h"
#include "sandbox/ads/RecordingAdverts.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace {

using game::UIManager;
using protocol::GameMode;
using testing::ElementsAre;
using testing::IsEmpty;
using Task = std::pair<std::string, std::string>;
using Event = sandbox::RecordingAnalytics::AttributionEvent;

// The fixture signs in a guest and leaves each test with a level 3 Stage battle open on a live
// UIManager. A test that needs another mode calls OpenBattle again, then End, which plays the
// game-end routine through, and then reads the panels under ui->view.results. Task events gather
// in tasks over the whole test, while the analytics record starts empty with each opened battle.
class BattleResultsTest : public testing::Test {
protected:
    void SetUp() override {
        world.Open("Login");
        playerId = world.SignInAsGuest();
        ASSERT_FALSE(playerId.empty());
        game::LoginManager* login = game::LoginManager::Instance();
        login->GetTheUserAccountInfo();
        // The account info arrives over several frames, so the engine runs until the login manager
        // holds the guest's ID. Later checks compare this ID with the winner named in a result and
        // with the playerid of analytics events.
        ASSERT_TRUE(engine.RunUntil([&] { return login->GetPlayerID() == playerId; }, 2.0));
        protocol::ProfileData own;
        own.playerId = playerId;
        game::Profile::Setup(own, false);
        // The handler captures this, and the event outlives the fixture, so the token is kept for
        // TearDown to remove it. Left in place, it would write into a destroyed tasks list during
        // a later test.
        taskToken = game::CampaignManager::taskEndedEvent().Add([this](const auto& table) {
            for (const auto& [key, value] : table)
                tasks.emplace_back(key, value);
        });
        OpenBattle(GameMode::Stage, 3);
    }
    void TearDown() override { game::CampaignManager::taskEndedEvent().Remove(taskToken); }

    // Opens the scene for the mode and reads ui again, because the UIManager belongs to the scene
    // just opened. The analytics record is cleared last, after one frame, so a test sees only
    // events sent by the battle's end. The tasks list is not cleared here; a test that ends
    // several battles clears it where it matters.
    void OpenBattle(GameMode mode, int level) {
        world.Open(std::string(game::BattleSceneFor(mode)));
        ui = UIManager::Instance();
        ASSERT_TRUE(ui);
        ui->SetupUI({}, mode, level);
        engine.RunFrames(1);
        world.analytics().Clear();
    }
    // Runs the game-end routine as the battle controller would, to its end.
    void End(GameMode mode, bool win, const std::string& respond = "") {
        // The result is a coroutine that needs engine time, so 0.6 seconds are run before the
        // caller looks at the panels. The mode passed here need not be the one the battle was
        // opened with.
        ui->StartRoutine(ui->DisplayGameEnd(respond, mode, win));
        engine.RunFor(0.6);
    }
    // Counts over everything played since the world was made, so a test takes the count before an
    // action and compares it with the count after.
    int Plays(const std::string& clip) {
        int count = 0;
        for (const auto& play : world.engine().audio().plays())
            count += play.clip == clip;
        return count;
    }
    // Looks at the whole hierarchy: an object that is itself active still counts as hidden when a
    // parent panel is off.
    static bool Shown(const engine::Handle<engine::Object>& object) { return object->activeInHierarchy(); }
    static bool Shown(const engine::Handle<engine::Button>& button) {
        return button->gameObject().activeInHierarchy();
    }
    // Reads the drop counters as "type amount" in child order, for example "GD 40". The amount is
    // the text on the label, so this checks what the player reads. Children without a DropInfo are
    // skipped.
    std::vector<std::string> Counters(const engine::Handle<engine::Object>& parent) const {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (const auto* info = parent->child(i).GetComponent<game::DropInfo>(); info)
                shown.push_back(info->GetDropType() + " " + info->amountText->text);
        return shown;
    }

    // Must stay ahead of engine, which is a reference initialised from it. Being declared first,
    // it is also destroyed last.
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string playerId;
    UIManager* ui = nullptr;
    std::vector<Task> tasks;
    engine::EventToken taskToken;
};

TEST_F(BattleResultsTest, TheGameEndSendsTheHeldMissionReportsRefreshesAndShowsTheModesPanel) {
    // SetUp opened a Stage battle, yet the boss panel is expected: the mode given to
    // DisplayGameEnd picks the panel.
    End(GameMode::Boss, true, R"({"Items":[{"itemType":"GD","amount":40}]})");
    EXPECT_TRUE(*game::MainNetworkManager::gameEnded);
    EXPECT_FALSE(ui->view.skillButton->gameObject().activeSelf());
    const game::BossEndGamePanel& boss = ui->view.results.boss;
    EXPECT_TRUE(Shown(boss.panel));
    EXPECT_TRUE(Shown(boss.winBanner));
    EXPECT_THAT(Counters(boss.dropsParent), ElementsAre("GD 40"));
    EXPECT_THAT(tasks, ElementsAre(Task{"Boss", "Finish"}));
}

TEST_F(BattleResultsTest, ArenaResultsAreDecidedByTheWinnerNamedAndBestUnitsOnBothSidesAreMvp) {
    OpenBattle(GameMode::Arena, 0);
    protocol::UnitDetails knight;
    knight.unitName = "Knight";
    knight.rectIcon = "Knight_Rect";
    auto record = std::make_shared<protocol::CharacterData>();
    record->ownerPlayfabId = playerId;
    // Registers the local player's Knight so that a damage row naming "Knight" can find its icon.
    // No Orc is registered, which is why the second side's rows below have an empty sprite name.
    ui->AddCharacterInfo(record, knight, "Units", "");
    // The local player is named as winner, so the panel should show the win and winnerTrophies.
    // Each side lists two units, with the same best damage of 250 on both.
    const std::string respond = R"({"winnerPlayfabId":")" + playerId + R"(","chestName":"GoldenChest",
        "winnerTrophies":30,"loserTrophies":20,
        "playerOnedamage":{"unitDamages":[{"unitInfo":{"unitName":"Knight"},"damage":250},
                                          {"unitInfo":{"unitName":"Knight"},"damage":100}]},
        "playerTwodamage":{"unitDamages":[{"unitInfo":{"unitName":"Orc"},"damage":250},
                                          {"unitInfo":{"unitName":"Orc"},"damage":30}]}})";
    End(GameMode::Arena, false, respond); // the call's own flag is not read
    const game::ArenaEndGamePanel& arena = ui->view.results.arena;
    EXPECT_TRUE(Shown(arena.winBanner));
    EXPECT_FALSE(Shown(arena.loseBanner));
    EXPECT_EQ(arena.trophies->text, "+30");
    EXPECT_EQ(arena.chestImage->sprite, "Chest_Golden");
    EXPECT_FALSE(ui->view.endTurnButton->interactable);
    // Each row becomes its sprite name, a space and the damage, paired with whether the MVP badge
    // is on. Player one's rows come first.
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& parent : {arena.playerOneParent, arena.playerTwoParent})
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            const auto& row = *parent->child(i).GetComponent<game::DamageDoneIcon>();
            rows.emplace_back(row.unitIcon->sprite + " " + row.unitDamageText->text,
                              row.mvpBadge->activeSelf());
        }
    // The badge is decided within each side: 250 beats 100 on the first and 250 beats 30 on the
    // second, so two units carry it.
    EXPECT_THAT(rows,
                ElementsAre(std::pair{std::string("Knight_Rect 250"), true},
                            std::pair{std::string("Knight_Rect 100"), false},
                            std::pair{std::string(" 250"), true}, std::pair{std::string(" 30"), false}));
    EXPECT_THAT(tasks, ElementsAre(Task{"Arena", "Finish"}));
    EXPECT_THAT(world.analytics().attributionEvents(),
                ElementsAre(Event{game::Settings::Current().arenaWinEventToken, {{"playerid", playerId}}}));

    // The other player named as winner: the loss, with the trophies lost and no chest.
    OpenBattle(GameMode::Lobby, 0);
    // Lobby shares the arena panel. The flag says win, but the named winner is someone else, so
    // the loss is shown.
    End(GameMode::Lobby, true,
        R"({"winnerPlayfabId":"P-OTHER","chestName":"GoldenChest","loserTrophies":20})");
    EXPECT_TRUE(Shown(ui->view.results.arena.loseBanner));
    EXPECT_EQ(ui->view.results.arena.trophies->text, "-20");
    EXPECT_EQ(ui->view.results.arena.chestImage->sprite, "");
    // The arena win event is sent only for a win, and OpenBattle has dropped the one from the
    // first battle.
    EXPECT_THAT(world.analytics().attributionEvents(), IsEmpty());

    // A result that does not read shows nothing beyond the task event.
    OpenBattle(GameMode::Arena, 0);
    tasks.clear();
    End(GameMode::Arena, true, "{not json");
    EXPECT_FALSE(Shown(ui->view.results.arena.panel));
    EXPECT_THAT(tasks, ElementsAre(Task{"Arena", "Finish"}));
    // The log is not cleared between battles, so the count of one also shows that the two readable
    // results logged no such error.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "arena result").size(), 1u);
}

TEST_F(BattleResultsTest, AHardStageWonAtLevelElevenWithTwoStars) {
    OpenBattle(GameMode::Stage, 11);
    // Drops of one type add up, 50 + 30 = 80 gold, and the zero EXP drop must give no counter on
    // the result panel.
    ui->DisplayDrops({{"GD", 50}, {"EXP", 0}, {"GD", 30}});
    engine.RunFor(1.5);
    // A stageType of 1 selects the "Hard" trigger, and two stars fire it on the first two
    // animators only.
    End(GameMode::Stage, true,
        R"({"droppedRewards":[{"itemType":"Gem","amount":2}],"stars":2,"stageType":1})");
    const game::StageEndGamePanel& stage = ui->view.results.stage;
    EXPECT_TRUE(Shown(stage.winBanner));
    EXPECT_TRUE(stage.stars[0]->IsTriggerSet("Hard"));
    EXPECT_TRUE(stage.stars[1]->IsTriggerSet("Hard"));
    EXPECT_FALSE(stage.stars[2]->IsTriggerSet("Hard"));
    // The dropped gem (not an item of the catalogue) and the battle's gold, as counters.
    EXPECT_THAT(Counters(stage.dropsParent), ElementsAre("Gem 2", "GD 80"));
    EXPECT_EQ(ui->DropInfosEndGame().size(), 1u);
    // The level goes out differently in the two reports: level 11 is "10" in the task event but
    // "11" in the analytics event.
    EXPECT_THAT(tasks, ElementsAre(Task{"Stage", "Hard"}, Task{"Stage", "10"}));
    const game::Settings& settings = game::Settings::Current();
    EXPECT_THAT(world.analytics().attributionEvents(),
                ElementsAre(Event{settings.stageEndEventToken,
                                  {{"stage", "11"}, {"result", "win"}, {"playerid", playerId}}}));
}

TEST_F(BattleResultsTest, StageMilestonesAndLossesAndAnEventThatAsksNoOne) {
    const game::Settings& settings = game::Settings::Current();
    OpenBattle(GameMode::Stage, 10);
    End(GameMode::Stage, true, R"({"droppedRewards":[],"stars":9,"stageType":0})");
    EXPECT_TRUE(
        ui->view.results.stage.stars[2]->IsTriggerSet("Normal")); // more stars than the panel has: all
    // Level 10 has a milestone token of its own, and that event goes out before the ordinary stage
    // end event.
    EXPECT_THAT(world.analytics().attributionEvents(),
                ElementsAre(Event{settings.stageMilestoneEventTokens.at("10"), {{"playerid", playerId}}},
                            Event{settings.stageEndEventToken,
                                  {{"stage", "10"}, {"result", "win"}, {"playerid", playerId}}}));
    OpenBattle(GameMode::Stage, 4);
    // No result text is passed, so a loss has to show its banner and report "lose" without one.
    End(GameMode::Stage, false);
    EXPECT_TRUE(Shown(ui->view.results.stage.loseBanner));
    EXPECT_THAT(world.analytics().attributionEvents(),
                ElementsAre(Event{settings.stageEndEventToken,
                                  {{"stage", "4"}, {"result", "lose"}, {"playerid", playerId}}}));
    OpenBattle(GameMode::Event, 1);
    // Clears what the two Stage battles reported, so the empty list below speaks for the Event
    // battle alone.
    tasks.clear();
    End(GameMode::Event, true, R"({"droppedRewards":[{"itemType":"GD","amount":5}],"stars":1})");
    // Event mode shows its drops on the stage panel but sends neither a task nor an analytics
    // event.
    EXPECT_THAT(Counters(ui->view.results.stage.dropsParent), ElementsAre("GD 5"));
    EXPECT_THAT(tasks, IsEmpty());
    EXPECT_THAT(world.analytics().attributionEvents(), IsEmpty());
}

TEST_F(BattleResultsTest, UnderworldMineAndTutorialPanelsAndTheirButtons) {
    OpenBattle(GameMode::Underworld, 2);
    End(GameMode::Underworld, false);
    const game::UnderworldEndGamePanel& underworld = ui->view.results.underworld;
    EXPECT_TRUE(Shown(underworld.restartLevelButton));
    int restarts = 0;
    // The action is assigned after the panel is already up, so the button has to look it up at the
    // click and not when the panel opens.
    ui->AssignRestartLevelAction([&] { ++restarts; });
    ASSERT_TRUE(underworld.restartLevelButton->Click());
    EXPECT_EQ(restarts, 1);
    EXPECT_THAT(tasks, IsEmpty());
    OpenBattle(GameMode::Underworld, 2);
    End(GameMode::Underworld, true, R"({"Items":[{"itemType":"EXP","amount":12}]})");
    // Restart is offered after a loss only, and the task event is sent after a win only.
    EXPECT_FALSE(Shown(ui->view.results.underworld.restartLevelButton));
    EXPECT_THAT(Counters(ui->view.results.underworld.dropsParent), ElementsAre("EXP 12"));
    EXPECT_THAT(tasks, ElementsAre(Task{"Underworld", "Finish"}));

    tasks.clear();
    OpenBattle(GameMode::Mine, 1);
    std::vector<std::string> steps;
    ui->AssignNextLevelAction([&] { steps.push_back("next"); });
    // This handler writes to the same list as the next-level action, so the order between the two
    // can be checked. It captures a local by reference and must be removed before the test
    // returns.
    const auto mineTask = game::CampaignManager::taskEndedEvent().Add([&](const auto& table) {
        if (table.count("Mines"))
            steps.push_back("Mines " + table.at("Mines"));
    });
    End(GameMode::Mine, true);
    ASSERT_TRUE(Shown(ui->view.results.mine.nextLevelButton));
    ASSERT_TRUE(ui->view.results.mine.nextLevelButton->Click());
    game::CampaignManager::taskEndedEvent().Remove(mineTask);
    // "Mines Close" has to follow the next-level action, and "Mines 1" has to come before both.
    EXPECT_THAT(steps, ElementsAre("Mines 1", "next", "Mines Close"));
    // The server's reset for the next level closes the panel.
    ui->Reset();
    EXPECT_FALSE(Shown(ui->view.results.mine.panel));
    EXPECT_FALSE(Shown(ui->view.results.mine.nextLevelButton));

    OpenBattle(GameMode::Tutorial, 1);
    // The clip may have played earlier in this test, so only the increase is checked.
    const int wins = Plays("Win");
    End(GameMode::Tutorial, true);
    EXPECT_EQ(Plays("Win"), wins + 1);
    OpenBattle(GameMode::Spectator, 1);
    // Even with a readable result and the win flag set, a spectator gets neither the arena nor the
    // stage panel.
    End(GameMode::Spectator, true, "{}");
    for (const auto* panel : {&ui->view.results.arena.panel, &ui->view.results.stage.panel})
        EXPECT_FALSE(Shown(*panel));
}

TEST_F(BattleResultsTest, TheSanctumPanelShowsThePlayersPassTiers) {
    // Sets three pass tiers, at 3, 6 and 10 entries, for the panel to compare with the player's
    // own count.
    game::LoginManager::titleData()["BattlePassSOMItems"] =
        R"({"Items":[{"itemId":"a","level":3},{"itemId":"b","level":6},{"itemId":"c","level":10}]})";
    struct Case {
        std::string entry; // empty: the record is absent
        std::string current;
        std::string next;
        float fill;
    };
    // The next tier is the first one above the entries, and the fill is entries divided by that
    // tier: 5 gives 5/6 and 7 gives 7/10. With 12 entries no tier is left, so the next tier reads
    // "0" and the bar is full. An absent record counts as no entries, giving tier 3 and an empty
    // bar.
    for (const Case& c : {Case{R"({"amountOfEntries":5})", "3", "6", 5.0f / 6},
                          Case{R"({"amountOfEntries":7})", "3", "10", 0.7f},
                          Case{R"({"amountOfEntries":12})", "3", "0", 1.0f}, Case{"", "0", "3", 0.0f}}) {
        SCOPED_TRACE(c.entry);
        auto& store = world.sandbox().store();
        if (c.entry.empty())
            store.RemoveData(playerId, sandbox::DataKind::ReadOnly, "PersonalSOMEntry");
        else
            store.SetData(playerId, sandbox::DataKind::ReadOnly, "PersonalSOMEntry", c.entry, "Private", {});
        OpenBattle(GameMode::SanctumOfMysteries, 4);
        End(GameMode::SanctumOfMysteries, false);
        const game::SOMEndGamePanel& som = ui->view.results.som;
        // The tiers are filled in after the panel opens, so this waits for the text to leave "0".
        // In the case that expects "0" the wait ends at once, and the further half second gives
        // the data time to arrive.
        ASSERT_TRUE(engine.RunUntil([&] { return som.nextTier->text != "0" || c.next == "0"; }, 2.0));
        engine.RunFor(0.5);
        EXPECT_EQ(som.currentTier->text, c.current);
        EXPECT_EQ(som.nextTier->text, c.next);
        EXPECT_FLOAT_EQ(som.progressBarImage->fillAmount, c.fill);
        EXPECT_TRUE(Shown(som.progressBar));
    }
    EXPECT_THAT(tasks, testing::Each(Task{"Mines", "1"}));

    // The town button: on a win it asks first, on a loss it leaves.
    OpenBattle(GameMode::SanctumOfMysteries, 4);
    End(GameMode::SanctumOfMysteries, true);
    const game::SOMEndGamePanel& som = ui->view.results.som;
    // The pass progress belongs to the loss; a win offers the next level in its place.
    EXPECT_FALSE(Shown(som.progressBar));
    EXPECT_TRUE(Shown(som.nextLevelButton));
    ASSERT_TRUE(som.townButton->Click());
    EXPECT_TRUE(Shown(som.quitPanel));
}

TEST_F(BattleResultsTest, TheAdvertOfferHoldsADoubledHugeDropAtTheLargestAmount) {
    OpenBattle(GameMode::Stage, 3);
    // Doubling the largest int would overflow, so the offer has to stop at that value and not wrap
    // to a negative amount.
    ui->DisplayDrops({{"GD", std::numeric_limits<int>::max()}});
    engine.RunFor(30);
    End(GameMode::Stage, true, R"({"droppedRewards":[],"stars":3})");
    ui->DisplayAdPanel();
    engine.RunFor(30);
    EXPECT_THAT(Counters(ui->view.results.adDropParent),
                ElementsAre("GD " + std::to_string(std::numeric_limits<int>::max())));
}

TEST_F(BattleResultsTest, TheAdvertOfferDoublesTheBattlesGoldAndExperience) {
    OpenBattle(GameMode::Stage, 3);
    ui->DisplayDrops({{"GD", 50}, {"EXP", 20}, {"Gem", 1}});
    ui->DisplayDrops({{"GD", 30}});
    engine.RunFor(2);
    End(GameMode::Stage, true, R"({"droppedRewards":[],"stars":3})");
    ui->DisplayAdPanel();
    const game::ResultPanels& results = ui->view.results;
    EXPECT_TRUE(Shown(results.adPanel));
    // Gold is 50 + 30 = 80, doubled to 160, and experience is 20 doubled to 40. The gem is left
    // out of the offer.
    EXPECT_THAT(Counters(results.adDropParent), ElementsAre("GD 160", "EXP 40"));

    // Each doubled reward goes to the result's counter of its type; a type without one is passed over.
    ui->UpdateAdRewards({{"GD", 80}, {"Gem", 5}, {"RN", 3}});
    engine.RunFor(4);
    EXPECT_FALSE(Shown(results.adPanel));
    // The rewards are added to what is there: gold 80 + 80 = 160 and gems 1 + 5 = 6, while
    // experience was not in the table and stays at 20. "RN" has no counter and does not get a new
    // one.
    EXPECT_THAT(Counters(results.stage.dropsParent), ElementsAre("GD 160", "EXP 20", "Gem 6"));
}

TEST_F(BattleResultsTest, TheWatchButtonShowsARewardedAdvertAndReportsHowItEnded) {
    std::vector<std::string> sent;
    // Both actions write to one list, so the test also sees that the start is reported before the
    // outcome.
    ui->AssignWatchAdAction([&] { sent.push_back("WatchAD"); });
    ui->AssignFinishAdAction(
        [&](bool watched) { sent.push_back(watched ? "FinishAD true" : "FinishAD false"); });
    engine.RunFor(2); // the network started with the game manager and has a video ready
    ui->OnWatchAdClicked();
    // Runs past the full length of the advert, since the finish action is told true only after it
    // has been watched.
    engine.RunFor(sandbox::RecordingAdverts::kWatchSeconds + 0.5);
    EXPECT_THAT(sent, ElementsAre("WatchAD", "FinishAD true"));

    sent.clear();
    engine.RunFor(2); // the next video loads after the close
    world.adverts().FailNextShow();
    ui->OnWatchAdClicked();
    engine.RunFor(1);
    // A failed show still reports the start, then finishes with false, so the caller gets an
    // answer either way.
    EXPECT_THAT(sent, ElementsAre("WatchAD", "FinishAD false"));
}

TEST_F(BattleResultsTest, GivingUpAndQuittingEndTheGameWithoutAReconnection) {
    OpenBattle(GameMode::Mine, 1);
    std::vector<std::string> steps;
    ui->AssignLeaveGame([&] { steps.push_back("leave"); });
    // Shares steps with the leave action to show their order, and is removed below before that
    // local goes away.
    const auto mineTask = game::CampaignManager::taskEndedEvent().Add([&](const auto& table) {
        if (table.count("Mines"))
            steps.push_back("Mines " + table.at("Mines"));
    });
    *game::MainNetworkManager::gameEnded = false;
    ASSERT_TRUE(ui->view.giveUpButton->Click());
    // The mine is closed before the leave action runs.
    EXPECT_THAT(steps, ElementsAre("Mines Close", "leave"));
    EXPECT_TRUE(*game::MainNetworkManager::gameEnded);
    *game::MainNetworkManager::gameEnded = false;
    ui->OnQuitGameClicked();
    game::CampaignManager::taskEndedEvent().Remove(mineTask);
    EXPECT_TRUE(*game::MainNetworkManager::gameEnded);
    // Quitting adds a second "Mines Close" but no second "leave": unlike giving up, it does not
    // call the leave action. Both set gameEnded, which was put back to false before each.
    EXPECT_THAT(steps, ElementsAre("Mines Close", "leave", "Mines Close"));
}

} // namespace
