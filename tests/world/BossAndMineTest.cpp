// The world boss's panel and the mine screen over a signed-in guest (one boss key, five pick-axes) and
// the sandbox's "Frost Wyrm" (182400/250000): what they show, the countdown to the next spawn on the
// server clock, the starts they send and the refusals that send nothing.
#include "TownWorld.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/CurrencyManager.h"
#include "core/PopupHandler.h"
#include "engine/DateText.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "world/BossPanel.h"
#include "world/MiningManager.h"

#include <gmock/gmock.h>

namespace world_test {
namespace {

using game::BossPanel;
using game::MiningManager;
using ::testing::ElementsAre;

// Each test gets its own world with a guest signed in and the inventory read before its body runs.
// Requests for a battle end up in the list below and are always refused, so a test can compare
// what was asked without leaving the scene. The helpers move the clock, open a scene and hand back
// its component, change a balance and read the pop-up.
struct BossAndMineTest : ::testing::Test, TownWorld {
    // The raw text of each request in the order sent. Tests compare it as text, so the order of
    // its keys counts too.
    std::vector<std::string> started;

    BossAndMineTest() {
        // The sessions asked for, refused so no battle begins.
        world.sandbox().RegisterFunction("StartGameDev", [this](sandbox::FunctionContext& context) {
            // The argument is a string whose content is itself JSON; it is kept unparsed.
            started.push_back(context.argument->get<std::string>());
            protocol::GameServerResponse response;
            // The call itself succeeds and the refusal travels inside the response, so the client
            // has to look at the error flag and show the message.
            response.error = true;
            response.errorMessage = "No game server today.";
            return sandbox::FunctionOutcome::Value(engine::Json(engine::WriteRecord(response)));
        });
        ReadInventory();
    }
    // The request answers through a callback, so the engine must run until it arrives, for 2
    // seconds at most. A read that never answers does not fail here; it shows in the checks that
    // need the balances.
    void ReadInventory() {
        bool read = false;
        if (game::PlayfabManager* manager = game::PlayfabManager::Instance())
            manager->UpdatePlayerInventory(
                [&](const platform::backend::GetUserInventoryResult&) { read = true; });
        engine.RunUntil([&] { return read; }, 2.0);
    }
    // Moves the clock to a time and signs in again there, a session lasting a day.
    void SetNow(const char* invariant) {
        // The clock moves before the sign-in, so that the new session starts at the new time; a
        // session from the old time could be more than a day old. The sign-in's id replaces the
        // old one because the statistics are stored under it.
        engine.clock().system().SetUtcNow(At(invariant));
        playFabId = world.SignInAsGuest();
        ReadInventory();
    }
    // The scene's root object carries the scene's own name, so one text both opens it and finds
    // it. A missing root or component throws, which ends the test with the scene's name. The
    // reference holds only until the scene is unloaded.
    template <class T> T& Open(const char* scene) {
        world.screens().Open(scene, true);
        engine.RunFrames(3);
        engine::Object* root = engine.scenes().FindObject(scene);
        if (!root || !root->GetComponent<T>())
            throw std::runtime_error(std::string("no ") + scene);
        return *root->GetComponent<T>();
    }
    // The held balances are copied first, so that the update carries the other currencies along
    // unchanged. The given code is written last and so replaces its held amount, 0 included.
    void SetCurrency(const std::string& code, int amount) {
        platform::backend::GetUserInventoryResult inventory;
        if (const auto held = game::Profile::GetVirtualCurreny())
            for (const auto& [key, value] : *held)
                inventory.VirtualCurrency[key] = value;
        inventory.VirtualCurrency[code] = amount;
        game::Profile::UpdateProfileCurreny(inventory);
    }
    // Gives an empty text when no pop-up is showing, so comparing it with a message also checks
    // that the pop-up is open.
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
    // Tests call this between two steps, so that a message left from the first cannot be taken for
    // the answer to the second.
    void ClosePopup() {
        if (auto* popup = game::PopupHandler::Instance())
            if (engine::Object* shown = popup->view.popup.Get())
                shown->SetActive(false);
    }
    // The text is month first with a 12-hour clock: "12/28/2026 6:00:00 PM" is 18:00 on 28
    // December.
    static engine::UtcTime At(const char* invariant) { return engine::FromInvariantText(invariant).value(); }
};

TEST_F(BossAndMineTest, TheBossPanelShowsTheLivingBossAndTheRankAndFollowsItsDocument) {
    // The score must be stored before the panel opens, because the panel asks for the board on
    // opening.
    world.sandbox().store().SetStatistic(playFabId, "BossDamageLevel", 9'000'000);
    BossPanel& panel = Open<BossPanel>(BossPanel::kSceneName);
    engine.RunFrames(3);
    EXPECT_EQ(panel.bossHealth.Get()->text, "182400/250000");
    // 182400 / 250000 fills 0.7296 of the bar.
    EXPECT_FLOAT_EQ(panel.bossHealthImage.Get()->fillAmount, 182400.0f / 250000.0f);
    EXPECT_EQ(panel.bossImage.Get()->sprite, "FrostWyrm");
    EXPECT_TRUE(panel.startButton.Get()->gameObject().activeSelf());
    EXPECT_TRUE(panel.startButton.Get()->interactable);
    EXPECT_EQ(panel.ranking.Get()->text, "1");
    EXPECT_EQ(panel.damageDone.Get()->text, "9000000");

    // A battle lowers it; the fallen boss takes the start away.
    ASSERT_TRUE(sandbox::LowerBoss(world.documents(), 2400));
    engine.RunFrames(2);
    // 182400 less 2400 leaves 180000; taking 180000 more then brings the boss to 0.
    EXPECT_EQ(panel.bossHealth.Get()->text, "180000/250000");
    ASSERT_TRUE(sandbox::LowerBoss(world.documents(), 180000));
    engine.RunFrames(2);
    // A fallen boss hides the whole button, whereas a missing key only makes it not interactable.
    EXPECT_FALSE(panel.startButton.Get()->gameObject().activeSelf());

    // A document without health is logged and skipped, never divided by.
    world.log().Clear();
    world.documents().Set("BossStatus", "Nameless",
                          {{"aliveTest", true}, {"currentHealth", 5}, {"health", 0}});
    engine.RunFrames(2);
    // The document claims a living boss with 5 health, yet the button stays hidden: a skipped
    // document changes nothing on the panel.
    EXPECT_FALSE(panel.startButton.Get()->gameObject().activeSelf());
    EXPECT_TRUE(world.log().Contains("Nameless has no health above 0"));

    // Closed, it hears no more.
    engine.scenes().UnloadScene(BossPanel::kSceneName);
    engine.RunFrames(2);
    // This would be a valid living boss again. A listener left behind would now write to texts and
    // images that went away with the scene.
    world.documents().Merge("BossStatus", "Frost Wyrm", {{"aliveTest", true}, {"currentHealth", 10}});
    engine.RunFrames(2);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(BossAndMineTest, TheBossBoardWithoutARowOrUnreadLeavesTheTextsOrSaysSo) {
    BossPanel& panel = Open<BossPanel>(BossPanel::kSceneName);
    engine.RunFrames(3);
    // This guest has no boss score, so the board has no row to show.
    EXPECT_EQ(panel.ranking.Get()->text, "-");
    EXPECT_EQ(panel.damageDone.Get()->text, "0");
    // The first panel has to go before the second opens, or the lookup by name could find the old
    // one.
    engine.scenes().UnloadScene(BossPanel::kSceneName);
    engine.RunFrames(2);

    // Both failures are set before the opening, since the panel sends these requests as it opens.
    world.backend().FailNext("GetLeaderboardAroundPlayer");
    world.backend().FailNext("GetTime");
    BossPanel& again = Open<BossPanel>(BossPanel::kSceneName);
    engine.RunFor(3);
    EXPECT_EQ(Popup(), BossPanel::kBoardFailed);
    EXPECT_TRUE(world.log().Contains("An error happened: "));
    // Without a server time no countdown starts, and the text stays empty.
    EXPECT_EQ(again.bossTimer.Get()->text, "");
}

TEST_F(BossAndMineTest, TheCountdownShowsTheNearerSpawnOnTheServerClock) {
    struct Case {
        const char* now;
        // The first text is one second short of the whole gap. Monday 18:00 to Tuesday 00:00 is 6
        // hours, shown as 5:59:59; Wednesday 08:00 to Friday 12:00 is 2 days 4 hours, shown as 2
        // days 3:59:59.
        const char* firstTick;
    };
    for (const Case& c : {
             Case{"12/28/2026 6:00:00 PM", "0D :5H : 59M :59S"}, // Monday: Tuesday 00:00 comes first
             Case{"12/30/2026 8:00:00 AM", "2D :3H : 59M :59S"}, // Wednesday: Friday 12:00
             Case{"1/1/2027 1:00:00 PM", "3D :10H : 59M :59S"},  // Friday after 12:00: next Tuesday
         }) {
        SCOPED_TRACE(c.now);
        // The device's zone plays no part.
        engine.clock().system().SetLocalOffset(std::chrono::hours{-5});
        // Signing in and reading the inventory run the engine for a while, so the exact time is
        // set once more after this.
        SetNow(c.now);
        // The server time is read a few frames after the panel opens: half a second early, the read
        // still falls within the second before the case's time.
        engine.clock().system().SetUtcNow(At(c.now) - std::chrono::milliseconds{500});
        BossPanel& panel = Open<BossPanel>(BossPanel::kSceneName);
        // Stopping at the first text that is not empty catches the first tick; a fixed wait could
        // land on a later second.
        engine.RunUntil([&] { return !panel.bossTimer.Get()->text.empty(); }, 3.0);
        EXPECT_EQ(panel.bossTimer.Get()->text, "<color=red> Reset: </color> " + std::string(c.firstTick));
        // The next case needs a new panel whose timer is still empty, or its wait would end at
        // once on the old text.
        engine.scenes().UnloadScene(BossPanel::kSceneName);
        engine.RunFrames(2);
    }
}

TEST_F(BossAndMineTest, OnceTuesdaysSpawnHasPassedTheCountdownGoesOnToFriday) {
    // Three seconds before Tuesday's spawn.
    SetNow("12/28/2026 11:59:57 PM");
    BossPanel& panel = Open<BossPanel>(BossPanel::kSceneName);
    // The seconds are left out, because how many have gone when the panel has its time is not
    // exact.
    engine.RunUntil([&] { return panel.bossTimer.Get()->text.find("0D :0H : 0M :") != std::string::npos; },
                    3.0);
    EXPECT_THAT(panel.bossTimer.Get()->text, ::testing::HasSubstr("0D :0H : 0M :"));
    engine.RunFor(4);
    // Tuesday 00:00 to Friday 12:00 is 3 days 12 hours. A few seconds into that the rest is 3 days
    // 11:59:5x, and the last digit is left open.
    EXPECT_THAT(panel.bossTimer.Get()->text, ::testing::HasSubstr("3D :11H : 59M :5"));
}

TEST_F(BossAndMineTest, TheBossStartTakesAKeyOrSendsNothing) {
    BossPanel& panel = Open<BossPanel>(BossPanel::kSceneName);
    ASSERT_TRUE(panel.startButton.Get()->Click());
    // Half a second is enough for the request to go out and the refusal to come back.
    engine.RunFor(0.5);
    EXPECT_THAT(started, ElementsAre(R"({"level":1,"gameMode":2,"mineType":0,"stageType":0})"));
    EXPECT_EQ(Popup(), "No game server today.");
    ClosePopup();

    SetCurrency("PK", 0);
    // No frame runs in between: the panel follows the currency change within the call.
    EXPECT_FALSE(panel.startButton.Get()->interactable);
    // Called directly, past the disabled button, to show that the method checks the keys itself.
    panel.StartGame();
    engine.RunFor(0.5);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(Popup(), BossPanel::kNoKeys);
    SetCurrency("PK", 1);
    EXPECT_TRUE(panel.startButton.Get()->interactable);
}

TEST_F(BossAndMineTest, TheMineShowsTheDeepestLevelAndStartsEitherRunForAPickAxeOrThePackage) {
    // The statistic is read when the mine opens, so it is stored first.
    world.sandbox().store().SetStatistic(playFabId, "Dungeon Level", 6);
    MiningManager& mine = Open<MiningManager>(MiningManager::kSceneName);
    engine.RunFrames(3);
    EXPECT_EQ(mine.dungeonleveltext.Get()->text, "6");
    EXPECT_EQ(mine.HighestDungeonLevel, 6);
    // The level is also written to the preferences, not just to the text and the field.
    EXPECT_EQ(engine.prefs().GetInt(MiningManager::kLevelPreference), 6);
    EXPECT_TRUE(world.log().Contains("Highest Dungeon level is 6"));

    ASSERT_TRUE(mine.mineButtons[0].Get()->Click());
    engine.RunFor(0.5);
    ClosePopup();
    ASSERT_TRUE(mine.mineButtons[1].Get()->Click());
    engine.RunFor(0.5);
    // The button's index goes out as the mine type. The level stays 1 although the deepest one is
    // 6.
    EXPECT_THAT(started, ElementsAre(R"({"level":1,"gameMode":4,"mineType":0,"stageType":0})",
                                     R"({"level":1,"gameMode":4,"mineType":1,"stageType":0})"));
    ClosePopup();

    // No pick-axe: the buttons go off and a run anyway sends nothing.
    SetCurrency("MN", 0);
    // One balance governs both buttons: 0 turns them off and 1 is enough to turn them on again.
    EXPECT_FALSE(mine.mineButtons[0].Get()->interactable);
    EXPECT_FALSE(mine.mineButtons[1].Get()->interactable);
    mine.GoToGoldDungeon();
    engine.RunFor(0.5);
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(Popup(), MiningManager::kNoPickAxe);
    ClosePopup();
    SetCurrency("MN", 1);
    EXPECT_TRUE(mine.mineButtons[0].Get()->interactable);
}

TEST_F(BossAndMineTest, AMineWithoutTheStatisticKeepsItsTextAndAFailedReadIsLogged) {
    MiningManager& mine = Open<MiningManager>(MiningManager::kSceneName);
    engine.RunFrames(3);
    EXPECT_EQ(mine.dungeonleveltext.Get()->text, "0");
    engine.scenes().UnloadScene(MiningManager::kSceneName);
    engine.RunFrames(2);
    world.backend().FailNext("GetPlayerStatistics");
    // The component is not needed here, but opening still throws if the mine does not come up.
    Open<MiningManager>(MiningManager::kSceneName);
    engine.RunFrames(3);
    EXPECT_TRUE(world.log().Contains("Highest Dungeon level konnte nicht gefunden wqerden "));
}

} // namespace
} // namespace world_test
