/*
 * Keeps the frame times and a calendar that moves with them. Advance copies its real time into
 * SystemTime, and UtcNow adds that to a base instant, so setting the date means moving the base.
 */
#include "engine/Clock.h"

#include <cstdlib>
#include <ctime>

namespace engine {

UtcTime SystemTime::UtcNow() const {
    return base_ +
           std::chrono::duration_cast<SystemClock::duration>(std::chrono::duration<double>(realSeconds_));
}

void SystemTime::SetUtcNow(UtcTime now) {
    // Taking off the real time already run makes UtcNow return exactly this instant now and count
    // on from it.
    base_ =
        now - std::chrono::duration_cast<SystemClock::duration>(std::chrono::duration<double>(realSeconds_));
}

namespace {
// "en_US.UTF-8" -> "en-US"; the C and POSIX locales read as the invariant "en-US".
std::string CultureFromLocale(const char* locale) {
    std::string name = locale ? locale : "";
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en-US";
    for (char& c : name)
        if (c == '_')
            c = '-';
    return name;
}
} // namespace

void SystemTime::UseDeviceSettings() {
    SetUtcNow(SystemClock::now());
    const std::time_t now = SystemClock::to_time_t(SystemClock::now());
    std::tm local{};
    // tm_gmtoff is in seconds east of UTC: 7200 gives 120 minutes.
    if (localtime_r(&now, &local))
        localOffset_ = std::chrono::minutes(local.tm_gmtoff / 60);
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    culture_ = CultureFromLocale(locale);
}

void Clock::Advance(double realSeconds) {
    // Keeps real time from running backwards; the frame is still counted.
    if (realSeconds < 0)
        realSeconds = 0;
    ++frameCount_;
    unscaledDeltaTime_ = realSeconds;
    realTime_ += realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    time_ += deltaTime_;
    system_.realSeconds_ = realTime_;
}

} // namespace engine
