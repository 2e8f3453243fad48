#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class Clock;
class RoutineScheduler;

namespace detail {
struct RoutineState;
}

// A cooperative routine on the engine's main thread: a C++20 coroutine that waits on the engine
// clock. Start one with Behaviour::StartRoutine (or RoutineScheduler::Start); it runs at once up to
// its first wait. Inside, co_await one of the waits below, or another Routine, which then runs inline
// as part of this one and is stopped with it.
//
// Member functions and free functions make good routines: their arguments are copied into the
// routine. A capturing lambda does not, because its captures die with the lambda object.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr; // the started routine this frame runs in
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it as part of the awaiting one; the awaiter goes on when it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle Release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

// Refers to a started routine; it can tell whether the routine still runs and stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

    // Waits for the routine to end (checked once a frame).
    struct Awaiter {
        std::weak_ptr<detail::RoutineState> target;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle waiting) const noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{state_}; }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
    std::weak_ptr<detail::RoutineState> state_;
};

// Waits. Each resumes the routine in a later frame, never in the frame it began waiting in, except
// EndOfFrame (the end of the current frame) and a WaitUntil or WaitWhile whose condition already holds.

// Game time: scaled by timeScale, frozen while it is 0.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Real time: runs on whatever the time scale.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// The next frame, after its updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// The end of the current frame, after every update and routine of the frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Until the condition holds; checked now, then once a frame after the updates.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// While the condition holds; checked now, then once a frame after the updates.
struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

namespace detail {

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until, While, Routine };

struct RoutineState {
    std::uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle root;                // owned: the frame StartRoutine was given
    std::coroutine_handle<> leaf;        // the innermost frame, the one to resume
    Behaviour* owner = nullptr;          // null for routines the engine itself owns
    std::weak_ptr<const void> ownerLife; //
    WaitKind wait = WaitKind::None;
    double until = 0;                    // GameTime and RealTime
    std::uint64_t frameSet = 0;          // frame in which the wait began
    std::function<bool()> condition;     // Until and While
    std::weak_ptr<RoutineState> awaited; // Routine
    bool running = false;                // inside resume(): destroying the frame must wait
    bool finished = false;               // the root frame returned
    bool faulted = false;                // an exception escaped a frame of the chain
    bool stopped = false;                // stopped, or ended and cleaned up
};

} // namespace detail

// Runs every started routine: due waits after the frame's updates, end-of-frame waits after that.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs routine at once up to its first wait. owner may be null; a routine with an owner ends when
    // the owner is destroyed or its object deactivated (Behaviour stops it).
    RoutineHandle Start(Routine routine, Behaviour* owner = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopAllOwnedBy(const Behaviour* owner);
    void StopAll();

    // Resumes routines whose time, frame, condition or awaited routine has come, in start order.
    void ResumeDue(double gameTime, double realTime, std::uint64_t frame);
    // Resumes routines waiting for the end of this frame.
    void ResumeEndOfFrame(std::uint64_t frame);

    std::size_t RunningCount() const;
    const Clock& clock() const { return clock_; }

private:
    void Resume(const std::shared_ptr<detail::RoutineState>& state);
    void Finish(detail::RoutineState& state);
    bool IsDue(const detail::RoutineState& state, double gameTime, double realTime,
               std::uint64_t frame) const;
    void Compact();

    const Clock& clock_;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::uint64_t nextId_ = 0;
    int iterating_ = 0;
};

} // namespace engine
