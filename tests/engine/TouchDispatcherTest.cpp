// Touches reaching the objects whose colliders they begin on, through the main camera.
#include "engine/TouchDispatcher.h"
#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Touch;
using Phase = engine::Touch::Phase;

// Writes what it hears as "name down", "name drag", "name up".
struct Recorder : engine::Behaviour, engine::TouchHandler {
    // Must be set before a touch arrives, since the handlers use it unchecked; Box does so as it
    // adds the component.
    std::vector<std::string>* heard = nullptr;
    void OnTouchDown(const Touch&) override { heard->push_back(gameObject().name() + " down"); }
    void OnTouchDrag(const Touch&) override { heard->push_back(gameObject().name() + " drag"); }
    void OnTouchUp(const Touch&) override { heard->push_back(gameObject().name() + " up"); }
};

struct TouchDispatcherTest : ::testing::Test {
    testing_support::TestWorld world;
    engine::Engine& engine = world.engine();
    std::vector<std::string> heard;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        engine.scenes().Register("Board", [this](engine::Scene& scene) {
            // Filled in by the builder, so camera is null until the builder runs during Open.
            camera = &scene.CreateObject("Main Camera").AddComponent<engine::Camera>();
            // Boxes are 2 by 2 around their centres: Back spans x -1 to 1, Front -0.5 to 1.5 and
            // Side 3 to 5. Back and Front overlap from -0.5 to 1, where the sorting order decides.
            Box(scene, "Back", {0, 0}, 0);
            Box(scene, "Front", {0.5f, 0}, 3);
            Box(scene, "Side", {4, 0}, 0);
        });
        world.Open("Board");
    }
    void Box(engine::Scene& scene, const char* name, engine::Vector2 at, int order) {
        engine::Object& box = scene.CreateObject(name);
        box.transform().localPosition = {at.x, at.y, 0};
        box.AddComponent<engine::SpriteRenderer>().sortingOrder = order;
        box.AddComponent<engine::BoxCollider2D>().size = {2, 2};
        box.AddComponent<Recorder>().heard = &heard;
    }
    engine::Object& Find(const char* name) { return *engine.scenes().FindObject(name); }
    // One frame with one finger at a world point.
    void Frame(engine::Vector2 world, Phase phase, int finger = 1) {
        // The world point goes to the screen here and the dispatcher has to bring it back, so
        // these tests exercise the camera conversion as well.
        engine.input().SetTouches({{finger, camera->WorldToScreenPoint({world.x, world.y, 0}), phase}});
        engine.RunFrames(1);
    }
};

TEST_F(TouchDispatcherTest, ScreenAndWorldPointsMeetThroughTheCamera) {
    // 1080 pixels show 10 units: the centre of the screen is the camera's place.
    EXPECT_EQ(camera->WorldToScreenPoint({0, 0, 0}), (engine::Vector2{960, 540}));
    // At 108 pixels a unit, 5 units are 540 pixels: 960 + 540 = 1500 and 540 + 540 = 1080.
    const engine::Vector2 corner = camera->WorldToScreenPoint({5, 5, 0});
    EXPECT_NEAR(corner.x, 1500, 1e-2);
    EXPECT_NEAR(corner.y, 1080, 1e-2);
    camera->transform().localPosition = {2, 1, -10};
    // That pixel lies 5 units right of and above the centre, so with the camera at (2, 1) it is
    // (7, 6).
    const engine::Vector3 world = camera->ScreenToWorldPoint({1500, 1080});
    EXPECT_NEAR(world.x, 7, 1e-4);
    EXPECT_NEAR(world.y, 6, 1e-4);
    camera->transform().localEulerAngles.z = 90;
    // With the camera turned, a round trip suffices: both directions must apply the same rotation,
    // or the pixel does not return.
    const engine::Vector2 back = camera->WorldToScreenPoint(camera->ScreenToWorldPoint({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-2);
    EXPECT_NEAR(back.y, 200, 1e-2);
}

// The box turns and scales with its object.
TEST_F(TouchDispatcherTest, ABoxIsHitInsideItsTurnedAndScaledArea) {
    auto* box = Find("Side").GetComponent<engine::BoxCollider2D>();
    // Centred on (4, 0), the box covers x 2 to 6 and y -0.5 to 0.5. A 90 degree turn makes that x
    // 3.5 to 4.5 and y -2 to 2, and doubling the scale makes it x 0 to 8. Most of the points lie
    // 0.1 from one of these edges.
    box->size = {4, 1};
    struct Case {
        engine::Vector2 point;
        float angle;
        float scale;
        bool hit;
    };
    for (const Case& c :
         {Case{{5.9f, 0}, 0, 1, true}, Case{{6.1f, 0}, 0, 1, false}, Case{{4, 0.6f}, 0, 1, false},
          Case{{4, 1.9f}, 90, 1, true}, Case{{5.9f, 0}, 90, 1, false}, Case{{7.9f, 0}, 0, 2, true},
          Case{{8.1f, 0}, 0, 2, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.point.x << "," << c.point.y << " at " << c.angle << " x" << c.scale);
        box->transform().localEulerAngles.z = c.angle;
        box->transform().localScale = {c.scale, c.scale, 1};
        EXPECT_EQ(box->OverlapPoint(c.point), c.hit);
    }
}

TEST_F(TouchDispatcherTest, ATouchBelongsToTheTopmostColliderUntilItEnds) {
    Frame({0.2f, 0}, Phase::Began); // Back and Front overlap here; Front lies higher
    Frame({3.8f, 0}, Phase::Moved); // over Side now, still Front's
    // A resting finger is reported as a drag too, and a canceled touch as an up, so a handler that
    // got a down also gets its end.
    Frame({3.8f, 0}, Phase::Stationary);
    Frame({3.8f, 0}, Phase::Ended);
    Frame({3.8f, 0}, Phase::Began);
    Frame({3.8f, 0}, Phase::Canceled);
    EXPECT_EQ(heard, (std::vector<std::string>{"Front down", "Front drag", "Front drag", "Front up",
                                               "Side down", "Side up"}));
}

TEST_F(TouchDispatcherTest, SwitchedOffCollidersAndBehavioursHearNothing) {
    Find("Front").GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    // With Front's collider off, the same point falls through to Back.
    Frame({0.2f, 0}, Phase::Began);
    Frame({0.2f, 0}, Phase::Ended);
    Find("Side").GetComponent<Recorder>()->SetEnabled(false);
    Frame({4, 0}, Phase::Began);
    Frame({4, 0}, Phase::Ended);
    Find("Back").SetActive(false);
    Frame({-0.5f, 0}, Phase::Began);
    Frame({-0.5f, 0}, Phase::Ended);
    Frame({9, 4}, Phase::Began); // nothing there
    EXPECT_EQ(heard, (std::vector<std::string>{"Back down", "Back up"}));
}

// A touch keeps its object even when the collider goes off meanwhile; a finger that is no longer
// reported has lifted, and two fingers each keep their own object.
TEST_F(TouchDispatcherTest, FingersKeepTheirObjectsAndAFingerNoLongerReportedIsLifted) {
    Frame({0.2f, 0}, Phase::Began, 1);
    Find("Front").GetComponent<engine::BoxCollider2D>()->SetEnabled(false);
    engine.input().SetTouches({{1, camera->WorldToScreenPoint({0.2f, 0, 0}), Phase::Moved},
                               {2, camera->WorldToScreenPoint({4, 0, 0}), Phase::Began}});
    engine.RunFrames(1);
    // Finger 1 is missing from this list, which counts as its lift: Front gets its up in this
    // frame, after Side's drag.
    engine.input().SetTouches({{2, camera->WorldToScreenPoint({4, 0, 0}), Phase::Stationary}});
    engine.RunFrames(1);
    // No touches are set for this frame. A list serves one frame, so finger 2 counts as lifted as
    // well.
    engine.RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Front down", "Front drag", "Side down", "Side drag",
                                               "Front up", "Side up"}));
}

// Without a camera no screen point is known in the world.
TEST_F(TouchDispatcherTest, WithoutACameraNoColliderIsHit) {
    // Taken while the camera is on. The point lies on both Back and Front, so with a camera the
    // touch would be heard.
    const engine::Vector2 screen = camera->WorldToScreenPoint({0, 0, 0});
    camera->SetEnabled(false);
    engine.input().SetTouches({{1, screen, Phase::Began}});
    engine.RunFrames(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(engine::Camera::Main(), nullptr);
}

} // namespace
