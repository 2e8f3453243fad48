/*
 * Pins down engine behaviour that does not belong to a single widget: copied materials, impulses
 * on bodies, directions from Euler angles, named button presses and lookup of objects by name.
 * Tests that create objects or read input open with a TestWorld, which stays alive until the test
 * ends. The button test steps time by hand with RunFrames, because its result depends on which
 * frame is current; the others check right after each change.
 */
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using testing_support::TestWorld;

// Compares with a tolerance because float sines and cosines of right angles leave tiny residues,
// so an exact zero can't be expected.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(WidgetSupportTest, MaterialCopyKeepsItsOwnKeywordsAndProperties) {
    engine::Material shared("AllIn1SpriteShader");
    shared.EnableKeyword("SHADOW_ON");
    shared.SetFloat("_ShineWidth", 0.1f);
    // The copy is taken after the keyword and the width are set, so it starts with both. The
    // checks on shared below would fail if the two materials used the same storage.
    engine::Material own = shared;
    own.DisableKeyword("SHADOW_ON");
    own.EnableKeyword("SHINE_ON");
    own.SetFloat("_ShineWidth", 0.4f);
    EXPECT_TRUE(shared.IsKeywordEnabled("SHADOW_ON"));
    EXPECT_FALSE(shared.IsKeywordEnabled("SHINE_ON"));
    EXPECT_EQ(shared.GetFloat("_ShineWidth"), 0.1f);
    EXPECT_FALSE(own.IsKeywordEnabled("SHADOW_ON"));
    EXPECT_EQ(own.GetFloat("_ShineWidth"), 0.4f);
    EXPECT_FALSE(own.GetColor("_ShineColor")); // never set
    own.DisableKeyword("NEVER_ON");            // disabling an unknown keyword is harmless
}

TEST(WidgetSupportTest, RigidbodyImpulseChangesVelocityByMassAndForceOnlyRecords) {
    TestWorld world;
    auto& body = engine::Object::Create("Ball").AddComponent<engine::Rigidbody>();
    // A mass of 2 shows the division: an impulse of 10 along z gives a speed of 10 / 2 = 5.
    body.mass = 2;
    body.AddForce({0, 0, 10}, engine::ForceMode::Impulse);
    // No mode is passed, so this push is added to pushes() but leaves the velocity at 5.
    body.AddForce({5, 0, 0});
    ExpectNear(body.velocity, {0, 0, 5});
    // Stops the test on a wrong count, since the next checks index elements 0 and 1.
    ASSERT_EQ(body.pushes().size(), 2u);
    EXPECT_EQ(body.pushes()[0].mode, engine::ForceMode::Impulse);
    ExpectNear(body.pushes()[1].force, {5, 0, 0});
    body.mass = 0;
    body.AddForce({1, 1, 1}, engine::ForceMode::Impulse); // no division by a zero mass
    ExpectNear(body.velocity, {0, 0, 5});
}

TEST(WidgetSupportTest, ForwardFollowsTheEulerAngles) {
    TestWorld world;
    struct Case {
        Vector3 angles;
        Vector3 forward;
    };
    // Angles are in degrees. Pitching by 90 looks down, and rolling about z leaves forward alone.
    // The last case fixes the order: pitching by -90 first gives straight up, which the yaw of 90
    // can't move, while yaw first would end at (1, 0, 0).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},  {{0, 90, 0}, {1, 0, 0}},   {{90, 0, 0}, {0, -1, 0}},
        {{0, 0, 90}, {0, 0, 1}}, {{0, 180, 0}, {0, 0, -1}}, {{-90, 90, 0}, {0, 1, 0}},
    };
    engine::Object& object = engine::Object::Create("Origin");
    for (const Case& c : cases) {
        object.transform().localEulerAngles = c.angles;
        ExpectNear(object.transform().forward(), c.forward);
    }
    object.transform().localEulerAngles = {0, 0, 90}; // the view turned a quarter: its right is up
    ExpectNear(object.transform().TransformDirection({1, 0, 0}), {0, 1, 0});
}

TEST(WidgetSupportTest, NamedButtonIsDownForTheOneFrameAfterItsPress) {
    TestWorld world;
    engine::Input& input = world.engine().input();
    input.PressButton("Fire1");
    // A press is not visible in the frame that makes it; it shows once the next frame has run.
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    world.engine().RunFrames(1);
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_FALSE(input.GetButtonDown("Fire2"));
    world.engine().RunFrames(1);
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
}

TEST(WidgetSupportTest, FindObjectFindsActiveObjectsByNameAtAnyDepth) {
    TestWorld world;
    engine::Object& root = engine::Object::Create("Hud");
    engine::Object& hidden = root.AddChild("Panel");
    // Only the panel is switched off, not the StatsPanel below it, so the lookup has to take
    // ancestors into account.
    hidden.SetActive(false);
    hidden.AddChild("StatsPanel");
    engine::Object& deep = root.AddChild("Frame").AddChild("Inner").AddChild("StatsPanel");
    engine::SceneManager& scenes = world.engine().scenes();
    EXPECT_EQ(scenes.FindObject("StatsPanel"), &deep); // the one under the hidden panel does not count
    EXPECT_EQ(scenes.FindObject("Missing"), nullptr);
    deep.SetActive(false);
    EXPECT_EQ(scenes.FindObject("StatsPanel"), nullptr);
}

} // namespace
