#pragma once

#include "engine/Clock.h"

#include <chrono>

namespace protocol {

// The daily and weekly resets the backend and the client both count to, on the UTC calendar.

// The next 00:00 UTC strictly after now.
inline engine::UtcTime NextUtcMidnight(engine::UtcTime now) {
    return std::chrono::floor<std::chrono::days>(now) + std::chrono::days{1};
}

// The first Monday 00:00 UTC after today: tomorrow at the earliest, a week ahead when today is a Monday.
inline engine::UtcTime NextUtcMonday(engine::UtcTime now) {
    using namespace std::chrono;
    const sys_days today = floor<days>(now);
    const auto ahead = (Monday - weekday(today)).count(); // 0..6
    return today + days{ahead == 0 ? 7 : ahead};
}

} // namespace protocol
