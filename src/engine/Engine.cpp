/*
 * Builds the services of one run, drives them frame by frame and takes them down again. The
 * constructor claims the process-wide engine slot, then publishes the main-thread queue and the
 * thread id; free functions read these through atomics or under a mutex, and the destructor
 * withdraws them. RunFrames, RunFor and RunUntil only choose durations and leave the work to Tick,
 * whose order of stages decides what each stage sees.
 */
#include "engine/Engine.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Localization.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/TouchDispatcher.h"
#include "engine/Tween.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {

std::atomic<Engine*> currentEngine{nullptr};
std::uint64_t lastGeneration = 0;
std::atomic<std::thread::id> engineThread{};
std::mutex queueMutex;
std::shared_ptr<MainThreadQueue> currentQueue;

// The loop of a frame must go on whatever one listener does.
template <class F> void Guarded(const char* what, F&& work) {
    // An exception ends only the wrapped stage. Event::Raise lets it through, so listeners after
    // the one that threw miss this frame, while the later stages still run.
    try {
        work();
    } catch (const std::exception& e) {
        Log::Exception("Exception in {}: {}", what, e.what());
    } catch (...) {
        Log::Exception("Unknown exception in {}", what);
    }
}

// At most this many fixed steps in one frame; a longer frame drops the rest rather than stall.
constexpr int kMaxFixedStepsPerFrame = 50;

} // namespace

namespace detail {

std::uint64_t CurrentEngineGeneration() {
    Engine* engine = currentEngine.load();
    // Generations start at 1, so 0 can stand for no engine.
    return engine ? engine->generation() : 0;
}

bool OnEngineThread() {
    const std::thread::id owner = engineThread.load();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

std::shared_ptr<MainThreadQueue> CurrentMainThreadQueue() {
    // The copy made under the lock keeps the queue object alive for the caller even if the engine
    // goes away meanwhile.
    std::lock_guard lock(queueMutex);
    return currentQueue;
}

} // namespace detail

Engine::Engine(EngineOptions options)
    : generation_(lastGeneration + 1), mainThread_(std::this_thread::get_id()), frameSeconds_(1.0 / 60.0) {
    Engine* none = nullptr;
    // Claimed before other shared state is touched, so a second engine throws with the first one's
    // generation, queue and thread id intact.
    if (!currentEngine.compare_exchange_strong(none, this))
        throw std::logic_error("only one engine may exist at a time");
    lastGeneration = generation_;
    SetFrameSeconds(options.frameSeconds);
    queue_ = std::make_shared<MainThreadQueue>();
    {
        std::lock_guard lock(queueMutex);
        currentQueue = queue_;
    }
    engineThread.store(mainThread_);
    logger_ = std::make_unique<Logger>();
    if (options.logToStderr)
        logger_->SetEcho(stderr);
    // Before anything else is built, so that what the preferences and the rest log on the way is kept.
    if (options.logEcho)
        logger_->SetEcho(options.logEcho);
    logger_->SetAlertEcho(options.alertEcho);
    clock_.system().UseDeviceSettings();
    // Order matters here: the lifecycle is built on the scheduler, and the localization further
    // down on the resources.
    routines_ = std::make_unique<RoutineScheduler>(clock_);
    lifecycle_ = std::make_unique<Lifecycle>(*routines_);
    prefs_ = std::make_unique<Prefs>(options.prefsPath);
    resources_ = std::make_unique<Resources>(options.assetsDir);
    audio_ = std::make_unique<Audio>(clock_);
    input_ = std::make_unique<Input>();
    application_ = std::make_unique<Application>();
    localization_ = std::make_unique<Localization>(*resources_);
    tweens_ = std::make_unique<TweenRunner>(clock_);
    touches_ = std::make_unique<TouchDispatcher>();
    scenes_ = std::make_unique<SceneManager>();
}

Engine::~Engine() {
    shuttingDown_ = true;
    // Objects first (their OnDestroy may still log, touch statics or stop routines), then what is left.
    scenes_->DestroyAll();
    routines_->StopAll();
    queue_->Close();
    {
        std::lock_guard lock(queueMutex);
        currentQueue.reset();
    }
    statics_.ResetAll();
    // Roughly the reverse of construction, so a service goes before the one it was built on. The
    // engine slot is cleared last, so Engine::Current() still answers during these destructors.
    scenes_.reset();
    touches_.reset();
    tweens_.reset();
    localization_.reset();
    application_.reset();
    input_.reset();
    audio_.reset();
    resources_.reset();
    prefs_.reset();
    lifecycle_.reset();
    routines_.reset();
    engineThread.store(std::thread::id());
    currentEngine.store(nullptr);
}

Engine& Engine::Current() {
    Engine* engine = currentEngine.load();
    if (!engine)
        throw std::logic_error("no engine exists");
    return *engine;
}

Engine* Engine::CurrentOrNull() {
    return currentEngine.load();
}

void NoteChange() {
    if (Engine* engine = currentEngine.load(std::memory_order_relaxed))
        engine->NoteChange();
}

void Engine::Tick(double realSeconds) {
    // Also catches RunFor or RunUntil called from a listener: each nested tick only logs, and
    // their loops still end because they count the time themselves.
    if (ticking_) {
        Log::Error("Tick was called from inside a frame; ignored");
        return;
    }
    ticking_ = true;
    clock_.Advance(realSeconds);
    input_->BeginFrame();
    // Posted work runs after the clock and the input have moved on, so it sees this frame's time
    // and key presses.
    queue_->Drain();
    Guarded("a per-frame poller", [this] { pollers.Raise(); });
    Guarded("the scene step", [this] { scenes_->Step(); });
    lifecycle_->RunStarts();
    Guarded("the touches", [this] { touches_->Dispatch(*input_, *scenes_); });

    fixedAccumulator_ += clock_.deltaTime();
    const double step = clock_.fixedDeltaTime();
    int steps = 0;
    // Leftover time carries over: with a step of 0.02, a frame of 0.05 runs two steps and keeps
    // 0.01. Past the cap the loop goes on subtracting without running, so a frame of 2 seconds
    // runs 50 of its 100 steps and leaves no backlog.
    while (fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        if (steps++ < kMaxFixedStepsPerFrame)
            lifecycle_->RunFixedUpdates();
    }

    lifecycle_->RunUpdates();
    Guarded("the tweens", [this] { tweens_->Update(); });
    routines_->ResumeDue(clock_.time(), clock_.realtimeSinceStartup(), clock_.frameCount());
    routines_->ResumeEndOfFrame(clock_.frameCount());
    lifecycle_->ProcessDestroys(clock_.time());
    Guarded("the end of the frame", [this] { frameEnded.Raise(); });
    ticking_ = false;
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Tick(frameSeconds_);
}

void Engine::RunFor(double seconds) {
    double remaining = seconds;
    // The tolerance avoids a sliver of a frame from rounding. With frames of 0.02, 0.05 seconds
    // run as 0.02, 0.02 and 0.01.
    while (remaining > kTimeEpsilon) {
        const double frame = std::min(frameSeconds_, remaining);
        Tick(frame);
        remaining -= frame;
    }
}

bool Engine::RunUntil(const std::function<bool()>& done, double limitSeconds) {
    if (done())
        return true;
    double elapsed = 0;
    // Frames are not shortened here, so the limit can be passed by part of one: 0.05 with frames
    // of 0.02 runs three, 0.06 in all.
    while (elapsed + kTimeEpsilon < limitSeconds) {
        Tick(frameSeconds_);
        elapsed += frameSeconds_;
        if (done())
            return true;
    }
    return false;
}

} // namespace engine
