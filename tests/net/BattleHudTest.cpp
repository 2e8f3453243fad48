// The battle screen through the text front end: a Stage battle against the sandbox game server with its
// plates, timers, turn and skill controls, played by taps on the screen's buttons and cells.
#include "FrontEndBattle.h"

#include "app/frontend/FrontEnd.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <optional>
#include <sstream>

namespace battle_test {
namespace {

using game::PlayfabManager;
using protocol::CellHighlight;
using protocol::GameMode;
using ::testing::HasSubstr;
using ::testing::Not;

class BattleHudTest : public FrontEndBattle {
protected:
    void StartStage() {
        StartBattle(GameMode::Stage);
        ASSERT_TRUE(Step([&] { return Marked(CellHighlight::Select).has_value(); }, 1200));
    }
};

TEST_F(BattleHudTest, TheHudShowsThePlatesTimersAndControlsAndEndTurnHandsTheTurnOver) {
    StartStage();
    const std::string screen = Screen();
    // The banner names the mode and the level; both plates, the match timer, the turns left, the
    // latency and the skill panel show.
    EXPECT_THAT(screen, HasSubstr("Stage\n  1\n  Level 1"));
    EXPECT_THAT(screen, HasSubstr("Portrait: Tamberlow_Icon"));
    EXPECT_THAT(screen, HasSubstr("Seconds left:"));
    EXPECT_THAT(screen, HasSubstr("Turns left: 19")); // the first turn started
    EXPECT_THAT(screen, HasSubstr("Latency:"));
    EXPECT_THAT(screen, HasSubstr("] Skill"));
    EXPECT_THAT(screen, HasSubstr("] End turn"));
    EXPECT_THAT(screen, HasSubstr("Background: Stage_Forest"));
    EXPECT_THAT(screen, Not(HasSubstr("Emote 1"))); // no emotes against the computer

    // The turn's countdown runs on the local player's plate.
    const auto& own = Ui().view.profileUIs[0];
    EXPECT_EQ(own.timerText->text, "30");
    engine().RunFor(2.05);
    EXPECT_EQ(own.timerText->text, "28");

    // Ending the turn hands it to the computer, which plays and hands it back.
    ASSERT_TRUE(Run("tap End turn").ok) << out.str();
    ASSERT_TRUE(Step([&] { return Received("ServerEndTurn") == 1; }));
    // One turn of each side takes two off the counter.
    ASSERT_TRUE(Step([&] { return Ui().BossTurn() == 17; }, 1200));
    EXPECT_THAT(Screen(), HasSubstr("Turns left: 17"));
    EXPECT_TRUE(Ui().view.endTurnButton->interactable);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(BattleHudTest, AFullEnergyHeroCastsItsSkillWithTwoTapsOnTheSkillButton) {
    StartStage();
    // Strike whenever a target is offered, else choose the hero, else walk toward the enemies, until the
    // selected hero's energy is full and its skill button armed.
    auto armed = [&] {
        const auto* animator = Ui().view.skillAnimator.Get();
        return animator && animator->GetBool("Active");
    };
    for (int step = 0; step < 300 && !armed(); ++step)
        PlayStep(0.5);
    ASSERT_TRUE(armed()) << Screen();
    EXPECT_THAT(Screen(), HasSubstr("ResourcePerc: 100%"));

    ASSERT_TRUE(Run("tap Skill").ok);
    ASSERT_TRUE(Step([&] { return Received("ServerHighlightSkill") == 1; }));
    EXPECT_THAT(Screen(), HasSubstr("Choose the skill's target"));
    ASSERT_TRUE(Run("tap Skill").ok);
    ASSERT_TRUE(Step([&] { return Received("ServerActivateSkill") == 1; }));
    EXPECT_THAT(Screen(), Not(HasSubstr("Choose the skill's target")));
    EXPECT_THAT(Screen(), HasSubstr("ResourcePerc: 0%")); // the panel is emptied
    // A third tap has nothing to send.
    Run("tap Skill");
    engine().RunFrames(10);
    EXPECT_EQ(Received("ServerActivateSkill"), 1u);
}

} // namespace
} // namespace battle_test
