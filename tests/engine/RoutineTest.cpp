/*
 * Tests coroutines that a behaviour starts and the engine resumes frame by frame. StartRoutine
 * runs the body at once up to its first wait; after that the engine's frames drive it until it
 * ends, throws, is stopped or loses its owner. Routines report through pointers to a test's locals
 * or fixture members, so those have to outlive the routine. A guard object in the coroutine frame
 * shows when the frame is destroyed, which is how the tests tell a freed routine from one that is
 * merely no longer resumed.
 */
#include "engine/Engine.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Object;
using engine::Routine;
using engine::RoutineHandle;
using testing_support::TestWorld;

// Serves as the tolerance of one frame when the end of a timed wait is checked.
constexpr double kFrame = 1.0 / 60.0;

// Adds nothing to Behaviour; it exists to own routines.
class Host : public Behaviour {};

struct Trace {
    std::vector<std::string> events;
    void Add(std::string event) { events.push_back(std::move(event)); }
};

// Sets a flag when the routine's frame is destroyed, so a test sees that its locals were cleaned up.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// The end is noted on the real-time clock even though the wait counts game time, so both kinds of
// wait can be compared on one scale.
Routine WaitGameSeconds(double seconds, std::optional<double>* endedAt) {
    co_await engine::WaitForSeconds{seconds};
    *endedAt = engine::Engine::Current().clock().realtimeSinceStartup();
}

Routine WaitRealSeconds(double seconds, std::optional<double>* endedAt) {
    co_await engine::WaitForSecondsRealtime{seconds};
    *endedAt = engine::Engine::Current().clock().realtimeSinceStartup();
}

// The loop has no exit, so the guard's destructor runs when the frame is destroyed from outside.
// The count rises after the wait, so starting the routine leaves it at 0 and each resumed frame
// adds 1.
Routine Forever(int* ticks, bool* destroyed) {
    FrameGuard guard{destroyed};
    for (;;) {
        co_await engine::NextFrame{};
        ++*ticks;
    }
}

struct RoutineTest : ::testing::Test {
    // Declared before the world: routines still running at the end write here while the world goes.
    int ticks = 0;
    bool destroyed = false;
    TestWorld world;
    engine::Engine& engine = world.engine();
    Object& object = Object::Create("Host");
    Host& host = object.AddComponent<Host>();
};

TEST(RoutineTimeTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    struct Case {
        double timeScale;
        bool gameTime;
        std::optional<double> expectedEnd; // real seconds; none: still waiting after 5 s
    };
    // A one-second game wait takes 1 / timeScale real seconds: 2 at scale 0.5, 0.5 at scale 2, and
    // no end at scale 0. The real-time rows stay at 1 whatever the scale.
    const Case cases[] = {
        {1.0, true, 1.0},  {0.5, true, 2.0},  {2.0, true, 0.5},  {0.0, true, std::nullopt},
        {1.0, false, 1.0}, {0.5, false, 1.0}, {0.0, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timeScale " << c.timeScale << (c.gameTime ? " game" : " real"));
        TestWorld caseWorld{};
        Object& owner = Object::Create("Owner");
        Host& caseHost = owner.AddComponent<Host>();
        caseWorld.engine().clock().SetTimeScale(c.timeScale);
        const double start = caseWorld.engine().clock().realtimeSinceStartup();
        std::optional<double> endedAt;
        caseHost.StartRoutine(c.gameTime ? WaitGameSeconds(1, &endedAt) : WaitRealSeconds(1, &endedAt));
        caseWorld.engine().RunFor(5);
        if (!c.expectedEnd) {
            EXPECT_FALSE(endedAt.has_value());
            continue;
        }
        ASSERT_TRUE(endedAt.has_value());
        // The first frame at or after the due time, and not one before it.
        EXPECT_GE(*endedAt - start, *c.expectedEnd - 1e-6);
        // With an expected end of 2 seconds, the wait has to finish before 2 + 1/60. The lower
        // bound above allows 1e-6 for rounding in the summed frame times.
        EXPECT_LT(*endedAt - start, *c.expectedEnd + kFrame);
    }
}

// Both branches wait for the same event: WaitWhile holds on while its condition is true, so it
// gets the negated flag. The lambdas copy the pointers, and the counter records how often the
// engine asks.
Routine CountChecks(int* checks, bool* passed, bool* done, bool waitWhile) {
    if (waitWhile)
        co_await engine::WaitWhile{[checks, done] {
            ++*checks;
            return !*done;
        }};
    else
        co_await engine::WaitUntil{[checks, done] {
            ++*checks;
            return *done;
        }};
    *passed = true;
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileAreCheckedOnceAFrame) {
    for (bool waitWhile : {false, true}) {
        SCOPED_TRACE(waitWhile ? "WaitWhile" : "WaitUntil");
        int checks = 0;
        bool passed = false;
        bool done = false;
        host.StartRoutine(CountChecks(&checks, &passed, &done, waitWhile));
        EXPECT_EQ(checks, 1); // checked at once when the wait begins
        engine.RunFrames(10);
        // One check at the start and one in each of the 10 frames make 11. The frame in which the
        // flag is set adds the twelfth and last.
        EXPECT_EQ(checks, 11);
        EXPECT_FALSE(passed);
        done = true;
        engine.RunFrames(1);
        EXPECT_EQ(checks, 12);
        EXPECT_TRUE(passed);
        engine.RunFrames(3);
        EXPECT_EQ(checks, 12);
    }
}

TEST_F(RoutineTest, ConditionThatAlreadyHoldsDoesNotCostAFrame) {
    int checks = 0;
    bool passed = false;
    bool done = true;
    host.StartRoutine(CountChecks(&checks, &passed, &done, false));
    // No frame has run since StartRoutine, so the body went straight through the wait to its end.
    EXPECT_TRUE(passed);
    EXPECT_EQ(checks, 1);
}

TEST_F(RoutineTest, RoutineEndsWithItsOwnerButNotWhenOnlyTheBehaviourIsDisabled) {
    enum class Stop { DestroyObject, DestroyComponent, Deactivate, Handle, StopAll, DisableOnly };
    for (Stop stop : {Stop::DestroyObject, Stop::DestroyComponent, Stop::Deactivate, Stop::Handle,
                      Stop::StopAll, Stop::DisableOnly}) {
        SCOPED_TRACE(static_cast<int>(stop));
        Object& owner = Object::Create("Owner");
        Host& ownerHost = owner.AddComponent<Host>();
        // These locals hide the fixture's members of the same names, so each way of stopping
        // counts from zero.
        int ticks = 0;
        bool destroyed = false;
        RoutineHandle handle = ownerHost.StartRoutine(Forever(&ticks, &destroyed));
        engine.RunFrames(3);
        EXPECT_EQ(ticks, 3);
        switch (stop) {
        case Stop::DestroyObject:
            engine::Destroy(owner);
            break;
        case Stop::DestroyComponent:
            engine::Destroy(ownerHost);
            break;
        case Stop::Deactivate:
            owner.SetActive(false);
            break;
        case Stop::Handle:
            ownerHost.StopRoutine(handle);
            break;
        case Stop::StopAll:
            ownerHost.StopAllRoutines();
            break;
        case Stop::DisableOnly:
            ownerHost.SetEnabled(false);
            break;
        }
        engine.RunFrames(3);
        if (stop == Stop::DisableOnly) {
            // A disabled behaviour keeps its routines: 3 ticks before and 3 after make 6.
            EXPECT_EQ(ticks, 6);
            EXPECT_TRUE(handle.IsRunning());
            engine::Destroy(owner); // the routine points at this iteration's locals
            engine.RunFrames(1);
            EXPECT_TRUE(destroyed);
            continue;
        }
        // Destroy takes effect at the end of the frame, after that frame's routines ran once more.
        const int expected = stop == Stop::DestroyObject || stop == Stop::DestroyComponent ? 4 : 3;
        EXPECT_EQ(ticks, expected);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(handle.IsRunning());
        if (stop == Stop::Deactivate) {
            owner.SetActive(true); // reactivating does not bring it back
            engine.RunFrames(2);
            EXPECT_EQ(ticks, 3);
        }
    }
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
    object.SetActive(false);
    RoutineHandle handle = host.StartRoutine(Forever(&ticks, &destroyed));
    EXPECT_FALSE(handle.IsRunning());
    object.SetActive(true);
    engine.RunFrames(2);
    // Activating the object later does not start the refused routine. The call leaves an error in
    // the log and returns a handle that is not running.
    EXPECT_EQ(ticks, 0); // never run, and its frame is freed (the leak checker would see it otherwise)
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "inactive").size(), 1u);
}

Routine Child(Trace* trace, bool* destroyed, bool fail) {
    FrameGuard guard{destroyed};
    trace->Add("child begins");
    co_await engine::NextFrame{};
    if (fail)
        throw std::runtime_error("child failed");
    trace->Add("child ends");
}

Routine Parent(Trace* trace, bool* childDestroyed, bool fail) {
    trace->Add("parent begins");
    // Awaiting a routine runs it at once, up to its own first wait, and the parent stays suspended
    // until the child has ended.
    co_await Child(trace, childDestroyed, fail);
    trace->Add("parent goes on");
    co_await engine::NextFrame{};
    trace->Add("parent ends");
}

TEST_F(RoutineTest, AwaitedRoutineRunsInlineAndTheAwaiterGoesOnWhenItEnds) {
    Trace trace;
    bool childDestroyed = false;
    RoutineHandle handle = host.StartRoutine(Parent(&trace, &childDestroyed, false));
    EXPECT_EQ(trace.events, (std::vector<std::string>{"parent begins", "child begins"}));
    engine.RunFrames(1);
    // The child's end and the parent's resumption fall in the same frame; handing back control
    // costs no extra one. The parent then waits again, which is why its handle is still running.
    EXPECT_EQ(trace.events.back(), "parent goes on");
    EXPECT_TRUE(childDestroyed);
    EXPECT_TRUE(handle.IsRunning());
    engine.RunFrames(1);
    EXPECT_EQ(trace.events.back(), "parent ends");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StoppingTheAwaiterStopsTheAwaitedRoutine) {
    Trace trace;
    bool childDestroyed = false;
    RoutineHandle handle = host.StartRoutine(Parent(&trace, &childDestroyed, false));
    host.StopRoutine(handle);
    // No frame has run since the stop, so stopping the parent destroys the suspended child's frame
    // immediately.
    EXPECT_TRUE(childDestroyed);
    engine.RunFrames(3);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"parent begins", "child begins"}));
}

TEST_F(RoutineTest, ExceptionInAnAwaitedRoutineEndsTheChainAndIsLogged) {
    Trace trace;
    bool childDestroyed = false;
    RoutineHandle handle = host.StartRoutine(Parent(&trace, &childDestroyed, true));
    engine.RunFrames(3);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(childDestroyed);
    // The throw comes after the child's first wait, so neither "child ends" nor "parent goes on"
    // is recorded. The exception passes through the parent, which does not catch it, and is logged
    // once for the whole chain.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"parent begins", "child begins"}));
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "child failed").size(), 1u);
    // The frame loop goes on: other routines still run.
    host.StartRoutine(Forever(&ticks, &destroyed));
    engine.RunFrames(2);
    EXPECT_EQ(ticks, 2);
}

Routine StopsItself(Behaviour* owner, RoutineHandle* self, bool* destroyed, int* after) {
    FrameGuard guard{destroyed};
    co_await engine::NextFrame{};
    // A coroutine's frame cannot be destroyed while its body is running, so the stop takes effect
    // when the body suspends at the next wait. The line after that wait is not reached.
    owner->StopRoutine(*self);
    co_await engine::NextFrame{};
    ++*after;
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    // The handle is declared first because the routine gets its address before StartRoutine has
    // returned a value for it. That works because the routine reads it after its first wait, when
    // the assignment is done.
    RoutineHandle self;
    bool destroyed = false;
    int after = 0;
    self = host.StartRoutine(StopsItself(&host, &self, &destroyed, &after));
    engine.RunFrames(1);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_TRUE(destroyed);
    engine.RunFrames(2);
    EXPECT_EQ(after, 0);
}

Routine WaitsFor(RoutineHandle other, bool* passed) {
    co_await other;
    *passed = true;
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutineToEnd) {
    std::optional<double> endedAt;
    RoutineHandle timer = host.StartRoutine(WaitGameSeconds(0.5, &endedAt));
    bool passed = false;
    host.StartRoutine(WaitsFor(timer, &passed));
    // After 0.4 seconds the 0.5 second timer is still waiting; the next 0.2 bring the total to
    // 0.6, past its end.
    engine.RunFor(0.4);
    EXPECT_FALSE(passed);
    engine.RunFor(0.2);
    EXPECT_TRUE(endedAt.has_value());
    EXPECT_TRUE(passed);
}

// Records the order of a frame's phases.
class PhaseRecorder : public Behaviour {
public:
    Trace* trace = nullptr;
    void Update() override { trace->Add("Update"); }
};

Routine RecordPhases(Trace* trace) {
    trace->Add("started");
    co_await engine::NextFrame{};
    trace->Add("next frame");
    co_await engine::EndOfFrame{};
    trace->Add("end of frame");
    // A wait of zero seconds still suspends. Begun at the end of a frame, it resumes in the next
    // one, after that frame's Update.
    co_await engine::WaitForSeconds{0};
    trace->Add("zero seconds");
}

TEST_F(RoutineTest, WaitsResumeAfterTheUpdatesAndEndOfFrameAfterTheRoutines) {
    Trace trace;
    auto& recorder = object.AddComponent<PhaseRecorder>();
    // Has to be set before the first frame, as Update uses the pointer without a check.
    recorder.trace = &trace;
    host.StartRoutine(RecordPhases(&trace));
    engine.RunFrames(1); // Start runs; the routine's next frame comes after Update
    engine.RunFrames(1);
    // The first frame gives "Update", "next frame" and "end of frame"; the second gives "Update"
    // and "zero seconds". "started" comes before both, from StartRoutine itself.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"started", "Update", "next frame", "end of frame",
                                                      "Update", "zero seconds"}));
}

} // namespace
