#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Animator;
using engine::Object;
using testing_support::TestWorld;
using Names = std::vector<std::string>;

struct AnimatorTest : ::testing::Test {
    TestWorld world;
    Animator& animator = Object::Create("Hero").AddComponent<Animator>();
};

TEST_F(AnimatorTest, TriggersMoveTheStateAlongTheWiredTransitions) {
    animator.Play("Idle");
    animator.AddTransition("Attack", "Attacking");
    animator.AddTransition("Attacking", "Done", "Idle");
    animator.AddTransition("Hit", "Hurt");
    animator.AddTransition("Attacking", "Hit", "Staggered"); // wins over the any-state one

    animator.SetTrigger("Attack");
    EXPECT_EQ(animator.currentState(), "Attacking");
    animator.SetTrigger("Hit");
    EXPECT_EQ(animator.currentState(), "Staggered");
    animator.SetTrigger("Hit");
    EXPECT_EQ(animator.currentState(), "Hurt");

    EXPECT_EQ(animator.triggers(), (Names{"Attack", "Hit", "Hit"}));
    EXPECT_EQ(animator.playedStates(), (Names{"Idle", "Attacking", "Staggered", "Hurt"}));
    EXPECT_FALSE(animator.IsTriggerSet("Hit")); // used up by the transitions
}

TEST_F(AnimatorTest, TriggerWithoutATransitionWaitsUntilAStateTakesItOrItIsReset) {
    animator.AddTransition("Attacking", "Done", "Idle");
    animator.AddTransition("Idle", "Victory", "Cheer");
    animator.Play("Walk");

    animator.SetTrigger("Done");
    EXPECT_EQ(animator.currentState(), "Walk");
    EXPECT_TRUE(animator.IsTriggerSet("Done"));
    // Entering Attacking takes the waiting trigger, and it is used once only.
    animator.Play("Attacking");
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_FALSE(animator.IsTriggerSet("Done"));
    animator.Play("Attacking");
    EXPECT_EQ(animator.currentState(), "Attacking");

    animator.Play("Walk");
    animator.SetTrigger("Victory");
    animator.ResetTrigger("Victory");
    animator.Play("Idle");
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_EQ(animator.playedStates(), (Names{"Walk", "Attacking", "Idle", "Attacking", "Walk", "Idle"}));
}

TEST_F(AnimatorTest, ACycleOfWaitingTriggersEnds) {
    animator.Play("A");
    animator.SetTrigger("x");
    animator.SetTrigger("y");
    animator.AddTransition("B", "x", "C");
    animator.AddTransition("C", "y", "B");
    animator.Play("B");
    EXPECT_EQ(animator.playedStates(), (Names{"A", "B", "C", "B"}));
}

TEST_F(AnimatorTest, ParametersReadBackAndDefaultToZero) {
    EXPECT_FALSE(animator.GetBool("Running"));
    EXPECT_EQ(animator.GetInteger("Combo"), 0);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0);
    animator.SetBool("Running", true);
    animator.SetInteger("Combo", 3);
    animator.SetFloat("Speed", 1.5f);
    animator.SetBool("Running", false);
    EXPECT_FALSE(animator.GetBool("Running"));
    EXPECT_EQ(animator.GetInteger("Combo"), 3);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 1.5f);
    EXPECT_TRUE(animator.currentState().empty());
}

TEST(ParticleSystemTest, PlaysOnEachEnableWhenPlayOnAwakeAndStopsWhenHidden) {
    TestWorld world;
    Object& effect = Object::Create("Sparks");
    auto& sparks = effect.AddComponent<engine::ParticleSystem>();
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_EQ(sparks.playCount(), 1);

    effect.SetActive(false);
    EXPECT_FALSE(sparks.isPlaying());
    effect.SetActive(true);
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_EQ(sparks.playCount(), 2);

    Object& quiet = Object::Create("Smoke");
    quiet.SetActive(false);
    auto& smoke = quiet.AddComponent<engine::ParticleSystem>();
    smoke.playOnAwake = false;
    quiet.SetActive(true);
    EXPECT_FALSE(smoke.isPlaying());
    smoke.Play();
    smoke.Stop();
    EXPECT_FALSE(smoke.isPlaying());
    EXPECT_EQ(smoke.playCount(), 1);
}

} // namespace
