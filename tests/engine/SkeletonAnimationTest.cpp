/*
 * Checks that an animation component keeps one current animation per track, refuses names missing
 * from the list it was given and can begin with a preset one. No frames are run, so the tests look
 * at recorded state, not at motion.
 */
#include "engine/SkeletonAnimation.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Object;
using engine::SkeletonAnimation;
using Entry = SkeletonAnimation::Entry;
using testing_support::TestWorld;

TEST(SkeletonAnimationTest, TracksPlayWhatWasSetAndRefuseAnimationsTheSkeletonLacks) {
    TestWorld world;
    auto& animation = Object::Create("Barbarian").AddComponent<SkeletonAnimation>();
    animation.skeletonData = "Barbarian_Skeleton";
    animation.animations = {"Idle", "Attack"};

    EXPECT_EQ(animation.CurrentAnimation(), "");
    EXPECT_TRUE(animation.SetAnimation(0, "Idle", true));
    EXPECT_TRUE(animation.SetAnimation(1, "Attack", false));
    EXPECT_FALSE(animation.SetAnimation(0, "Dance", true)); // not on this skeleton: track 0 keeps Idle
    EXPECT_FALSE(animation.SetAnimation(0, "", true));
    // One error for each refused call: the unlisted name and the empty one.
    EXPECT_EQ(world.log().Of(engine::LogType::Error).size(), 2u);

    EXPECT_EQ(animation.CurrentAnimation(0), "Idle");
    EXPECT_TRUE(animation.IsLooping(0));
    EXPECT_EQ(animation.CurrentAnimation(1), "Attack");
    EXPECT_FALSE(animation.IsLooping(1));
    animation.ClearTrack(1);
    EXPECT_EQ(animation.CurrentAnimation(1), "");
    // The history holds accepted calls in order; clearing track 1 does not remove its entry, and
    // refused calls leave none.
    EXPECT_EQ(animation.played(), (std::vector<Entry>{{0, "Idle", true}, {1, "Attack", false}}));

    animation.SetSkin("Barbarian_Skin_Rare");
    EXPECT_EQ(animation.skin(), "Barbarian_Skin_Rare");
}

TEST(SkeletonAnimationTest, AModelBuiltFromATemplateStartsOnItsStartingAnimation) {
    TestWorld world;
    world.engine().resources().RegisterTemplate("Units/Test", [](Object& root) {
        auto& animation = root.AddComponent<SkeletonAnimation>();
        // Set after AddComponent returns, so the component has to read it later, once the
        // template's builder is done. No animation list is given here, and Idle is still accepted.
        animation.startingAnimation = "Idle";
    });
    Object* model = world.engine().resources().Instantiate("Units/Test");
    ASSERT_NE(model, nullptr);
    const auto* animation = model->GetComponent<SkeletonAnimation>();
    EXPECT_EQ(animation->CurrentAnimation(), "Idle");
    EXPECT_TRUE(animation->IsLooping());
}

} // namespace
