/*
 * Runs coroutines in steps, tied to the frame clock. Starting a routine gives it a shared state
 * that the scheduler, its handles and its chain of nested frames all refer to. A wait writes what
 * it waits for into that state and suspends; the two per-frame passes test it and resume the
 * innermost frame. A routine that returns, throws or is stopped has its root frame destroyed
 * first, and its state leaves the list later, when no pass is walking it.
 */
#include "engine/Routine.h"

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Log.h"

#include <algorithm>
#include <exception>

namespace engine {

using detail::RoutineState;
using detail::WaitKind;

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// Called while the exception is being handled, so a bare throw can rethrow it to learn its type.
// The frame then goes on to its final suspend, which reads the faulted flag and ends the chain.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception("Exception in routine: {}", e.what());
    } catch (...) {
        Log::Exception("Unknown exception in routine");
    }
    if (state)
        state->faulted = true;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    RoutineState* state = promise.state;
    if (promise.continuation) {
        // A fault or a stop ends the whole chain: the awaiting routine does not go on.
        if (!state || state->faulted || state->stopped)
            return std::noop_coroutine();
        // The child is done, so the parent becomes the frame to resume. If A awaits B and B awaits
        // C, the leaf goes from C back to B, then to A.
        state->leaf = promise.continuation;
        return promise.continuation;
    }
    if (state)
        state->finished = true;
    return std::noop_coroutine();
}

// The child has not run yet. It gets the parent's state first, so its own waits are recorded for
// the whole chain; returning its handle then starts it at once, without a trip through the
// scheduler.
std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& promise = child.promise();
    promise.state = parent.promise().state;
    promise.continuation = parent;
    if (promise.state)
        promise.state->leaf = child;
    return child;
}

namespace {

RoutineState* BeginWait(Routine::Handle h, WaitKind kind) {
    RoutineState* state = h.promise().state;
    if (!state)
        return nullptr; // never started: it stays suspended until its owner destroys it
    state->leaf = h;
    state->wait = kind;
    // Keeps the wait from ending in the frame it began in, even one of zero seconds.
    state->frameSet = state->scheduler->clock().frameCount();
    return state;
}

} // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    if (RoutineState* state = BeginWait(h, WaitKind::GameTime))
        state->until = state->scheduler->clock().time() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    if (RoutineState* state = BeginWait(h, WaitKind::RealTime))
        state->until = state->scheduler->clock().realtimeSinceStartup() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, WaitKind::NextFrame);
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, WaitKind::EndOfFrame);
}

// An empty condition counts as met, so the scheduler is never handed an empty function to call.
bool WaitUntil::await_ready() const {
    return !condition || condition();
}

void WaitUntil::await_suspend(Routine::Handle h) {
    if (RoutineState* state = BeginWait(h, WaitKind::Until))
        state->condition = std::move(condition);
}

bool WaitWhile::await_ready() const {
    return !condition || !condition();
}

void WaitWhile::await_suspend(Routine::Handle h) {
    if (RoutineState* state = BeginWait(h, WaitKind::While))
        state->condition = std::move(condition);
}

bool RoutineHandle::IsRunning() const {
    auto state = state_.lock();
    return state && !state->stopped;
}

// An expired state means that the scheduler has already dropped the routine, so it counts as ended
// and the awaiter does not suspend.
bool RoutineHandle::Awaiter::await_ready() const noexcept {
    auto state = target.lock();
    return !state || state->stopped;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle waiting) const noexcept {
    if (RoutineState* state = BeginWait(waiting, WaitKind::Routine))
        state->awaited = target;
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    // Takes the frame over from the Routine, whose destructor would otherwise destroy it when this
    // function returns.
    Routine::Handle root = routine.Release();
    if (!root)
        return {};
    auto state = std::make_shared<RoutineState>();
    state->id = ++nextId_;
    state->scheduler = this;
    state->root = root;
    state->leaf = root;
    state->owner = owner;
    if (owner)
        state->ownerLife = owner->Watch();
    root.promise().state = state.get();
    // Listed before its first step, so a stop call made from inside that step can find it. The
    // returned handle may already be ended, if the routine never waited.
    routines_.push_back(state);
    RoutineHandle handle(state);
    Resume(state);
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->stopped || state->running || !state->leaf)
        return;
    state->running = true;
    // The old wait is cleared before resuming, because the routine records its next one inside
    // resume(); clearing afterwards would erase it.
    state->wait = WaitKind::None;
    state->condition = nullptr;
    state->awaited.reset();
    state->leaf.resume();
    state->running = false;
    if (state->finished || state->faulted || state->stopped)
        Finish(*state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    // Marked stopped, and root emptied, before the frame is destroyed: a local's destructor that
    // stops this same routine then finds nothing to do.
    state.stopped = true;
    state.leaf = {};
    state.condition = nullptr;
    // Destroying the root frame destroys every routine it was awaiting, and their locals.
    if (Routine::Handle root = std::exchange(state.root, {}))
        root.destroy();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto state = handle.state_.lock();
    if (!state || state->stopped)
        return;
    state->stopped = true;
    if (!state->running)
        Finish(*state); // a routine that stops itself is cleaned up when it next waits
}

void RoutineScheduler::StopAllOwnedBy(const Behaviour* owner) {
    if (!owner)
        return;
    // Stopping runs destructors, which may start routines and grow the vector. Hence indexes
    // instead of iterators, and a count taken up front that leaves newcomers alone.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto state = routines_[i];
        if (state->owner == owner && !state->stopped)
            Stop(RoutineHandle(state));
    }
}

void RoutineScheduler::StopAll() {
    // The size is read anew each time round, so routines started by those destructors are stopped
    // as well.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        auto state = routines_[i];
        if (!state->stopped)
            Stop(RoutineHandle(state));
    }
    // Removing entries during a pass would shift the indexes it walks by; the pass compacts when
    // it finishes.
    if (iterating_ == 0)
        Compact();
}

bool RoutineScheduler::IsDue(const RoutineState& state, double gameTime, double realTime,
                             std::uint64_t frame) const {
    if (frame <= state.frameSet)
        return false;
    switch (state.wait) {
    case WaitKind::GameTime:
        // The margin allows for rounding in summed frame times: 0.1 added ten times gives a double
        // just below 1.
        return gameTime + kTimeEpsilon >= state.until;
    case WaitKind::RealTime:
        return realTime + kTimeEpsilon >= state.until;
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Until:
        return state.condition();
    case WaitKind::While:
        return !state.condition();
    case WaitKind::Routine: {
        // The pass goes in start order, so if the awaited routine started later and ends in this
        // pass, the waiting one notices only in the next frame.
        auto awaited = state.awaited.lock();
        return !awaited || awaited->stopped;
    }
    case WaitKind::None:
    case WaitKind::EndOfFrame:
        return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue(double gameTime, double realTime, std::uint64_t frame) {
    ++iterating_;
    // Routines started meanwhile first run their waits next frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // This copy keeps the state alive and reachable if resuming it makes the vector
        // reallocate.
        std::shared_ptr<RoutineState> state = routines_[i];
        if (state->stopped || state->running)
            continue;
        // Tested before the wait condition, which may use the owner and must not run once that is
        // gone.
        if (state->owner && state->ownerLife.expired()) {
            Stop(RoutineHandle(state));
            continue;
        }
        bool due = false;
        try {
            // Conditions run here, outside the coroutine, so its own exception handler cannot
            // catch what they throw. Only the routine at fault is stopped.
            due = IsDue(*state, gameTime, realTime, frame);
        } catch (const std::exception& e) {
            Log::Exception("Exception in a routine's wait condition: {}", e.what());
            Stop(RoutineHandle(state));
            continue;
        }
        if (due)
            Resume(state);
    }
    --iterating_;
    if (iterating_ == 0)
        Compact();
}

void RoutineScheduler::ResumeEndOfFrame(std::uint64_t frame) {
    (void)frame;
    ++iterating_;
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> state = routines_[i];
        // No frame test, so a wait begun earlier in this frame ends now. A routine that waits for
        // the end of frame again is not revisited until the next call.
        if (!state->stopped && !state->running && state->wait == WaitKind::EndOfFrame)
            Resume(state);
    }
    --iterating_;
    if (iterating_ == 0)
        Compact();
}

std::size_t RoutineScheduler::RunningCount() const {
    // Ended routines stay listed until the next compaction, so the list's size would count too
    // many.
    return std::count_if(routines_.begin(), routines_.end(), [](auto& state) { return !state->stopped; });
}

void RoutineScheduler::Compact() {
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& state) { return state->stopped; });
}

} // namespace engine
