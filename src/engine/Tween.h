#pragma once

#include "engine/Easing.h"
#include "engine/Handle.h"
#include "engine/Vector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace engine {

class Clock;
class Object;
class TweenRunner;

namespace detail {
struct TweenEntry;
}

// Refers to one tween of a runner by its id: it can tell whether the tween still runs, stop it, and set
// its options. Once the tween has ended (or its runner is gone) every call is a harmless no-op, so a
// screen may keep a handle as long as it likes. Options are meant to be set right after the tween is
// started, before the next frame moves it.
class TweenHandle {
public:
    TweenHandle() = default;

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Stops the tween where it is, without its completion callback.
    void Cancel();

    TweenHandle& SetEase(Ease ease);
    // Waits this long (in the tween's own time) before the motion begins.
    TweenHandle& SetDelay(double seconds);
    TweenHandle& OnComplete(std::function<void()> onComplete);
    // Runs on real time, ignoring the time scale (menus that move while the game is paused).
    TweenHandle& SetRealTime(bool realTime = true);

    std::uint64_t id() const { return id_; }

private:
    friend class TweenRunner;
    TweenHandle(TweenRunner& runner, std::uint64_t id);
    detail::TweenEntry* Find() const;

    Handle<TweenRunner> runner_;
    std::uint64_t id_ = 0;
};

// What a tween does to its target: begin takes the starting values when the motion begins (after the
// delay), apply sets the values at an eased fraction, finish sets the exact final values.
struct TweenMotion {
    std::function<void()> begin;
    std::function<void(float eased)> apply;
    std::function<void()> finish;
};

// Holds the running tweens of the engine and moves them once a frame, after the behaviours' Update, by
// the frame's game time (or real time for real-time tweens). A tween advances from the frame after the
// one it was started in, so a tween started in the middle of a frame does not count the part before it.
// A tween whose target object is destroyed ends quietly; otherwise at its end the target takes the exact
// final values, then the completion callback runs once.
class TweenRunner {
public:
    explicit TweenRunner(const Clock& clock);
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Called by the engine once a frame, after the behaviours' Update.
    void Update();

    // Starts a motion of the given length on target (null for one without a target, such as a value).
    // A zero or negative length finishes on the next Update.
    TweenHandle Start(Object* target, double seconds, TweenMotion motion);
    // Stops every tween on target, without their completion callbacks.
    void CancelAll(const Object& target);
    void CancelAll();
    std::size_t RunningCount() const;

    std::weak_ptr<const void> Watch() const { return life_.Watch(); }

private:
    friend class TweenHandle;
    using Entry = detail::TweenEntry;
    Entry* Find(std::uint64_t id);
    bool Running(const Entry& entry) const;
    void Step(Entry& entry, double seconds);

    const Clock& clock_;
    std::uint64_t nextId_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Entry>> entries_; // by id, which is the order they started
    LifeToken life_;
};

// The interface motions of the game, on the current engine's runner. Positions are local positions;
// each motion starts from the object's values when it begins (after its delay) unless it says otherwise.
class Tween {
public:
    // From where it is to there plus offset.
    static TweenHandle MoveBy(Object& object, Vector3 offset, double seconds);
    static TweenHandle MoveTo(Object& object, Vector3 localTarget, double seconds);
    // Jumps to localStart at once and moves back to where it stood.
    static TweenHandle MoveFrom(Object& object, Vector3 localStart, double seconds);
    static TweenHandle ScaleTo(Object& object, Vector3 scale, double seconds);
    // Bumps the scale up by amount, then springs back (a few damped swings) to the original scale.
    static TweenHandle PunchScale(Object& object, Vector3 amount, double seconds);
    // The same on the local position: out by amount and back to where it stood.
    static TweenHandle PunchPosition(Object& object, Vector3 amount, double seconds);
    // Jitters the local position within +-amount, fading out, and ends exactly where it started. The
    // jitter is the same on every run: it comes from the tween's id, not from a random device.
    static TweenHandle Shake(Object& object, Vector3 amount, double seconds);
    // As Shake, on the local Euler angles.
    static TweenHandle ShakeRotation(Object& object, Vector3 amount, double seconds);
    // As Shake, on the local scale.
    static TweenHandle ShakeScale(Object& object, Vector3 amount, double seconds);
    // Calls onUpdate with the value between from and to each frame, and with exactly to at the end.
    static TweenHandle Value(float from, float to, double seconds, std::function<void(float)> onUpdate);
    static void CancelAll(Object& object);
};

} // namespace engine
