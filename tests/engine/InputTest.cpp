/*
 * Checks when input reported from outside becomes visible to game code. Key presses and touches
 * are handed to Input at any time, but the queries show them only once RunFrames has started the
 * next frame, and they last for that frame alone. The tests therefore alternate between reporting,
 * running frames and asking.
 */
#include "engine/Input.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Touch;
using testing_support::TestWorld;

struct InputTest : ::testing::Test {
    // The two references below point into world, so it has to be declared first: members are
    // initialised in the order of declaration.
    TestWorld world;
    engine::Engine& engine = world.engine();
    Input& input = engine.input();
};

TEST_F(InputTest, KeyIsDownForExactlyTheFrameAfterItsPress) {
    input.PressKey(KeyCode::Escape);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape)); // not before the frame starts
    engine.RunFrames(1);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Return));
    engine.RunFrames(1);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Escape));
}

TEST_F(InputTest, PressesBeforeAFrameAreOneDownAndAPressDuringAFrameCountsForTheNext) {
    std::vector<bool> seen;
    int frame = 0;
    // The listener samples the key at the end of each frame, while that frame's input can still be
    // queried.
    engine.frameEnded.Add([&] {
        seen.push_back(input.GetKeyDown(KeyCode::Escape));
        if (++frame == 2)
            input.PressKey(KeyCode::Escape); // as the front end's back command may, mid-frame
    });
    input.PressKey(KeyCode::Escape);
    input.PressKey(KeyCode::Escape);
    input.PressKey(KeyCode::Space);
    engine.RunFrames(4);
    // The two early presses merge into frame 1, and the press made at the end of frame 2 shows up
    // in frame 3.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(InputTest, TouchesAreThoseReportedForTheFrame) {
    input.SetTouches({{3, {10, 20}, Touch::Phase::Began}, {7, {1, 2}, Touch::Phase::Moved}});
    EXPECT_EQ(input.touchCount(), 0);
    engine.RunFrames(1);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 7);
    EXPECT_EQ(input.GetTouch(1).position, (engine::Vector2{1, 2}));
    EXPECT_EQ(input.GetTouch(0).phase, Touch::Phase::Began);
    EXPECT_TRUE(world.log().entries().empty());

    // A bad index is logged and answered with a default touch.
    for (int index : {-1, 2}) {
        // With two touches the valid indexes are 0 and 1, so -1 and 2 lie just outside on either
        // side.
        const Touch touch = input.GetTouch(index);
        EXPECT_EQ(touch.fingerId, 0);
        EXPECT_EQ(touch.position, (engine::Vector2{}));
    }
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "GetTouch").size(), 2u);

    // Nothing reported for the next frame: no finger on the screen.
    engine.RunFrames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

} // namespace
