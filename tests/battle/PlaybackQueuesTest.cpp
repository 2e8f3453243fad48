// The order in which the server's results play: the controller's four queues and their gates, the
// units' own queues, the game end, and sequences whose unit is gone or that fail.
#include "PlaybackFixture.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "net/MainNetworkManager.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace playback_test {
namespace {

using protocol::GameMode;
using testing::ElementsAre;

TEST_F(PlaybackTest, ANormalAttackSwingsThenHurtsEachTargetInTurnAndADeathWaitsForThemAll) {
    UnitView& attacker = Hero("a", 2, 2);
    Hero("t1", 2, 3);
    Hero("t2", 3, 2);
    UnitView& t3 = Hero("t3", 1, 2);
    engine.RunFrames(1);

    const double start = engine.clock().time();
    registry->ClientOnDealDamage({100, 200, 300}, {900, 800, 700}, {{2, 3}, {3, 2}, {1, 2}}, "a",
                                 Source::Normal);
    registry->ClientOnUnitDeath("t3");
    // Nothing plays in the frame the results arrive in.
    EXPECT_EQ(controller->coroutinesAttacks().size(), 4u);
    EXPECT_EQ(controller->coroutinesGeneral().size(), 1u);
    EXPECT_EQ(Hp("t1"), 1000);
    // Turned at once: the attacker toward the first cell, each target toward the attacker.
    EXPECT_EQ(attacker.GetDirection(), protocol::Direction::Right);
    EXPECT_EQ(registry->GetUnitView("t1")->GetDirection(), protocol::Direction::Left);
    // The dying unit's cell is free at once; by guid it is found until its death has played.
    EXPECT_EQ(registry->GetUnitView(Vector2{1, 2}), nullptr);
    EXPECT_EQ(registry->GetUnitView("t3"), &t3);
    EXPECT_EQ(t3.Data().hp, 0);

    std::vector<std::string> order;
    double hurtAt[2] = {0, 0};
    bool deathStarted = false;
    Watch(2, [&] {
        const double now = engine.clock().time() - start;
        if (hurtAt[0] == 0 && Hp("t1") == 900) {
            hurtAt[0] = now;
            order.push_back("t1");
        }
        if (hurtAt[1] == 0 && Hp("t2") == 800) {
            hurtAt[1] = now;
            order.push_back("t2");
        }
        if (!deathStarted && controller->coroutinesGeneral().empty()) {
            deathStarted = true;
            // The death left its queue only once every attack sequence had left theirs.
            EXPECT_TRUE(controller->coroutinesAttacks().empty());
            order.push_back("death");
        }
    });
    EXPECT_THAT(order, ElementsAre("t1", "t2", "death"));
    // Swing 0.25 s, then each hurt 0.15 s, one after another.
    EXPECT_GE(hurtAt[0], UnitView::kAttackSeconds + UnitView::kHitSeconds);
    EXPECT_GE(hurtAt[1] - hurtAt[0], UnitView::kHitSeconds);
    // Dead: the damage played after the death changes no health, and the view is gone.
    EXPECT_EQ(registry->GetUnitView("t3"), nullptr);
    EXPECT_EQ(registry->UnitsViews().size(), 3u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(PlaybackTest, ADeathWaitsForQueuedEffectsAndAWinDoesNotWaitForAUnitsSteps) {
    UnitView& walker = Hero("w", 2, 8);
    Hero("x", 0, 0);
    Hero("y", 4, 4);
    engine.RunFrames(1);

    registry->ClientMove({{2, 7}, {2, 6}, {2, 5}}, "w");
    registry->ClientAddEffect({}, "Poison", Record("x", 950), "x");
    registry->ClientOnUnitDeath("y");
    controller->ClientWinEndGame("{}", GameMode::Stage);
    // Turned at once, the destination holds the walker from the start.
    EXPECT_EQ(walker.GetDirection(), protocol::Direction::Left);
    EXPECT_EQ(registry->GetUnitView(Vector2{2, 5}), &walker);
    EXPECT_EQ(registry->GetUnitView(Vector2{2, 8}), nullptr);
    EXPECT_EQ(walker.coroutines().size(), 3u);

    bool resultWhileWalking = false;
    Watch(1.2, [&] {
        // The general queue never moves while an effect is queued.
        if (!controller->coroutinesEffects().empty())
            EXPECT_EQ(controller->coroutinesGeneral().size(), 2u);
        if (ui->GameEndShown() && !walker.coroutines().empty())
            resultWhileWalking = true;
    });
    EXPECT_TRUE(resultWhileWalking);
    EXPECT_EQ(ui->GameEndShown()->win, true);
    ASSERT_EQ(registry->GetUnitView("x")->EffectViews().size(), 1u);
    EXPECT_EQ(registry->GetUnitView("x")->EffectViews().front()->GetEffectName(), "Poison");
    EXPECT_EQ(Hp("x"), 950);

    engine.RunFor(1);
    const engine::Vector3 at = walker.transform().position();
    const engine::Vector3 cell = game::GridController::GetCell(2, 5)->transform().position();
    EXPECT_FLOAT_EQ(at.x, cell.x);
    EXPECT_FLOAT_EQ(at.y, cell.y + UnitView::kHeroRaise);
}

TEST_F(PlaybackTest, OnlyAStageBattleRaisesTheStageEndedListenersWonOrLost) {
    struct Case {
        GameMode mode;
        bool win;
        int raised;
    };
    for (const Case& c : {Case{GameMode::Stage, false, 1}, Case{GameMode::Stage, true, 1},
                          Case{GameMode::Arena, true, 0}, Case{GameMode::Boss, false, 0}}) {
        int raised = 0;
        const auto token = GameController::AddOnStagePassed([&] { ++raised; });
        if (c.win)
            controller->ClientWinEndGame("", c.mode);
        else
            controller->ClientLoseEndGame(c.mode);
        // At once, before the queue plays the result panel.
        EXPECT_EQ(raised, c.raised) << static_cast<int>(c.mode) << " " << c.win;
        GameController::RemoveOnStagePassed(token);
    }
    engine.RunFor(1);
    EXPECT_EQ(ui->GameEndShown()->gameMode, GameMode::Boss);
    EXPECT_FALSE(ui->GameEndShown()->win);
    EXPECT_TRUE(*game::MainNetworkManager::gameEnded);
}

TEST_F(PlaybackTest, SequencesOfUnitsThatAResetOrADeathRemovedNeverRunAndTheirQueuesGoOn) {
    Hero("a", 2, 2);
    Hero("b", 2, 3);
    UnitView& walker = Hero("w", 0, 0);
    engine.RunFrames(1);
    registry->ClientOnDealDamage({100}, {900}, {{2, 3}}, "a", Source::Normal);
    registry->ClientAddEffect({}, "Stun", Record("b", 800), "b");
    registry->ClientMove({{0, 1}, {0, 2}, {0, 3}}, "w");
    registry->ClientOnUnitDeath("w"); // dies mid-walk: its remaining steps go with it
    engine.RunFor(0.1);
    controller->ClientResetGame();
    engine.RunFor(1);
    EXPECT_TRUE(registry->UnitsViews().empty());
    EXPECT_TRUE(controller->coroutinesAttacks().empty());
    EXPECT_TRUE(controller->coroutinesEffects().empty());

    // The next level plays as usual.
    controller->ClientSetupGame({{0, 0}, {1, 1}, {9, 5}, {0, 0}}, GameMode::Stage, 4, {});
    Hero("a", 2, 2);
    Hero("b", 2, 3);
    engine.RunFrames(1);
    registry->ClientOnDealDamage({100}, {900}, {{2, 3}}, "a", Source::Normal);
    engine.RunFor(1);
    EXPECT_EQ(Hp("b"), 900);
    EXPECT_TRUE(world.log().Faults().empty());
    (void)walker;
}

engine::Routine Failing() {
    co_await engine::EndOfFrame{};
    throw std::runtime_error("a broken sequence");
}

engine::Routine Marking(bool* ran) {
    *ran = true;
    co_return;
}

TEST_F(PlaybackTest, ASequenceThatFailsEndsAndItsQueueGoesOn) {
    bool ran = false;
    controller->EnqueueVFXAttacksCoroutine(*controller, Failing());
    controller->EnqueueVFXAttacksCoroutine(*controller, Marking(&ran));
    engine.RunFor(0.2);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(world.log().Contains("a broken sequence"));
}

TEST_F(PlaybackTest, SkillHitsWaitBehindTheSkillAndEffectHitsPlayOnEachTargetsOwnQueue) {
    UnitView& caster = Hero("c", 2, 2);
    UnitView& target = Hero("t", 2, 4);
    UnitView& other = Hero("o", 3, 4);
    engine.RunFrames(1);
    registry->ClientOnUnitCastSkill("c", {{2, 4}, {std::numeric_limits<float>::quiet_NaN(), 0}});
    registry->ClientOnDealDamage({50}, {950}, {{2, 4}}, "c", Source::Skill);
    EXPECT_EQ(controller->coroutinesSkills().size(), 2u); // the skill, then its hit
    EXPECT_TRUE(controller->coroutinesAttacks().empty()); // no swing for a skill
    engine.RunFor(0.2);
    EXPECT_EQ(target.Data().hp, 1000);
    engine.RunFor(0.5);
    EXPECT_EQ(target.Data().hp, 950);

    registry->ClientOnDealDamage({10, 20}, {940}, {{2, 4}, {3, 4}}, "c", Source::Effect);
    EXPECT_EQ(caster.coroutines().size(), 1u);
    EXPECT_EQ(target.coroutines().size(), 1u);
    EXPECT_EQ(other.coroutines().size(), 1u);
    engine.RunFor(0.5);
    EXPECT_EQ(target.Data().hp, 940);
    // The missing total counts as 0.
    EXPECT_EQ(other.Data().hp, 0);
}

} // namespace
} // namespace playback_test
