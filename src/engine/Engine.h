#pragma once

#include "engine/Changes.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Journal.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Statics.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class Application;
class Audio;
class Input;
class Localization;
class Prefs;
class Resources;
class TouchDispatcher;
class TweenRunner;

namespace detail {
// Safe from any thread.
// The calling thread is the current engine's main thread, or no engine exists.
bool OnEngineThread();
std::shared_ptr<MainThreadQueue> CurrentMainThreadQueue();
} // namespace detail

struct EngineOptions {
    // SQLite file of the preferences; empty keeps them in memory (tests).
    std::string prefsPath;
    // Root of the data loaded by path.
    std::filesystem::path assetsDir = "assets";
    // Length of the frames RunFor and RunUntil step by.
    double frameSeconds = 1.0 / 60.0;
    // Copy every log entry to standard error.
    bool logToStderr = false;
    // Copy every log entry to this stream from the engine's first line on (the run's log file); not owned.
    std::FILE* logEcho = nullptr;
    // Copy every warning and worse to this stream, one line each, from the first line on; not owned.
    std::FILE* alertEcho = nullptr;
};

// Owns everything of one run (or one test): clock, scenes, objects, routines, preferences, resources,
// log and the static state of the game. Only one exists at a time, on the main thread, reached through
// Engine::Current(). Nothing here sleeps or reads the wall clock: Tick is given each frame's duration.
//
// A frame (Tick): advance the clock and take the input of the frame; run what other threads posted;
// run the per-frame pollers; the scene step (loads and unloads); Start for behaviours enabled since;
// the touches of the frame to the colliders they began on; FixedUpdate per fixed step; Update; tweens; resume
// due routines; end-of-frame routines; deferred destroys; frameEnded.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    void Tick(double realSeconds);
    void RunFrames(int frames);
    // Runs frames of frameSeconds (the last one shorter if needed) until seconds of real time passed.
    void RunFor(double seconds);
    // Runs frames until done() holds (checked after each frame) or limitSeconds passed; returns done().
    bool RunUntil(const std::function<bool()>& done, double limitSeconds);
    double frameSeconds() const { return frameSeconds_; }
    void SetFrameSeconds(double seconds) { frameSeconds_ = seconds > 0 ? seconds : 1.0 / 60.0; }

    Clock& clock() { return clock_; }
    SceneManager& scenes() { return *scenes_; }
    Prefs& prefs() { return *prefs_; }
    Resources& resources() { return *resources_; }
    Audio& audio() { return *audio_; }
    Input& input() { return *input_; }
    Application& application() { return *application_; }
    Localization& localization() { return *localization_; }
    TweenRunner& tweens() { return *tweens_; }
    // Seeded with Random::kDefaultSeed; a run seeds it from the clock, a test with its own number.
    Random& random() { return random_; }
    Logger& logger() { return *logger_; }
    Statics& statics() { return statics_; }
    Journal& journal() { return journal_; }
    RoutineScheduler& routines() { return *routines_; }
    Lifecycle& lifecycle() { return *lifecycle_; }
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return queue_; }

    // Per-frame pollers of the platform layers (network hosts, the HTTP multi handle).
    Event<> pollers;
    // Raised last in every frame, when the frame's state is final (the text front end draws here).
    Event<> frameEnded;

    // What NoteChange has counted (engine/Changes.h): equal counts with nothing else changed mean an
    // unchanged scene graph.
    std::uint64_t changeCount() const { return changes_; }
    void NoteChange() { ++changes_; }

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
    std::uint64_t generation() const { return generation_; }
    bool shuttingDown() const { return shuttingDown_; }

private:
    std::uint64_t generation_;
    std::thread::id mainThread_;
    double frameSeconds_;
    bool shuttingDown_ = false;
    bool ticking_ = false;
    std::uint64_t changes_ = 0;
    double fixedAccumulator_ = 0;
    Statics statics_;
    Journal journal_;
    Clock clock_;
    std::shared_ptr<MainThreadQueue> queue_;
    std::unique_ptr<Logger> logger_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<Localization> localization_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<TouchDispatcher> touches_;
    Random random_;
    std::unique_ptr<SceneManager> scenes_;
};

} // namespace engine
