#pragma once

#include "engine/Clock.h"

#include <algorithm>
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

// The world boss's two spawn moments counted from the UTC date of now: the first Tuesday 00:00 and the
// first Friday 12:00 on or after that date (either may already be behind now on its own day).
struct BossSpawnTimes {
    engine::UtcTime tuesday{};
    engine::UtcTime friday{};
};
inline BossSpawnTimes BossSpawnsFrom(engine::UtcTime now) {
    using namespace std::chrono;
    const sys_days today = floor<days>(now);
    const auto toTuesday = (Tuesday - weekday(today)).count(); // 0..6
    const auto toFriday = (Friday - weekday(today)).count();   // 0..6
    return {today + days{toTuesday}, today + days{toFriday} + hours{12}};
}

// The latest spawn moment at or before now.
inline engine::UtcTime LastBossSpawn(engine::UtcTime now) {
    using namespace std::chrono;
    const BossSpawnTimes ahead = BossSpawnsFrom(now);
    const auto before = [now](engine::UtcTime spawn) { return spawn <= now ? spawn : spawn - days{7}; };
    return std::max(before(ahead.tuesday), before(ahead.friday));
}

} // namespace protocol
