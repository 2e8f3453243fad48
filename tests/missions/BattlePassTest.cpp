// The battle pass over the sandbox's "veteran": the cells, fills and row position from the pass, the
// reward holder, the time left, the claim of everything reached, and the experience of the pass missions.
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/BattlePassController.h"
#include "missions/RewardController.h"
#include "sandbox/backend/BattlePassFunctions.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "support/VeteranSignIn.h"

#include <gtest/gtest.h>

namespace missions_test {
namespace {

using game::BattlePass;
using game::BattlePassController;
using game::BattlePassItemView;

// Gives each test a signed-in player and a clock that stands still at a known start. A test opens
// the pass screen, changes the pass either on the screen through Keep or in the backend's store,
// runs the engine so that frames and answers get through, and then compares the cells and texts or
// the stored JSON. The screen has its own copy of the pass, so a change made in the store has to
// come back through a call before the screen knows of it.
struct BattlePassTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;

    BattlePassTest() {
        // Has to come before the login: the pass runs from the backend's start, and a later jump
        // of the clock would change the time left that the first test reads.
        engine.clock().system().SetUtcNow(engine::FromInvariantText("1/2/2027 10:00:00 AM").value());
        world.Open("Login");
        player = testing_support::SignInAsVeteran(world);
    }
    BattlePassController& Open() {
        world.screens().Open(BattlePassController::kSceneName, true);
        engine.RunFor(0.3);
        return *engine.scenes()
                    .FindObject(BattlePassController::kSceneName)
                    ->GetComponent<BattlePassController>();
    }
    // Cells marked for destruction can still be children of the row for a while after a refill, so
    // they are left out; counting them would give more than the ten live cells.
    static std::vector<BattlePassItemView*> Cells(BattlePassController& screen) {
        std::vector<BattlePassItemView*> cells;
        engine::Object* row = screen.battlePassView.contentParent.Get();
        for (std::size_t i = 0; i < row->childCount(); ++i)
            if (!row->child(i).IsDestroying())
                cells.push_back(row->child(i).GetComponent<BattlePassItemView>());
        return cells;
    }
    // Parses a fresh copy from the store on each call, so editing the result changes nothing until
    // it is written back with SetData. The record must exist, as the value is dereferenced
    // unchecked.
    engine::Json StoredPass() {
        return engine::Json::parse(
            world.sandbox().store().GetValue(player, sandbox::DataKind::ReadOnly, "BattlePass")->Value);
    }
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
};

TEST_F(BattlePassTest, TheCellsFillFromTheTierInProgress) {
    BattlePassController& screen = Open();
    ASSERT_TRUE(screen.battlePassData); // made by the backend at the start
    EXPECT_EQ(Cells(screen).size(), 10u);
    EXPECT_EQ(screen.battlePassView.timer.Get()->text, "29D:23H:59M"); // thirty days from the start, less a moment
    struct Case {
        int currentTier;
        int exp;
        std::vector<float> fills; // the first six cells
        float row;
    };
    // With 1000 experience to a tier, 250 in tier 0 fills the first cell to 0.25. Tier 4 with 600
    // fills cells 0 to 3, puts 0.6 in cell 4 and leaves cell 5 empty; the row then stands at
    // -1200, which is 300 to the left for each of the four finished tiers.
    for (const Case& c :
         {Case{0, 250, {0.25f, 0, 0, 0, 0, 0}, 0}, Case{4, 600, {1, 1, 1, 1, 0.6f, 0}, -1200}}) {
        SCOPED_TRACE(c.currentTier);
        // A copy of the whole pass, so the reward items stay as the backend made them while the
        // tier and the experience change.
        BattlePass pass = screen.battlePassData->battlePass;
        pass.currentTier = c.currentTier;
        pass.exp = c.exp;
        screen.Keep(pass);
        engine.RunFrames(1);
        const auto cells = Cells(screen);
        ASSERT_EQ(cells.size(), 10u);
        for (std::size_t i = 0; i < c.fills.size(); ++i)
            EXPECT_FLOAT_EQ(cells[i]->expFill.Get()->fillAmount, c.fills[i]) << i;
        // Tiers count from 0 in the data and from 1 on the screen.
        EXPECT_EQ(screen.battlePassView.currentTier.Get()->text, std::to_string(c.currentTier + 1));
        EXPECT_EQ(screen.battlePassView.exp.Get()->text, std::to_string(c.exp) + " / 1000");
        screen.OpenPanel();
        EXPECT_FLOAT_EQ(screen.battlePassView.contentParent.Get()->transform().localPosition.x, c.row);
        // Odd tiers have no premium reward: that half stays as the template has it.
        EXPECT_EQ(cells[0]->premiumBattlePassViewObject.amount.Get()->text, "");
        EXPECT_EQ(cells[1]->premiumBattlePassViewObject.amount.Get()->text, "x10");
        EXPECT_EQ(cells[0]->freeBattlePassViewObject.amount.Get()->text, "x200");
    }
    EXPECT_TRUE(screen.battlePassView.activePreiumButton.Get()->gameObject().activeSelf());
    screen.battlePassView.ChangeRewardHolder("Gold", "GD", "Shiny");
    EXPECT_EQ(screen.battlePassView.selectedRewardText.Get()->text, "Gold\n Shiny");
}

TEST_F(BattlePassTest, AClaimGrantsWhatIsReachedOnceAndMissionsCarryTheirExperienceOver) {
    BattlePassController& screen = Open();
    engine::Json pass = StoredPass();
    // Written behind the open screen, so only the stored pass has the 700 at this point.
    pass["exp"] = 700;
    world.sandbox().store().SetData(player, sandbox::DataKind::ReadOnly, "BattlePass", pass.dump(), "Private",
                                    {});
    world.sandbox().RunAs(player, [](sandbox::FunctionContext& context) {
        // Each call has to build on the one before: 700 becomes 1200, which is tier 1 with 200,
        // then 700, then 1200 again, which is tier 2 with 200. Adding to the first value each time
        // would stop at tier 1.
        sandbox::AddBattlePassExperience(context, sandbox::kMissionExp);
        sandbox::AddBattlePassExperience(context, sandbox::kMissionExp);
        sandbox::AddBattlePassExperience(context, sandbox::kMissionExp);
        return sandbox::FunctionOutcome::Value(engine::Json(true));
    });
    EXPECT_EQ(StoredPass()["currentTier"], 2); // 700 + 1500: two tiers and 200 over
    EXPECT_EQ(StoredPass()["exp"], 200);

    screen.ClaimRewards();
    engine.RunFor(1.0);
    EXPECT_TRUE(engine.scenes().GetSceneByName(game::RewardController::kPanelName));
    // The screen's copy was loaded before the experience was added, so tier 2 here shows that the
    // claim also refreshed it.
    EXPECT_EQ(screen.battlePassData->battlePass.currentTier, 2);
    const auto& free = screen.battlePassData->battlePass.normalBattlePassItems;
    EXPECT_TRUE(free[0].claimed && free[1].claimed);
    // Tier 2 is in progress with 200 of 1000, so its reward is not reached; the finished tiers are
    // indexes 0 and 1.
    EXPECT_FALSE(free[2].claimed);
    EXPECT_FALSE(screen.battlePassData->battlePass.premiumBattlePassItems[0].claimed); // no premium owned
    EXPECT_TRUE(Cells(screen)[0]->freeBattlePassViewObject.claimedMark.Get()->activeSelf());

    screen.ClaimRewards();
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), sandbox::kNothingToClaim);
    EXPECT_EQ(StoredPass()["normalBattlePassItems"][2]["claimed"], false);
}

} // namespace
} // namespace missions_test
