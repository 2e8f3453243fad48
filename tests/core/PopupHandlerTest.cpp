#include "core/PopupHandler.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::PopupHandler;
using testing_support::TestWorld;

struct PopupHandlerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    PopupHandler* popup = nullptr;

    void SetUp() override {
        world.Open("Login");
        popup = PopupHandler::Instance();
        ASSERT_NE(popup, nullptr);
    }
    std::string Message() const { return popup->view.errorMessage->text; }
    bool CancelShown() const { return popup->view.cancelButton->activeInHierarchy(); }
    long ErrorSounds() {
        const auto& plays = world.engine().audio().plays();
        return std::count_if(plays.begin(), plays.end(), [](auto& play) { return play.clip == "Error"; });
    }
    void PressOk() { popup->view.button->Click(); }
};

TEST_F(PopupHandlerTest, LatestCallWinsMessageActionAndCancel) {
    int firstRuns = 0;
    popup->DisplayPopup(
        "Buy the sword?", [&] { ++firstRuns; }, true);
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_TRUE(CancelShown());
    popup->DisplayPopup("Saved.");
    EXPECT_EQ(Message(), "Saved.");
    EXPECT_FALSE(CancelShown()); // the notice has no cancel
    PressOk();
    EXPECT_EQ(firstRuns, 0); // OK runs the latest call's action only, and that one has none
    EXPECT_FALSE(popup->IsShowing());
    EXPECT_EQ(ErrorSounds(), 2); // every call plays "Error", a success notice too
}

TEST_F(PopupHandlerTest, OkRunsTheActionOnceAndCancelRunsNothing) {
    int runs = 0;
    popup->DisplayPopup(
        "Quit?", [&] { ++runs; }, true);
    popup->view.cancelButton->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(popup->IsShowing());

    popup->DisplayPopup(
        "Quit?", [&] { ++runs; }, true);
    PressOk();
    EXPECT_EQ(runs, 1);
    popup->DisplayPopup("Again?", [&] { runs += 10; });
    PressOk();
    EXPECT_EQ(runs, 11); // the earlier action was replaced, not kept beside the new one
}

TEST_F(PopupHandlerTest, ASecondCopyDestroysItselfAndTheFirstSurvivesSceneLoads) {
    world.Open("Login"); // the first scene again brings its own copy
    EXPECT_EQ(PopupHandler::Instance(), popup);
    popup->DisplayPopup("Still here");
    EXPECT_TRUE(popup->IsShowing());
}

} // namespace
