/*
 * Runs timed motions on objects and plain values. The Tween functions pack a motion into begin,
 * apply and finish callbacks that share their state, and Start stores it under a new id. The
 * handle returned holds only the runner and that id, and looks the entry up at each call. Update
 * steps each due entry: begin runs once after the delay, apply while time is left, then finish and
 * onComplete. Ending a tween only sets a flag, and entries are erased after the walk, so callbacks
 * may start or cancel tweens while it is under way.
 */
#include "engine/Tween.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace engine {

namespace detail {

struct TweenEntry {
    Handle<Object> target;
    // Tells a tween that never had a target from one whose target was destroyed; the handle is
    // null in both cases.
    bool hasTarget = false;
    TweenMotion motion;
    std::function<void()> onComplete;
    double duration = 0;
    double delay = 0;
    double elapsed = 0; // including the delay
    Ease ease = Ease::Linear;
    bool realTime = false;
    // Set just before motion.begin runs; from then on the delay is fixed.
    bool begun = false;
    bool ended = false;
    // The frame of the Start call. A tween started in frame 7 takes its first step in frame 8.
    std::uint64_t startFrame = 0;
};

} // namespace detail

// --- TweenHandle ---

TweenHandle::TweenHandle(TweenRunner& runner, std::uint64_t id) : runner_(&runner), id_(id) {}

detail::TweenEntry* TweenHandle::Find() const {
    TweenRunner* runner = runner_.Get();
    return runner ? runner->Find(id_) : nullptr;
}

bool TweenHandle::IsRunning() const {
    const detail::TweenEntry* entry = Find();
    // An entry can be found and still not run: its target may be gone before Update has noticed.
    return entry && runner_->Running(*entry);
}

void TweenHandle::Cancel() {
    // Neither finish nor onComplete will run, so the value stays where the last step left it.
    if (detail::TweenEntry* entry = Find())
        entry->ended = true;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (detail::TweenEntry* entry = Find())
        entry->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
    // Negative and NaN delays become 0, as neither compares greater than 0. After the begin a new
    // delay would shift the time already run, so it is ignored.
    if (detail::TweenEntry* entry = Find(); entry && !entry->begun)
        entry->delay = seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> onComplete) {
    if (detail::TweenEntry* entry = Find())
        entry->onComplete = std::move(onComplete);
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (detail::TweenEntry* entry = Find())
        entry->realTime = realTime;
    return *this;
}

// --- TweenRunner ---

TweenRunner::TweenRunner(const Clock& clock) : clock_(clock) {}

// Defined here, where the entry type is complete, as the unique_ptrs in entries_ need to delete
// it.
TweenRunner::~TweenRunner() = default;

TweenHandle TweenRunner::Start(Object* target, double seconds, TweenMotion motion) {
    auto entry = std::make_unique<Entry>();
    entry->target = Handle<Object>(target);
    entry->hasTarget = target != nullptr;
    entry->motion = std::move(motion);
    entry->duration = seconds;
    entry->startFrame = clock_.frameCount();
    const std::uint64_t id = ++nextId_;
    entries_.emplace(id, std::move(entry));
    return TweenHandle(*this, id);
}

void TweenRunner::Update() {
    const std::uint64_t frame = clock_.frameCount();
    // Tweens started by a callback are added behind the cursor of this walk (ids only grow) and skipped
    // by their start frame; ended ones are only marked here and erased after the walk.
    for (auto& [id, entry] : entries_) {
        if (entry->ended || entry->startFrame >= frame)
            continue;
        // A destroyed target ends the tween without finish or onComplete.
        if (entry->hasTarget && !entry->target) {
            entry->ended = true;
            continue;
        }
        try {
            // The clock is chosen at each step, so SetRealTime may change it midway; the time
            // already elapsed is kept.
            Step(*entry, entry->realTime ? clock_.unscaledDeltaTime() : clock_.deltaTime());
        } catch (const std::exception& e) {
            // A callback that throws ends its own tween only, and the walk goes on with the next
            // one.
            entry->ended = true;
            Log::Exception("Exception in tween {}: {}", id, e.what());
        } catch (...) {
            entry->ended = true;
            Log::Exception("Unknown exception in tween {}", id);
        }
    }
    std::erase_if(entries_, [](const auto& item) { return item.second->ended; });
}

void TweenRunner::Step(Entry& entry, double seconds) {
    entry.elapsed += seconds;
    // The epsilon absorbs rounding in the summed frame times, which could otherwise cost one more
    // frame here and at the end.
    if (entry.elapsed + kTimeEpsilon < entry.delay)
        return;
    if (!entry.begun) {
        entry.begun = true;
        if (entry.motion.begin)
            entry.motion.begin();
        // The begin callback may have cancelled this very tween.
        if (entry.ended)
            return;
    }
    // Time beyond the delay counts for the motion. With delay 0.5, duration 1 and steps of 0.25,
    // the second step begins at fraction 0, the third applies 0.25 and the sixth finishes. A
    // duration of 0 or less goes from begin straight to finish, without an apply.
    const double run = entry.elapsed - entry.delay;
    if (entry.duration > 0 && run + kTimeEpsilon < entry.duration) {
        if (entry.motion.apply)
            entry.motion.apply(Evaluate(entry.ease, static_cast<float>(run / entry.duration)));
        return;
    }
    // Ended before the callbacks run, so that they see it ended and cannot cancel it half way.
    entry.ended = true;
    if (entry.motion.finish)
        entry.motion.finish();
    // Runs after finish, so it sees the end value. Moving it into a local frees what it captured
    // as soon as it returns.
    if (auto onComplete = std::move(entry.onComplete))
        onComplete();
}

void TweenRunner::CancelAll(const Object& target) {
    for (auto& [id, entry] : entries_)
        if (entry->hasTarget && entry->target.Get() == &target)
            entry->ended = true;
}

void TweenRunner::CancelAll() {
    for (auto& [id, entry] : entries_)
        entry->ended = true;
}

std::size_t TweenRunner::RunningCount() const {
    std::size_t count = 0;
    for (const auto& [id, entry] : entries_)
        count += Running(*entry) ? 1 : 0;
    return count;
}

TweenRunner::Entry* TweenRunner::Find(std::uint64_t id) {
    const auto found = entries_.find(id);
    // An ended entry may still be in the map until the next erase; hiding it here makes late calls
    // on its handle do nothing.
    return found == entries_.end() || found->second->ended ? nullptr : found->second.get();
}

bool TweenRunner::Running(const Entry& entry) const {
    return !entry.ended && (!entry.hasTarget || entry.target);
}

// --- Tween ---

namespace {

using Property = Vector3 Transform::*;

// Looked up again at each use, because the object may be destroyed between two steps.
Vector3* Field(const Handle<Object>& target, Property property) {
    Object* object = target.Get();
    return object ? &(object->transform().*property) : nullptr;
}

// A vector of the transform goes from its value when the motion begins to an end found from that value.
TweenHandle Glide(Object& object, Property property, double seconds, std::function<Vector3(Vector3)> end) {
    struct State {
        Handle<Object> target;
        Property property;
        std::function<Vector3(Vector3)> end;
        Vector3 from;
        Vector3 to;
    };
    // Shared because begin writes the from and to that apply and finish read later, from separate
    // callbacks.
    auto state = std::make_shared<State>(State{&object, property, std::move(end), {}, {}});
    TweenMotion motion;
    motion.begin = [state] {
        if (Vector3* value = Field(state->target, state->property)) {
            // Read when the motion begins, not when it is created: a MoveBy of 2 whose object
            // moved to x 5 during the delay ends at 7.
            state->from = *value;
            state->to = state->end(*value);
        }
    };
    motion.apply = [state](float eased) {
        if (Vector3* value = Field(state->target, state->property))
            *value = Vector3::Lerp(state->from, state->to, eased);
    };
    motion.finish = [state] {
        // Sets the end value itself, so neither the ease nor rounding can leave the object
        // slightly off.
        if (Vector3* value = Field(state->target, state->property))
            *value = state->to;
    };
    return Engine::Current().tweens().Start(&object, seconds, std::move(motion));
}

// A vector of the transform moves around its value when the motion begins and returns to it exactly.
// offset gives the displacement at an eased fraction; a shake sets it after the start, from the id.
struct Wobble {
    Handle<Object> target;
    Property property;
    Vector3 origin;
    std::function<Vector3(float)> offset;
};

TweenHandle Swing(Object& object, Property property, double seconds, const std::shared_ptr<Wobble>& state) {
    state->target = &object;
    state->property = property;
    TweenMotion motion;
    motion.begin = [state] {
        if (Vector3* value = Field(state->target, state->property))
            state->origin = *value;
    };
    motion.apply = [state](float eased) {
        // Added to the stored origin, not to the current value, so displacements do not pile up;
        // other writes to the property during the motion are overwritten.
        if (Vector3* value = Field(state->target, state->property); value && state->offset)
            *value = state->origin + state->offset(eased);
    };
    motion.finish = [state] {
        if (Vector3* value = Field(state->target, state->property))
            *value = state->origin;
    };
    return Engine::Current().tweens().Start(&object, seconds, std::move(motion));
}

// Rises to 1 over the first part, then swings back through a few damped half-waves to 0 at the end.
float PunchCurve(float t) {
    constexpr float kRise = 0.15f;
    constexpr float kHalfWaves = 3;
    constexpr float kPi = std::numbers::pi_v<float>;
    // Both parts give 1 at t = 0.15, so the curve has no jump there.
    if (t < kRise)
        return std::sin(kPi / 2 * t / kRise);
    // u runs from 0 to 1 over the rest. At u = 1/3 the cosine is -1 and the damping 2/3, giving
    // about -0.67; at u = 1 the damping makes it 0.
    const float u = (t - kRise) / (1 - kRise);
    return std::cos(kPi * kHalfWaves * u) * (1 - u);
}

// A number in [-1, 1) from a seed and a step: the splitmix64 mix, so nearby steps look unrelated.
float Jitter(std::uint64_t seed, std::uint64_t step, std::uint64_t axis) {
    std::uint64_t z =
        seed * 0x9E3779B97F4A7C15ull + step * 0xD1B54A32D192ED03ull + axis * 0x8CB92BA72F3D8DD7ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits divided by 2^23 lie in [0, 2), and subtracting 1 centres them: 0 gives -1,
    // 8388608 gives 0. A float holds 24 bits exactly, so the result cannot round up to 1.
    return static_cast<float>(static_cast<double>(z >> 40) / static_cast<double>(1ull << 23) - 1.0);
}

// New jitter this many times a second of the motion, whatever the frame rate.
constexpr double kJittersPerSecond = 30;

TweenHandle ShakeProperty(Object& object, Property property, Vector3 amount, double seconds) {
    auto state = std::make_shared<Wobble>();
    TweenHandle handle = Swing(object, property, seconds, state);
    // Each tween has its own id, so two shakes started together do not move alike.
    const std::uint64_t seed = handle.id();
    state->offset = [amount, seconds, seed](float eased) {
        // Over 2 seconds an eased fraction of 0.5 gives step 30, and frames with the same step
        // share one jitter. The max keeps negative products away from the unsigned conversion,
        // which is undefined from -1 down.
        const auto step = static_cast<std::uint64_t>(std::max(0.0, eased * seconds * kJittersPerSecond));
        const float fade = 1 - eased;
        return Vector3{amount.x * Jitter(seed, step, 0), amount.y * Jitter(seed, step, 1),
                       amount.z * Jitter(seed, step, 2)} *
               fade;
    };
    return handle;
}

} // namespace

TweenHandle Tween::MoveBy(Object& object, Vector3 offset, double seconds) {
    return Glide(object, &Transform::localPosition, seconds,
                 [offset](Vector3 from) { return from + offset; });
}

TweenHandle Tween::MoveTo(Object& object, Vector3 localTarget, double seconds) {
    return Glide(object, &Transform::localPosition, seconds, [localTarget](Vector3) { return localTarget; });
}

TweenHandle Tween::MoveFrom(Object& object, Vector3 localStart, double seconds) {
    // Read before the jump below, as it is where the glide ends. The jump happens at once, even if
    // a delay is set on the handle afterwards.
    const Vector3 home = object.transform().localPosition;
    object.transform().localPosition = localStart;
    return Glide(object, &Transform::localPosition, seconds, [home](Vector3) { return home; });
}

TweenHandle Tween::ScaleTo(Object& object, Vector3 scale, double seconds) {
    return Glide(object, &Transform::localScale, seconds, [scale](Vector3) { return scale; });
}

TweenHandle Tween::PunchScale(Object& object, Vector3 amount, double seconds) {
    auto state = std::make_shared<Wobble>();
    // An amount of 0.2 on a scale of 1 peaks at 1.2, then dips to about 0.87 on the first swing
    // back.
    state->offset = [amount](float eased) { return amount * PunchCurve(eased); };
    return Swing(object, &Transform::localScale, seconds, state);
}

TweenHandle Tween::PunchPosition(Object& object, Vector3 amount, double seconds) {
    auto state = std::make_shared<Wobble>();
    state->offset = [amount](float eased) { return amount * PunchCurve(eased); };
    return Swing(object, &Transform::localPosition, seconds, state);
}

TweenHandle Tween::Shake(Object& object, Vector3 amount, double seconds) {
    return ShakeProperty(object, &Transform::localPosition, amount, seconds);
}

TweenHandle Tween::ShakeRotation(Object& object, Vector3 amount, double seconds) {
    return ShakeProperty(object, &Transform::localEulerAngles, amount, seconds);
}

TweenHandle Tween::ShakeScale(Object& object, Vector3 amount, double seconds) {
    return ShakeProperty(object, &Transform::localScale, amount, seconds);
}

TweenHandle Tween::Value(float from, float to, double seconds, std::function<void(float)> onUpdate) {
    TweenMotion motion;
    // Without onUpdate the motion is empty, but the tween still runs its time and calls
    // onComplete, so it can serve as a timer.
    if (onUpdate) {
        // From 2 to 10, a fraction of 0.25 passes 4. The finish passes to itself, free of
        // rounding.
        motion.apply = [from, to, onUpdate](float eased) { onUpdate(from + (to - from) * eased); };
        motion.finish = [to, onUpdate] { onUpdate(to); };
    }
    // With no target, nothing but its duration, an exception or a cancel ends it, so what onUpdate
    // captures must live that long.
    return Engine::Current().tweens().Start(nullptr, seconds, std::move(motion));
}

void Tween::CancelAll(Object& object) {
    Engine::Current().tweens().CancelAll(object);
}

} // namespace engine
