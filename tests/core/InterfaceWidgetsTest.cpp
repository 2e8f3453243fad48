/*
 * Drives small interface and effect components through simulated frames and reads back what they
 * did to transforms, cameras, materials and the log. A TestWorld supplies the engine, its input
 * and its clock, so a test sets touches or buttons, advances by frames or seconds, and then looks
 * at the result. Timed behaviour is checked just before and just after the expected moment.
 * Components that read their fields when they wake are put on an inactive object, configured, and
 * only then activated.
 */
#include "core/HPParticleScript.h"
#include "core/HudTransition.h"
#include "core/Rotate.h"
#include "core/TouchCamera.h"
#include "core/TouchTest.h"
#include "core/UICustomAnimations.h"
#include "core/UIOverrideForAllInShader.h"
#include "core/VFXProjectileShoot.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Rigidbody.h"
#include "engine/Text.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::Touch;
using engine::Vector2;
using testing_support::TestWorld;

// Ids follow the order in the list, so the first position is finger 0 in every frame. When a test
// drops the first of two fingers, the remaining one therefore takes over id 0, and the camera
// cannot tell the change from the id alone.
std::vector<Touch> Fingers(std::initializer_list<Vector2> positions) {
    std::vector<Touch> touches;
    int id = 0;
    for (Vector2 at : positions)
        touches.push_back({.fingerId = id++, .position = at, .phase = Touch::Phase::Moved});
    return touches;
}

struct TouchCameraTest : ::testing::Test {
    TestWorld world;
    // These members build on one another from top to bottom: the object needs the world's engine,
    // Build puts the control on the object, and the camera is looked up on it last. Reordering
    // them would break the set-up.
    engine::Object& view = engine::Object::Create("Main Camera");
    game::TouchCamera& control = game::TouchCamera::Build(view);
    engine::Camera& camera = *view.GetComponent<engine::Camera>();

    void Frame(std::initializer_list<Vector2> fingers) {
        world.engine().input().SetTouches(Fingers(fingers));
        world.engine().RunFrames(1);
    }
    engine::Vector3 at() const { return view.transform().position(); }
};

TEST_F(TouchCameraTest, OneFingerPansTheViewAfterTheFinger) {
    Frame({{100, 100}});
    EXPECT_EQ(at().x, 0); // the first touch only anchors
    Frame({{110, 100}});
    // The view is 2 × 5 = 10 units high over 1080 pixels, so 10 pixels are about 0.093 units. The
    // sign is negative because the camera moves against the finger, which keeps the picture under
    // it.
    EXPECT_NEAR(at().x, -10.0f * 5 / 1080 * 2, 1e-5f);
    EXPECT_NEAR(at().y, 0, 1e-6f);
}

TEST_F(TouchCameraTest, LiftingOneOfTwoFingersReanchorsWithoutAJump) {
    Frame({{100, 100}, {300, 100}});
    Frame({{100, 100}, {300, 100}});
    const engine::Vector3 before = at();
    // Going from two fingers to one must only set a new anchor. Measured from the old anchor at x
    // = 100, the 200 pixel gap would throw the view sideways.
    Frame({{300, 100}}); // the remaining finger is far from where the first one was
    EXPECT_NEAR(at().x, before.x, 1e-6f);
    EXPECT_NEAR(at().y, before.y, 1e-6f);
    Frame({{310, 100}});
    EXPECT_NEAR(at().x, before.x - 10.0f * 5 / 1080 * 2, 1e-5f);
}

TEST_F(TouchCameraTest, TwoFingersZoomAndTurnAboutTheScreenCentre) {
    struct Case {
        const char* name;
        Vector2 from[2];
        Vector2 to[2];
        float size;
        float turn;
    };
    // Size scales by old distance over new distance: fingers going from 200 to 400 pixels apart
    // give 5 × 200 / 400 = 2.5, and the reverse gives 10. In the last case the line between the
    // fingers swings from 0 to 90 degrees at the same distance, so the size holds and the camera
    // turns by -90.
    const Case cases[] = {
        {"spread to twice the distance zooms in",
         {{860, 540}, {1060, 540}},
         {{760, 540}, {1160, 540}},
         2.5f,
         0},
        {"pinch to half the distance zooms out", {{760, 540}, {1160, 540}}, {{860, 540}, {1060, 540}}, 10, 0},
        {"a quarter turn of the fingers", {{860, 540}, {1060, 540}}, {{960, 440}, {960, 640}}, 5, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one camera, so its pose is reset by hand. The empty frame then lifts the
        // fingers of the previous case, which makes the next pair anchor afresh instead of
        // counting as a huge pinch.
        view.transform().localPosition = {};
        view.transform().localEulerAngles = {};
        camera.orthographicSize = 5;
        Frame({});
        Frame({c.from[0], c.from[1]});
        Frame({c.to[0], c.to[1]});
        EXPECT_NEAR(camera.orthographicSize, c.size, 1e-4f);
        EXPECT_NEAR(view.transform().localEulerAngles.z, c.turn, 1e-3f);
        EXPECT_NEAR(at().x, 0, 1e-4f); // fingers centred on the screen: the centre stays put
        EXPECT_NEAR(at().y, 0, 1e-4f);
    }
}

TEST_F(TouchCameraTest, TwoFingersOnOneSpotLeaveTheViewFinite) {
    Frame({{500, 500}, {500, 500}});
    Frame({{500, 500}, {500, 500}});
    // The previous distance is zero, so no zoom ratio or angle can be formed from it. This frame
    // has to leave the size at 5 and serve only as the new anchor, and the next one doubles 200 to
    // 400 pixels for a size of 2.5.
    Frame({{400, 500}, {600, 500}});
    EXPECT_EQ(camera.orthographicSize, 5);
    EXPECT_TRUE(std::isfinite(at().x) && std::isfinite(view.transform().localEulerAngles.z));
    Frame({{300, 500}, {700, 500}}); // and pinching works again from there
    EXPECT_NEAR(camera.orthographicSize, 2.5f, 1e-4f);
}

TEST(TouchTestTest, TwoFingersScaleTheCanvasByTheirSpreadNeverBelowATenth) {
    struct Case {
        float scale;
        int fingers;
        float spread; // change of distance since the last frame
        float expected;
    };
    // The expected values follow scale + spread / 2: 1 + 2 / 2 = 2 and 2 - 2 / 2 = 1, while 0.2 -
    // 10 / 2 is negative and stops at 0.1. One or three fingers leave the scale alone.
    const Case cases[] = {{1, 2, 2, 2}, {2, 2, -2, 1}, {0.2f, 2, -10, 0.1f}, {1, 1, 4, 1}, {1, 3, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.fingers << " " << c.spread);
        TestWorld world;
        game::TouchTest& zoom = game::TouchTest::Build(engine::Object::Create("Canvas"));
        zoom.canvas->scaleFactor = c.scale;
        std::vector<Touch> touches;
        for (int i = 0; i < c.fingers; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            // Position and delta must agree, because the previous distance is worked out from
            // both. A spread of 2 puts the fingers at 449 and 551 with deltas of -1 and 1, so the
            // distance grew from 100 to 102. A third finger shares the second one's place.
            touches.push_back({.fingerId = i,
                               .position = {500 + side * (50 + c.spread / 2), 300},
                               .phase = Touch::Phase::Moved,
                               .deltaPosition = {side * c.spread / 2, 0}});
        }
        world.engine().input().SetTouches(touches);
        world.engine().RunFrames(1);
        EXPECT_NEAR(zoom.canvas->scaleFactor, c.expected, 1e-5f);
    }
}

struct ProjectileShootTest : ::testing::Test {
    TestWorld world;
    // Handles are kept instead of pointers because they turn false once their object is destroyed,
    // which lets a test check that muzzles and shots are cleaned up. The template callbacks below
    // append to these lists whenever an instance is created.
    std::vector<engine::Handle<engine::Object>> muzzles;
    std::vector<engine::Handle<engine::Object>> shots;
    game::VFXProjectileShoot* shooter = nullptr;

    void SetUp() override {
        engine::Resources& resources = world.engine().resources();
        resources.RegisterTemplate("Test/Muzzle",
                                   [this](engine::Object& root) { muzzles.emplace_back(&root); });
        resources.RegisterTemplate("Test/Projectile", [this](engine::Object& root) {
            root.AddComponent<engine::Rigidbody>();
            shots.emplace_back(&root);
        });
        shooter = &game::VFXProjectileShoot::Build(engine::Object::Create("Shooter"));
        shooter->muzzleEffect = "Test/Muzzle";
        shooter->projectile = "Test/Projectile";
        shooter->originPoint->transform().localPosition = {1, 2, 0};
        shooter->originPoint->transform().localEulerAngles = {0, 90, 0}; // facing along x
    }
};

TEST_F(ProjectileShootTest, ShotLeavesHalfASecondAfterItsMuzzleWithAnImpulseForward) {
    world.engine().input().PressButton("Fire1");
    world.engine().RunFrames(1);
    ASSERT_EQ(muzzles.size(), 1u);
    EXPECT_EQ(muzzles[0]->transform().position(), (engine::Vector3{1, 2, 0}));
    // The origin was turned by 90 about y, yet the muzzle effect is expected to carry that angle
    // on z.
    EXPECT_EQ(muzzles[0]->transform().localEulerAngles.z, 90);
    // The two runs bracket the half-second delay: there is no shot after about 0.48 s, and one
    // after about 0.52 s.
    world.engine().RunFor(0.48);
    EXPECT_TRUE(shots.empty());
    world.engine().RunFor(0.04);
    ASSERT_EQ(shots.size(), 1u);
    const auto& pushes = shots[0]->GetComponent<engine::Rigidbody>()->pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].mode, engine::ForceMode::Impulse);
    // Forward is the z axis turned by 90 degrees about y, so the whole impulse of 10 lies along x
    // and z is zero up to rounding.
    EXPECT_NEAR(pushes[0].force.x, 10, 1e-4f);
    EXPECT_NEAR(pushes[0].force.z, 0, 1e-4f);
    world.engine().RunFor(2.1);
    EXPECT_FALSE(muzzles[0]);
    EXPECT_FALSE(shots[0]);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ProjectileShootTest, FiresAtMostItsRatePerSecond) {
    shooter->fireRate = 2;
    // A button press counts for one frame, so pressing again at each frame's end imitates holding
    // it down. The separate press below covers the first frame, before the handler has run.
    auto press = world.engine().frameEnded.Add([&] { world.engine().input().PressButton("Fire1"); });
    world.engine().input().PressButton("Fire1");
    world.engine().RunFor(1.0); // held down for a whole second
    // At 2 shots per second they are 0.5 s apart, so the first second holds those at about 0 and
    // 0.5 s, and the next half second adds the third.
    EXPECT_EQ(muzzles.size(), 2u);
    world.engine().RunFor(0.5);
    EXPECT_EQ(muzzles.size(), 3u);
    world.engine().frameEnded.Remove(press);
}

TEST_F(ProjectileShootTest, WithoutAProjectileOrOriginAShotOnlyLogs) {
    shooter->projectile.clear();
    world.engine().input().PressButton("Fire1");
    // The run goes past the half-second delay, so an absent shot means it was refused and not
    // merely still waiting. The muzzle effect appears all the same, since it comes first.
    world.engine().RunFor(0.6);
    EXPECT_EQ(muzzles.size(), 1u);
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(world.log().Faults().size(), 1u);
}

// A behaviour gets its scene's values before Awake when its object is activated after they are set.
template <class T> T& AddInactive(engine::Object& object) {
    // Deactivating has to come before the component is added, or Awake would run with default
    // fields. The caller must activate the object itself after setting them.
    object.SetActive(false);
    return object.AddComponent<T>();
}

TEST(UICustomAnimationsTest, MissionPanelHidesOneSecondAfterEachShowing) {
    TestWorld world;
    engine::Object& panel = engine::Object::Create("Mission");
    panel.transform().localPosition = {3, 1, 0};
    AddInactive<game::UICustomAnimations>(panel).missionUI = true;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        panel.SetActive(true);
        // The panel starts 2 units to the left of its place at x = 3 and slides in.
        EXPECT_NEAR(panel.transform().localPosition.x, 1, 1e-5f); // it enters from the left
        world.engine().RunFor(0.98);
        EXPECT_TRUE(panel.activeSelf());
        world.engine().RunFor(0.04);
        EXPECT_FALSE(panel.activeSelf());
        // Hiding must put the panel back at x = 3. If it stayed where the animation left it, the
        // second pass would start from a shifted place and the panel would wander with each
        // showing.
        EXPECT_NEAR(panel.transform().localPosition.x, 3, 1e-5f);
    }
}

TEST(UICustomAnimationsTest, TopBarEntersFromAboveOnceWhenCreated) {
    TestWorld world;
    engine::Object& bar = engine::Object::Create("TopHud");
    bar.transform().localPosition = {0, 4, 0};
    AddInactive<game::UICustomAnimations>(bar).topHud = true;
    bar.SetActive(true);
    EXPECT_NEAR(bar.transform().localPosition.y, 6, 1e-5f);
    world.engine().RunFor(1.05);
    EXPECT_NEAR(bar.transform().localPosition.y, 4, 1e-5f);
    // Unlike the mission panel, the bar makes its entrance only on its first activation. A replay
    // would put it back at y = 6 here.
    bar.SetActive(false);
    bar.SetActive(true); // shown again: the bar does not move
    EXPECT_NEAR(bar.transform().localPosition.y, 4, 1e-5f);
}

TEST(UIOverrideForAllInShaderTest, DrivesItsOwnCopyOfTheMaterialEveryFrame) {
    TestWorld world;
    auto shared = std::make_shared<engine::Material>("AllIn1SpriteShader");
    engine::Object& object = engine::Object::Create("Gem");
    object.SetActive(false);
    game::UIOverrideForAllInShader& shader = game::UIOverrideForAllInShader::Build(object);
    // The shared material is set while the object is inactive, because the private copy is made
    // from it on activation.
    shader.defaultMaterial = shared;
    object.SetActive(true);
    const auto& own = object.GetComponent<engine::Image>()->material;
    ASSERT_TRUE(own);
    EXPECT_NE(own, shared);
    EXPECT_TRUE(own->IsKeywordEnabled("SHADOW_ON"));
    shader.enableShine = true;
    shader.shineWidth = 0.3f;
    // Field changes reach the material only when a frame runs, so a frame is needed after each
    // switch. Turning an effect off must also remove its keyword, not just stop updating it.
    world.engine().RunFrames(1);
    EXPECT_TRUE(own->IsKeywordEnabled("SHINE_ON"));
    EXPECT_FALSE(own->IsKeywordEnabled("COLORRAMP_ON"));
    EXPECT_EQ(own->GetFloat("_ShineWidth"), 0.3f);
    shader.enableShine = false;
    world.engine().RunFrames(1);
    EXPECT_FALSE(own->IsKeywordEnabled("SHINE_ON"));
    EXPECT_TRUE(shared->keywords().empty()); // the shared material is left as it was
}

TEST(HPParticleScriptTest, GoesOnceAlphaIsUnderTheThreshold) {
    struct Case {
        float alpha;
        double aliveAt; // still there (negative: not even at the first physics step)
        double goneBy;
    };
    // From 2 with speed 1 and 0.02 s steps, Alpha - 1 = 0.98^n falls under 0.1 at the 114th step (2.28 s).
    const Case cases[] = {{1, -1, 0.03}, {2, 2.2, 2.35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        TestWorld world;
        game::HPParticleScript& label = game::HPParticleScript::Build(engine::Object::Create("HP"));
        label.Alpha = c.alpha;
        // The label destroys its own object, so the test watches a handle. The label reference
        // must not be used after the run below.
        engine::Handle<engine::Object> object = &label.gameObject();
        if (c.aliveAt > 0) {
            world.engine().RunFor(c.aliveAt);
            ASSERT_TRUE(object);
            EXPECT_NEAR(object->transform().localPosition.x, -1.6f, 1e-5f);
            EXPECT_GT(object->Find("HPLabel")->GetComponent<engine::Text>()->color.a, 1.1f);
        }
        // Only the remaining time is run: 2.35 - 2.2 = 0.15 s for the second case. A negative
        // aliveAt counts as 0, so the first case runs its full 0.03 s, which covers one physics
        // step.
        world.engine().RunFor(c.goneBy - std::max(0.0, c.aliveAt));
        EXPECT_FALSE(object);
    }
}

TEST(HudTransitionTest, HeaderDropsAndItsShieldsHideAfterTwoSeconds) {
    TestWorld world;
    engine::Object& header = engine::Object::Create("Header");
    header.SetActive(false); // as a scene builds it: Awake once the shields are set
    game::HudTransition::Build(header);
    header.SetActive(true);
    // By 1.9 s the header has already dropped to y = -150 with its shields still showing. The
    // further 0.15 s crosses the two-second mark at which they hide.
    world.engine().RunFor(1.9);
    EXPECT_NEAR(header.transform().localPosition.y, -150, 1e-3f);
    EXPECT_TRUE(header.Find("LeftShild")->activeSelf());
    world.engine().RunFor(0.15);
    EXPECT_FALSE(header.Find("LeftShild")->activeSelf());
    EXPECT_FALSE(header.Find("RightShild")->activeSelf());
}

TEST(RotateTest, TurnsAHundredDegreesASecondAboutTheVerticalAxis) {
    TestWorld world;
    engine::Object& object = engine::Object::Create("Coin");
    object.transform().localEulerAngles = {10, 20, 30};
    game::Rotate::Build(object);
    world.engine().RunFor(1.5);
    // The turn is added to the starting angle: 100 × 1.5 = 150 on top of 20. The tolerance allows
    // for rounding summed over many frames, while x must not change at all.
    EXPECT_NEAR(object.transform().localEulerAngles.y, 20 + 150, 1e-2f);
    EXPECT_EQ(object.transform().localEulerAngles.x, 10);
}

} // namespace
