#pragma once

#include "engine/Engine.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Collects every log entry of the engine it was made for.
class LogCapture {
public:
    explicit LogCapture(engine::Engine& engine);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<engine::LogEntry>& entries() const { return entries_; }
    // Entries of this type (and, when given, containing text).
    std::vector<engine::LogEntry> Of(engine::LogType type, std::string_view text = {}) const;
    bool Contains(std::string_view text) const;
    // Exceptions, assertions and tagged failures: what a run without faults never logs.
    std::vector<engine::LogEntry> Faults() const;
    void Clear() { entries_.clear(); }

private:
    engine::Engine& engine_;
    engine::EventToken token_;
    std::vector<engine::LogEntry> entries_;
};

struct TestWorldOptions {
    std::string prefsPath;    // empty: in memory
    bool gameScreens = false; // register every scene, panel and template of the game
    std::string assetsDir = ORRINDALE_ASSETS_DIR;
    double frameSeconds = 1.0 / 60.0;
};

// An engine for one test: virtual clock, in-memory preferences, the repository's assets, a fixed
// calendar (2026-01-15 12:00:00 UTC, offset 0, culture "en-US") and a capture of its log. Later areas
// add the sandbox services here.
class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});

    engine::Engine& engine() { return engine_; }
    LogCapture& log() { return log_; }

    // Loads a scene and runs the frame that builds it.
    void Open(const std::string& scene);

    static engine::UtcTime DefaultNow();

private:
    static engine::EngineOptions EngineOptionsFrom(const TestWorldOptions& options);
    engine::Engine engine_;
    LogCapture log_;
};

} // namespace testing_support
