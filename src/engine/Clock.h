#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {

using SystemClock = std::chrono::system_clock;
using UtcTime = SystemClock::time_point;

// The device's calendar: UTC now, its local offset and its culture. Now follows the engine's real
// clock from a starting instant, so the date moves with the virtual clock in tests and with --fast.
class SystemTime {
public:
    UtcTime UtcNow() const;
    UtcTime LocalNow() const { return UtcNow() + localOffset_; }
    std::chrono::minutes LocalOffset() const { return localOffset_; }
    // A culture name such as "en-US" or "fr-FR".
    const std::string& Culture() const { return culture_; }

    void SetUtcNow(UtcTime now);
    void SetLocalOffset(std::chrono::minutes offset) { localOffset_ = offset; }
    void SetCulture(std::string culture) { culture_ = std::move(culture); }

    // Takes the device's own time, offset and culture (from the process environment).
    void UseDeviceSettings();

private:
    friend class Clock;
    double realSeconds_ = 0; // mirror of the engine clock's real time
    UtcTime base_{};         // UTC at real time 0
    std::chrono::minutes localOffset_{0};
    std::string culture_ = "en-US";
};

// Frame time of the engine. Game time advances by real time times timeScale; real time ignores the
// scale. Nothing reads the wall clock: Engine::Tick is given each frame's real duration.
class Clock {
public:
    static constexpr double kDefaultFixedDeltaTime = 0.02;

    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    double realtimeSinceStartup() const { return realTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    double timeScale() const { return timeScale_; }
    void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(double seconds) {
        fixedDeltaTime_ = seconds > 0 ? seconds : kDefaultFixedDeltaTime;
    }

    SystemTime& system() { return system_; }
    const SystemTime& system() const { return system_; }

    // Starts a frame of realSeconds.
    void Advance(double realSeconds);

private:
    double time_ = 0;
    double deltaTime_ = 0;
    double realTime_ = 0;
    double unscaledDeltaTime_ = 0;
    std::uint64_t frameCount_ = 0;
    double timeScale_ = 1;
    double fixedDeltaTime_ = kDefaultFixedDeltaTime;
    SystemTime system_;
};

// Waits compare clock readings built from many small steps; this much is taken as equal.
inline constexpr double kTimeEpsilon = 1e-6;

} // namespace engine
