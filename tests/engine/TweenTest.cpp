/*
 * Moves values over time with tweens and checks them at chosen moments: midway within a tolerance,
 * at the end by exact equality. The fixture owns a world, one box and a completion counter; a test
 * starts a tween, advances the engine's time and reads the box or a captured value. Other cases
 * cover tweens that end early, through cancelling, a destroyed target or a throwing callback.
 * Shakes are sampled in worlds of their own so that two runs can be compared.
 */
#include "engine/Tween.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::Object;
using engine::Tween;
using engine::TweenHandle;
using engine::Vector3;
using testing_support::TestWorld;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct TweenTest : ::testing::Test {
    // Members are initialised in this order: the world must exist before engine and tweens can
    // refer to it and before Object::Create has an engine to create in.
    TestWorld world;
    engine::Engine& engine = world.engine();
    engine::TweenRunner& tweens = engine.tweens();
    Object& box = Object::Create("Box");
    // Refers into box's transform, so it must not be read once a test has destroyed box.
    Vector3& position = box.transform().localPosition;
    int completions = 0;
    std::function<void()> Count() {
        return [this] { ++completions; };
    }
};

TEST_F(TweenTest, MoveByCoversTheOffsetOverTheTimeAndEndsExactlyOnceOnTheEnd) {
    // Values that do not add up exactly in floats: the end must still be start + offset to the bit.
    const Vector3 start{0.1f, -0.7f, 3.3f};
    const Vector3 offset{0.2f, 1.9f, -0.6f};
    position = start;
    TweenHandle move = Tween::MoveBy(box, offset, 1.0).OnComplete(Count());
    EXPECT_TRUE(move.IsRunning());
    EXPECT_EQ(tweens.RunningCount(), 1u);

    engine.RunFor(0.5);
    ExpectNear(position, start + offset * 0.5f);
    EXPECT_EQ(completions, 0);

    engine.RunFor(0.5);
    EXPECT_EQ(position, start + offset);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(move.IsRunning());
    EXPECT_EQ(tweens.RunningCount(), 0u);

    engine.RunFor(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(position, start + offset);
    EXPECT_TRUE(world.log().entries().empty());
}

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleAndRealTimeIgnoresIt) {
    struct Case {
        double timeScale;
        bool realTime;
        float fractionAfterOneSecond; // of a two-second tween
    };
    // One second at scale 0.5 is half a second of game time, a quarter of the two-second tween; in
    // real time it is still half.
    const std::vector<Case> cases{
        {1, false, 0.5f}, {0.5, false, 0.25f}, {0, false, 0.0f}, {0.5, true, 0.5f}, {0, true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeScale) + (c.realTime ? " real" : " game"));
        engine.clock().SetTimeScale(c.timeScale);
        // Outside the range 0 to 10, so the expected 0 at scale 0 shows that the callback runs
        // even while game time stands still.
        float value = -1;
        TweenHandle tween =
            Tween::Value(0, 10, 2.0, [&value](float v) { value = v; }).SetRealTime(c.realTime);
        engine.RunFor(1);
        EXPECT_NEAR(value, 10 * c.fractionAfterOneSecond, 1e-3f);
        EXPECT_TRUE(tween.IsRunning());
        // The callback writes to value, which ends with this iteration; a tween left running would
        // write through a dead reference.
        tween.Cancel();
    }
}

TEST_F(TweenTest, EaseShapesTheWayAndTheEndStaysExact) {
    TweenHandle move = Tween::MoveTo(box, {8, 0, 0}, 1.0).SetEase(Ease::InQuad);
    engine.RunFor(0.5);
    // InQuad squares the progress: 0.5 * 0.5 * 8 = 2.
    EXPECT_NEAR(position.x, 2.0f, 1e-3f);
    engine.RunFor(0.5);
    EXPECT_EQ(position, (Vector3{8, 0, 0}));
    EXPECT_FALSE(move.IsRunning());

    // From far away an interpolation at 1 lands beside a small target; the end is set, not computed.
    position = {1e8f, -3e7f, 5};
    // Floats near 1e8 are 8 apart, so 0.1 - 1e8 rounds to -1e8 and adding the start again gives 0
    // instead of 0.1.
    Tween::MoveTo(box, {0.1f, 0.3f, -0.7f}, 1.0).SetEase(Ease::OutElastic);
    engine.RunFor(1);
    EXPECT_EQ(position, (Vector3{0.1f, 0.3f, -0.7f}));
}

TEST_F(TweenTest, DelayWaitsAndTheMotionStartsFromWhereTheObjectIsThen) {
    TweenHandle move = Tween::MoveBy(box, {10, 0, 0}, 1.0).SetDelay(0.5).OnComplete(Count());
    engine.RunFor(0.4);
    EXPECT_EQ(position, (Vector3{}));
    EXPECT_TRUE(move.IsRunning());
    // Moved by something else during the delay: the tween goes on from there.
    position = {1, 0, 0};
    // The first 0.1 completes the delay and 0.5 is half the motion: 1 + 10 * 0.5 = 6.
    engine.RunFor(0.1 + 0.5);
    ExpectNear(position, {6, 0, 0});
    engine.RunFor(0.5);
    EXPECT_EQ(position, (Vector3{11, 0, 0}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroOrNegativeDurationFinishesOnTheNextFrame) {
    Tween::MoveTo(box, {3, 4, 5}, 0).OnComplete(Count());
    Tween::ScaleTo(box, {2, 2, 2}, -1).OnComplete(Count());
    EXPECT_EQ(position, (Vector3{}));
    // A millisecond is enough, since a duration of zero or less leaves no time to run. Until this
    // step the position is untouched.
    engine.Tick(0.001);
    EXPECT_EQ(position, (Vector3{3, 4, 5}));
    EXPECT_EQ(box.transform().localScale, (Vector3{2, 2, 2}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenTest, MoveFromJumpsAtOnceAndComesBackWhereItStood) {
    position = {5, 5, 0};
    Tween::MoveFrom(box, {-5, 5, 0}, 1.0).OnComplete(Count());
    // No frame has run yet, so the jump happens in MoveFrom itself, which must remember the old
    // place as its end.
    EXPECT_EQ(position, (Vector3{-5, 5, 0}));
    engine.RunFor(0.5);
    ExpectNear(position, {0, 5, 0});
    engine.RunFor(0.5);
    EXPECT_EQ(position, (Vector3{5, 5, 0}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    Object& other = Object::Create("Other");
    TweenHandle onBox = Tween::MoveBy(box, {10, 0, 0}, 1.0).OnComplete(Count());
    TweenHandle onOther = Tween::Shake(other, {1, 1, 0}, 1.0).OnComplete(Count());
    engine.RunFor(0.25);
    engine::Destroy(box);
    EXPECT_TRUE(onBox.IsRunning()); // the object is there until the end of the frame
    engine.RunFrames(1);
    EXPECT_FALSE(onBox.IsRunning());
    EXPECT_TRUE(onOther.IsRunning());
    EXPECT_EQ(tweens.RunningCount(), 1u);
    // Its handle stays harmless.
    onBox.SetEase(Ease::OutBack).SetDelay(0).OnComplete(Count());
    engine.RunFor(1);
    EXPECT_EQ(completions, 1); // only the shake's
    EXPECT_TRUE(world.log().entries().empty());
}

TEST_F(TweenTest, CancelStopsWhereItIsWithoutCompletion) {
    Object& other = Object::Create("Other");
    TweenHandle move = Tween::MoveBy(box, {10, 0, 0}, 1.0).OnComplete(Count());
    // A second tween on the same box, which move.Cancel() does not address; CancelAll(box) stops
    // it before it reaches 3.
    Tween::ScaleTo(box, {3, 3, 3}, 1.0).OnComplete(Count());
    TweenHandle kept = Tween::MoveBy(other, {1, 0, 0}, 1.0).OnComplete(Count());
    engine.RunFor(0.5);
    move.Cancel();
    move.Cancel();
    EXPECT_FALSE(move.IsRunning());
    const Vector3 stopped = position;
    engine.RunFor(0.25);
    EXPECT_EQ(position, stopped);

    Tween::CancelAll(box);
    engine.RunFor(1);
    EXPECT_EQ(position, stopped);
    EXPECT_LT(box.transform().localScale.x, 3);
    EXPECT_EQ(other.transform().localPosition, (Vector3{1, 0, 0}));
    EXPECT_EQ(completions, 1); // the one on the other object
    EXPECT_FALSE(kept.IsRunning());
    // A default handle and one outliving its engine's tweens do nothing.
    TweenHandle none;
    none.Cancel();
    EXPECT_FALSE(none.IsRunning());
}

TEST_F(TweenTest, PunchesBumpByTheAmountAndSpringBackToTheOriginal) {
    // Inside the loop this flag hides the fixture's position, so value is what refers to the box.
    for (bool position : {false, true}) {
        SCOPED_TRACE(position ? "position" : "scale");
        Vector3& value = position ? box.transform().localPosition : box.transform().localScale;
        value = {2, 2, 2};
        completions = 0;
        (position ? Tween::PunchPosition(box, {1, 0.5f, 0}, 1.0) : Tween::PunchScale(box, {1, 0.5f, 0}, 1.0))
            .OnComplete(Count());
        float highest = 0;
        float lowest = 10;
        // The last frame is left out of the sampling: the punch lasts one second, and the sixtieth
        // frame must put back the original exactly.
        for (int frame = 0; frame < 59; ++frame) {
            engine.RunFrames(1);
            highest = std::max(highest, value.x);
            lowest = std::min(lowest, value.x);
            EXPECT_FLOAT_EQ(value.z, 2);
        }
        EXPECT_NEAR(highest, 3, 0.02f); // up by the whole amount
        EXPECT_LT(lowest, 2);           // and a swing below on the way back
        EXPECT_GT(lowest, 1);
        engine.RunFrames(1);
        EXPECT_EQ(value, (Vector3{2, 2, 2}));
        EXPECT_EQ(completions, 1);
    }
}

// The path of a shake, sampled each frame, in a fresh world.
std::vector<Vector3> ShakePath(bool rotation) {
    TestWorld world;
    Object& box = Object::Create("Box");
    Vector3& value = rotation ? box.transform().localEulerAngles : box.transform().localPosition;
    value = {1, 2, 3};
    const Vector3 amount{0.5f, 2, 0};
    rotation ? Tween::ShakeRotation(box, amount, 0.5) : Tween::Shake(box, amount, 0.5);
    std::vector<Vector3> path;
    // Longer than the half-second shake, so the last samples show the value at rest.
    for (int frame = 0; frame < 40; ++frame) {
        world.engine().RunFrames(1);
        path.push_back(value);
        const Vector3 offset = value - Vector3{1, 2, 3};
        EXPECT_LE(std::abs(offset.x), amount.x);
        EXPECT_LE(std::abs(offset.y), amount.y);
        EXPECT_EQ(offset.z, 0);
    }
    return path;
}

// Without the fixture: each path is taken in a world of its own.
TEST(TweenShakeTest, JittersWithinTheAmountEndsWhereItStartedAndRepeatsExactly) {
    for (bool rotation : {false, true}) {
        SCOPED_TRACE(rotation ? "rotation" : "position");
        const std::vector<Vector3> path = ShakePath(rotation);
        int moved = 0;
        // Looks at the first 30 of 40 samples. More than 20 of them must differ from the start; a
        // few may coincide with it.
        for (std::size_t i = 0; i + 10 < path.size(); ++i)
            moved += path[i] == Vector3{1, 2, 3} ? 0 : 1;
        EXPECT_GT(moved, 20);
        EXPECT_EQ(path.back(), (Vector3{1, 2, 3}));
        // The jitter has to be the same in a new world, so it cannot depend on anything carried
        // over from the last one.
        EXPECT_EQ(ShakePath(rotation), path);
    }
}

// Starts a tween from its first Update, as a screen does when it opens.
class Opener : public engine::Behaviour {
public:
    std::function<void()> open;
    void Update() override {
        if (open)
            std::exchange(open, nullptr)();
    }
};

TEST_F(TweenTest, TweenStartedInsideAFrameBeginsWithTheNextFrame) {
    float value = -1;
    box.AddComponent<Opener>().open = [&] { Tween::Value(0, 1, 0.5, [&value](float v) { value = v; }); };
    engine.RunFrames(1);
    // Not even the starting value 0 is delivered in the frame that created the tween.
    EXPECT_EQ(value, -1);
    engine.RunFor(0.25);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
}

TEST_F(TweenTest, CompletionMayChainAndAFailingCallbackEndsOnlyItsTween) {
    Tween::MoveBy(box, {1, 0, 0}, 0.5).OnComplete([this] {
        Tween::MoveBy(box, {0, 1, 0}, 0.5).OnComplete(Count());
    });
    // Throws on the first frame past the middle. One log entry is expected, so the tween has to be
    // dropped then; if kept, it would throw again in each later frame.
    Tween::Value(0, 1, 1.0, [](float v) {
        if (v > 0.5f)
            throw std::runtime_error("broken listener");
    });
    // Two half-second moves plus some slack, as the chained one starts after the first has ended.
    engine.RunFor(1.1);
    EXPECT_EQ(position, (Vector3{1, 1, 0}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "broken listener").size(), 1u);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

} // namespace
