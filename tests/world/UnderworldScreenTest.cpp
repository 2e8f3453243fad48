// The underworld screen over the sandbox's "veteran" (40 orbs, 30 spirit coins, 2 sanctum keys): the
// levels' four states, the purchase with its refusals, and the sanctum's entries, countdowns and pass.
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/InMemoryDataBase.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/UnderworldFunctions.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"
#include "world/BattlePassItemSOMView.h"
#include "world/PuzzleButton.h"
#include "world/PuzzleMaster.h"
#include "world/PuzzleUnlockWindow.h"
#include "world/SOMShopItemView.h"
#include "world/UnderworldManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace world_test {
namespace {

using game::PuzzleButton;
using State = game::PuzzleButton::State;

// Each test first puts its state in the client's singletons and the sandbox store, then calls
// Open. The engine reference is taken from the world, so the world has to be declared above it.
struct UnderworldScreenTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;

    // The clock is set before the sign-in, so everything after it counts from the same moment. The
    // third value of each information row is the level's price in orbs: level 1 costs 5, which is
    // what the unlock window shows.
    UnderworldScreenTest() {
        // Saturday 2 January 2027, 10:00 UTC.
        engine.clock().system().SetUtcNow(engine::FromInvariantText("1/2/2027 10:00:00 AM").value());
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
        std::vector<protocol::LevelDetails> levels(5);
        // Levels are numbered from 1 while the vector counts from 0, so the button at index i
        // stands for level i + 1.
        for (int i = 0; i < 5; ++i)
            levels[i].level = i + 1;
        game::InMemoryDataBase::CreateUnderworldMap(levels);
        game::InMemoryDataBase::CreateUnderworldInformation({{"Desc1", "Name1", 5},
                                                             {"Desc2", "Name2", 10},
                                                             {"Desc3", "Name3", 15},
                                                             {"Desc4", "Name4", 20},
                                                             {"Desc5", "Name5", 30}});
    }

    // Sets how many levels are cleared and whether the next one is bought, in the client's
    // PuzzleMaster and in the backend's record alike. A purchase is judged by the backend's copy,
    // so the two must agree unless a test wants a refusal. The store keeps both values as text.
    void Progress(int process, bool bought) {
        game::PuzzleMaster::instance()->puzzleProcess = process;
        game::PuzzleMaster::instance()->levelUnlocked = bought;
        auto& store = world.sandbox().store();
        store.SetData(player, sandbox::DataKind::User, "PuzzleProcess", std::to_string(process), "Private",
                      {});
        store.SetData(player, sandbox::DataKind::User, "PuzzleUnlock", bought ? "true" : "false", "Private",
                      {});
    }
    // Loads the screen on top of what is open and gives it three frames to build. The root object
    // carries the scene's name, so a screen left from an earlier pass has to be unloaded before
    // this is called again.
    game::UnderworldManager& Open() {
        world.screens().Open(game::UnderworldManager::kSceneName, true);
        engine.RunFrames(3);
        engine::Object* root = engine.scenes().FindObject(game::UnderworldManager::kSceneName);
        EXPECT_NE(root, nullptr);
        return *root->GetComponent<game::UnderworldManager>();
    }
    // Collects the buttons in child order, which is level order. The pointers belong to the screen
    // and end with its scene.
    std::vector<PuzzleButton*> Buttons(game::UnderworldManager& screen) {
        std::vector<PuzzleButton*> buttons;
        for (std::size_t i = 0; i < screen.puzzleLevelsParent.Get()->childCount(); ++i)
            buttons.push_back(screen.puzzleLevelsParent.Get()->child(i).GetComponent<PuzzleButton>());
        return buttons;
    }
    // An empty handle counts as hidden. Only the object's own flag is read, so a hidden parent
    // does not change the answer.
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object.Get()->activeSelf();
    }
    // Gives an empty text when no pop-up is showing, so comparing it with a message also proves
    // that the pop-up is up.
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
};

TEST_F(UnderworldScreenTest, EachLevelTakesTheLookAndTapOfItsState) {
    // With process 3 and bought, levels 1 to 3 are cleared, level 4 is bought and level 5 is out
    // of reach. With process 0 and nothing bought, level 1 is for sale and the rest are out of
    // reach.
    struct Case {
        int process;
        bool bought;
        std::vector<State> states;
        bool start;
    };
    for (const Case& c :
         {Case{0,
               false,
               {State::ForSale, State::OutOfReach, State::OutOfReach, State::OutOfReach, State::OutOfReach},
               false},
          Case{3,
               true,
               {State::Cleared, State::Cleared, State::Cleared, State::Bought, State::OutOfReach},
               true}}) {
        SCOPED_TRACE(c.process);
        Progress(c.process, c.bought);
        game::UnderworldManager& screen = Open();
        const auto buttons = Buttons(screen);
        ASSERT_EQ(buttons.size(), 5u);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->state(), c.states[i]) << i;
            // The cage marks a level out of reach and the key one for sale; cleared and bought
            // levels show neither.
            EXPECT_EQ(Shown(buttons[i]->cage), c.states[i] == State::OutOfReach);
            EXPECT_EQ(Shown(buttons[i]->key), c.states[i] == State::ForSale);
            EXPECT_EQ(buttons[i]->puzzleButton.Get()->interactable, c.states[i] != State::OutOfReach);
        }
        EXPECT_EQ(screen.startLevel.Get()->gameObject().activeSelf(), c.start);
        // A bought level is chosen as the screen opens: 3 cleared plus 1 gives level 4. With
        // nothing cleared or bought the value is 0, which is no level.
        EXPECT_EQ(screen.lastClickedLevel, c.process + (c.bought ? 1 : 0));
        EXPECT_EQ(screen.ownedOrbs[0].Get()->text, "40");
        EXPECT_EQ(screen.ownedCoins.Get()->text, "30");
        EXPECT_EQ(screen.ownedKeys.Get()->text, "2");
        // Only this pass has cleared and bought levels to tap. Level 2 is cleared, so it shows the
        // cleared icon in place of the loot; level 4 is still to be won and shows the loot.
        if (c.process == 3) {
            buttons[1]->puzzleButton.Get()->Click();
            EXPECT_EQ(screen.lastClickedLevel, 2);
            EXPECT_EQ(screen.levelNameTerm, "Name2");
            EXPECT_TRUE(Shown(screen.clearedIcon));
            EXPECT_FALSE(Shown(screen.clearLoot));
            buttons[3]->puzzleButton.Get()->Click();
            EXPECT_EQ(screen.lastClickedLevel, 4);
            EXPECT_TRUE(Shown(screen.clearLoot));
            // Click returns false on a button that is not interactable, so the caged level takes
            // no tap.
            EXPECT_FALSE(buttons[4]->puzzleButton.Get()->Click());
        }
        world.engine().scenes().UnloadScene(game::UnderworldManager::kSceneName);
        engine.RunFrames(2);
    }
}

TEST_F(UnderworldScreenTest, ABuyIsRefusedWhenShortOrByTheBackendAndOtherwiseChoosesTheLevelAtOnce) {
    Progress(0, false);
    game::UnderworldManager& screen = Open();
    PuzzleButton* first = Buttons(screen)[0];
    first->puzzleButton.Get()->Click();
    game::PuzzleUnlockWindow* window = screen.unlockLevelWindow.Get();
    ASSERT_TRUE(window->gameObject().activeSelf());
    EXPECT_EQ(window->cost, 5);
    EXPECT_EQ(window->requiredOrbsText.Get()->text, "5");

    // Too few orbs: the pop-up and nothing sent.
    window->cost = 41;
    // A cost of 41 is one more than the 40 orbs owned, the smallest shortfall there is.
    window->UnlockLevel();
    EXPECT_EQ(Popup(), game::PuzzleUnlockWindow::kNotEnoughOrbs);
    window->cost = 5;

    // The backend refuses (the level was bought elsewhere): its message, the window stays, still for sale.
    world.sandbox().store().SetData(player, sandbox::DataKind::User, "PuzzleUnlock", "true", "Private", {});
    window->UnlockLevel();
    // The answer arrives later than the call, so time has to pass before the result is checked.
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kLevelBoughtAlready);
    EXPECT_TRUE(window->gameObject().activeSelf());
    EXPECT_EQ(first->state(), State::ForSale);
    // The refusal does not copy the backend's flag to the client, which still holds the level as
    // not bought.
    EXPECT_FALSE(game::PuzzleMaster::instance()->levelUnlocked);

    // The backend agrees with the client again, and the same open window can be used for another
    // try.
    world.sandbox().store().SetData(player, sandbox::DataKind::User, "PuzzleUnlock", "false", "Private", {});
    window->UnlockLevel();
    engine.RunFor(0.5);
    EXPECT_FALSE(window->gameObject().activeSelf());
    // The button changes in place and level 1 is chosen without another tap or a reopened screen.
    EXPECT_EQ(first->state(), State::Bought);
    EXPECT_EQ(screen.lastClickedLevel, 1);
    EXPECT_TRUE(Shown(screen.clearLoot));
    EXPECT_TRUE(game::PuzzleMaster::instance()->levelUnlocked);
}

TEST_F(UnderworldScreenTest, TheSanctumShowsTheDaysEntriesTheCountdownsAndThePassTiers) {
    auto& titleData = game::LoginManager::titleData();
    titleData["BattlePassSOMItems"] =
        R"({"Items":[{"itemId":"GD","level":1,"catalog":"Currencies","amount":5},
        {"itemId":"GD","level":3,"catalog":"Currencies","amount":5},{"itemId":"GM","level":5,"catalog":"Currencies","amount":1}]})";
    // The tiers stand at 1, 3 and 5 entries. A bar shows entries divided by its own tier's level,
    // at most 1, and stays empty until the tier before is reached: 4 entries give 4/5 = 0.8 on the
    // last, while 2 give 2/3 on the second and 0 on the last, not 2/5. Claimed points are tier
    // levels, not indices, so {3} hides the second tier's button.
    struct Case {
        int entries;
        std::vector<int> claimed;
        std::vector<float> fills;
        std::vector<bool> claims;
    };
    for (const Case& c :
         {Case{4, {}, {1, 1, 0.8f}, {true, true, false}}, Case{4, {3}, {1, 1, 0.8f}, {true, false, false}},
          Case{2, {}, {1, 2.0f / 3, 0}, {true, false, false}}}) {
        SCOPED_TRACE(c.entries);
        engine::Json claimed = c.claimed;
        // currentEntries feeds the free-entry text and amountOfEntries the tiers. From 10:00 on 2
        // January the daily reset is 14 hours away and the weekly one a day and 14 hours; the
        // seconds already gone turn these into 13H: 59M and 1D: 13H: 59M.
        world.sandbox().store().SetData(player, sandbox::DataKind::ReadOnly, "PersonalSOMEntry",
                                        engine::Json{{"currentEntries", 2},
                                                     {"resetTime", "1/3/2027 12:00:00 AM"},
                                                     {"weeklyResetTime", "1/4/2027 12:00:00 AM"},
                                                     {"amountOfEntries", c.entries},
                                                     {"claimedPoints", claimed}}
                                            .dump(),
                                        "Private", {});
        game::UnderworldManager& screen = Open();
        EXPECT_EQ(screen.freeEntry.Get()->text, "2/3");
        // The sign-in took a few seconds of the clock.
        EXPECT_THAT(screen.remainTime.Get()->text, testing::StartsWith("13H: 59M: "));
        EXPECT_THAT(screen.remainWeeklyTime.Get()->text,
                    testing::StartsWith("<color=yellow> Reset: </color>1D: 13H: 59M: "));
        ASSERT_EQ(screen.tierViews().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            game::BattlePassItemSOMView* tier = screen.tierViews()[i].Get();
            EXPECT_FLOAT_EQ(tier->expFill.Get()->fillAmount, c.fills[i]) << i;
            EXPECT_EQ(tier->claimButton.Get()->gameObject().activeSelf(), c.claims[i]) << i;
        }
        // The first and last bars have end pieces of their own, chosen by position in the list.
        EXPECT_EQ(screen.tierViews()[0].Get()->expFill.Get()->sprite, "SOMBarStartFill");
        EXPECT_EQ(screen.tierViews()[2].Get()->expFill.Get()->sprite, "SOMBarEndFill");
        world.engine().scenes().UnloadScene(game::UnderworldManager::kSceneName);
        engine.RunFrames(2);
    }
}

TEST_F(UnderworldScreenTest, ARefusedTierClaimGivesTheButtonBackAndAMissingRecordIsAFreshDay) {
    auto& titleData = game::LoginManager::titleData();
    // A tier at level 0 is reached with no entries at all, so its bar is full and its claim button
    // shows from the start.
    titleData["BattlePassSOMItems"] =
        R"({"Items":[{"itemId":"GD","level":0,"catalog":"Currencies","amount":5}]})";
    game::UnderworldManager& screen = Open();
    EXPECT_EQ(screen.freeEntry.Get()->text, "3/3");
    game::BattlePassItemSOMView* tier = screen.tierViews().at(0).Get();
    EXPECT_FLOAT_EQ(tier->expFill.Get()->fillAmount, 1); // no division by zero
    // The sandbox sees the record its own way: a claim it refuses puts the button back.
    world.sandbox().store().SetTitleData(
        "BattlePassSOMItems", R"({"Items":[{"itemId":"GD","level":9,"catalog":"Currencies","amount":5}]})");
    ASSERT_TRUE(tier->claimButton.Get()->Click());
    // The button goes at once, before the backend answers, so a second tap cannot send the claim
    // twice. It comes back after the refusal, since the tier is still unclaimed.
    EXPECT_FALSE(tier->claimButton.Get()->gameObject().activeSelf());
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kTierNotReached);
    EXPECT_TRUE(tier->claimButton.Get()->gameObject().activeSelf());
}

TEST_F(UnderworldScreenTest, TheOrbTradeViewBuysTheLastOrbOfferOnly) {
    // Two offers are priced in orbs and the trade view has room for one. The later one wins, so it
    // shows 10 for 3 and not the first offer's price of 1.
    game::LoginManager::titleData()["SOMShop"] = R"({"Items":[
        {"itemId":"GD","currencyCode":"Underworld Orb","catalog":"Currencies","itemPrice":1,"amount":10},
        {"itemId":"SpiritCoin","currencyCode":"Underworld Orb","catalog":"Underworld","itemPrice":3,"amount":10},
        {"itemId":"Sword_Common","currencyCode":"SpiritCoin","catalog":"Weapons","itemPrice":20,"amount":1}]})";
    game::UnderworldManager& screen = Open();
    game::SOMShopItemView* trade = screen.orbTradeItemView.Get();
    // A single listener shows that the first orb offer left none behind; with two, one tap would
    // buy both.
    EXPECT_EQ(trade->button.Get()->onClick.listenerCount(), 1u);
    EXPECT_EQ(trade->itemAmount.Get()->text, "X10");
    EXPECT_EQ(trade->itemCost.Get()->text, "3");
    // Only the sword, priced in spirit coins, lands in the weapons list; the orb offers add no
    // entry there.
    EXPECT_EQ(screen.weaponsShopParent.Get()->childCount(), 1u);
    EXPECT_TRUE(screen.weaponsShopParent.Get()
                    ->child(0)
                    .GetComponent<game::SOMShopItemView>()
                    ->itemPreview.Get()
                    ->gameObject()
                    .activeSelf());
}

} // namespace
} // namespace world_test
