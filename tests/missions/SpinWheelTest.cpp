// The spin wheel over the sandbox's "veteran": the stopping angles, the spin itself at 60 and at 10
// frames a second (full speed, two seconds of slowing, the stop on the prize's slot, the prize a second
// later), the spins' refusals, and a spin whose screen goes while it turns.
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/RewardController.h"
#include "missions/SpinWheelController.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/SpinWheelFunctions.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace missions_test {
namespace {

using game::SpinWheelController;
using game::SpinWheelView;

TEST(SpinWheelAngleTest, EachSlotHasItsStop) {
    const std::pair<int, float> cases[] = {{0, 180}, {3, 45}, {7, -135}, {-1, 225}};
    for (const auto& [slot, angle] : cases)
        EXPECT_FLOAT_EQ(SpinWheelView::TargetAngle(slot), angle) << slot;
}

struct SpinWheelTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;

    SpinWheelTest() {
        engine.clock().system().SetUtcNow(engine::FromInvariantText("1/2/2027 10:00:00 AM").value());
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
    }
    SpinWheelController& Open() {
        world.screens().Open(SpinWheelController::kSceneName, true);
        engine.RunFor(0.2);
        return *engine.scenes()
                    .FindObject(SpinWheelController::kSceneName)
                    ->GetComponent<SpinWheelController>();
    }
    float Angle(SpinWheelController& screen) {
        return screen.spinWheelView.arrow.Get()->transform().localEulerAngles.z;
    }
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
    bool Played(const std::string& clip) {
        const auto& plays = engine.audio().plays();
        return std::any_of(plays.begin(), plays.end(), [&](const auto& play) { return play.clip == clip; });
    }
};

// The free spin at a frame rate: the first prize of the player's rotation, on slot 0.
void SpinAt(SpinWheelTest& test, double fps) {
    engine::Engine& engine = test.engine;
    SpinWheelController& screen = test.Open();
    ASSERT_EQ(screen.spinWheelData.spinWheelItems.size(), 8u);
    EXPECT_EQ(screen.spinWheelView.spinWheelItemViews[0].text.Get()->text, "x500");
    ASSERT_TRUE(screen.spinWheelView.spinButton.Get()->Click());
    EXPECT_FALSE(screen.spinWheelView.spinButton.Get()->gameObject().activeSelf());
    // The prize comes within a frame or two; two seconds of slowing follow, and the homing.
    const float before = test.Angle(screen);
    engine.Tick(1.0 / fps);
    EXPECT_GT(test.Angle(screen), before);
    double spun = 0;
    while (!test.Played("RewardSpin") && spun < 10) {
        engine.Tick(1.0 / fps);
        spun += 1.0 / fps;
    }
    ASSERT_TRUE(test.Played("RewardSpin"));
    EXPECT_GE(spun, 2.0);
    EXPECT_FLOAT_EQ(test.Angle(screen), SpinWheelView::TargetAngle(0));
    EXPECT_FALSE(engine.scenes().GetSceneByName(game::RewardController::kPanelName));
    for (int i = 0; i < static_cast<int>(fps * 1.5); ++i)
        engine.Tick(1.0 / fps);
    EXPECT_TRUE(engine.scenes().GetSceneByName(game::RewardController::kPanelName));
    engine.RunFor(0.5);
    EXPECT_FALSE(screen.spinWheelView.spinButton.Get()->gameObject().activeSelf());
    EXPECT_TRUE(
        test.world.sandbox().store().GetValue(test.player, sandbox::DataKind::ReadOnly, "SpinDailyProgress"));
    EXPECT_TRUE(test.world.log().Faults().empty());
}

TEST_F(SpinWheelTest, TheFreeSpinStopsOnThePrizesSlotAtSixtyFramesASecond) {
    SpinAt(*this, 60);
}

TEST_F(SpinWheelTest, TheFreeSpinStopsOnThePrizesSlotAtTenFramesASecond) {
    SpinAt(*this, 10);
}

TEST_F(SpinWheelTest, TheSpinsRefuseAsTheirRulesSay) {
    SpinWheelController& screen = Open();
    screen.spinWheelData.spinDailyProgress.spinedFree = true;
    screen.FreeSpin();
    EXPECT_EQ(Popup(), SpinWheelController::kNoAds);

    platform::backend::GetUserInventoryResult inventory;
    inventory.VirtualCurrency = {{"GM", 150}};
    game::Profile::UpdateProfileCurreny(inventory);
    screen.GemSpin();
    EXPECT_EQ(Popup(), SpinWheelController::kNotEnoughGems);
    inventory.VirtualCurrency = {{"GM", 500}};
    game::Profile::UpdateProfileCurreny(inventory);
    screen.spinWheelData.spinDailyProgress.spendedGem = true;
    screen.GemSpin();
    EXPECT_EQ(Popup(), SpinWheelController::kUsedOnce);

    // The backend has the last word: with every spin of the day used it refuses, and the arrow rests.
    world.sandbox().store().SetData(
        player, sandbox::DataKind::ReadOnly, "SpinDailyProgress",
        R"({"watchedAd":true,"spendedGem":true,"spinedFree":true,"resetTime":"1/3/2027 12:00:00 AM"})",
        "Private", {});
    screen.Spin();
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kNoSpinLeft);
    EXPECT_FLOAT_EQ(Angle(screen), SpinWheelView::kRestAngle);
}

TEST_F(SpinWheelTest, ASpinWhoseScreenGoesEndsQuietly) {
    SpinWheelController& screen = Open();
    screen.Spin();
    engine.RunFrames(2);
    engine.scenes().UnloadScene(SpinWheelController::kSceneName);
    engine.RunFor(5.0);
    EXPECT_FALSE(engine.scenes().GetSceneByName(game::RewardController::kPanelName));
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
} // namespace missions_test
