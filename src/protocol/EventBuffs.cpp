/*
 * Reads the daily buff windows and works out which one is open, when it opened and closes, and
 * whether a player has already activated it. ReadWindows admits a list only if every time of day
 * parses, which lets the later steps fall back to midnight instead of reporting an error.
 * OpenWindow picks the window; Opening and Closing then place it on the calendar and expect a
 * window that holds now. The functions keep no state, and the caller passes the time in.
 */
#include "protocol/EventBuffs.h"

#include "engine/DateText.h"
#include "engine/JsonHelper.h"
#include "engine/Numbers.h"

#include <algorithm>
#include <vector>

namespace protocol {

bool PlayerBuff::IsActive(engine::UtcTime now) const {
    const auto from = engine::FromBuffText(start);
    const auto to = engine::FromBuffText(end);
    return from && to && *from <= now && now <= *to;
}

namespace event_buffs {

std::optional<std::vector<PlayerBuff>> ReadWindows(std::string_view text) {
    const auto parsed = engine::ParseJson(text);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    auto windows = engine::JsonHelper::FromJson<PlayerBuff>(text);
    if (!windows)
        return std::nullopt;
    for (const PlayerBuff& window : *windows)
        if (!TimeOfDay(window.start) || !TimeOfDay(window.end))
            return std::nullopt;
    return std::move(windows).value();
}

std::optional<Span> TimeOfDay(std::string_view text) {
    std::vector<std::int32_t> parts;
    while (true) {
        const auto colon = text.find(':');
        const std::string_view part = text.substr(0, colon);
        if (part.empty() || part.size() > 2 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        parts.push_back(engine::ParseInt32(part).value_or(-1));
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    // The part count is tested first, so the indexing that follows stays within the vector.
    if (parts.size() < 2 || parts.size() > 3 || parts[0] > 23 || parts[1] > 59 ||
        (parts.size() == 3 && parts[2] > 59))
        return std::nullopt;
    return std::chrono::hours{parts[0]} + std::chrono::minutes{parts[1]} +
           Span{parts.size() == 3 ? parts[2] : 0};
}

Span TimeOfDayOf(engine::UtcTime now) {
    // Flooring to whole seconds keeps an inclusive end open for its full second: 18:00:00.9 counts
    // as 18:00:00.
    return std::chrono::floor<Span>(now - std::chrono::floor<std::chrono::days>(now));
}

bool Holds(const PlayerBuff& window, Span t) {
    const auto start = TimeOfDay(window.start);
    const auto end = TimeOfDay(window.end);
    if (!start || !end)
        return false;
    // For 22:00 to 02:00, 23:30 passes the first test after the colon and 01:00 the second, while
    // 12:00 fails both.
    return *start <= *end ? *start <= t && t <= *end : t >= *start || t <= *end;
}

std::optional<PlayerBuff> OpenWindow(const std::vector<PlayerBuff>& windows, engine::UtcTime now) {
    const Span t = TimeOfDayOf(now);
    std::optional<PlayerBuff> open;
    // There is no early exit, so where windows overlap the later entry replaces the earlier one.
    for (const PlayerBuff& window : windows)
        if (Holds(window, t))
            open = window;
    return open;
}

engine::UtcTime Opening(const PlayerBuff& window, engine::UtcTime now) {
    const auto today = std::chrono::floor<std::chrono::days>(now);
    const Span start = TimeOfDay(window.start).value_or(Span{});
    const Span end = TimeOfDay(window.end).value_or(Span{});
    // With 22:00 to 02:00 at 01:00 on the 5th, the opening is 22:00 on the 4th; at 23:00 it is the
    // 5th.
    const bool morningOfOvernight = start > end && TimeOfDayOf(now) < start;
    return (morningOfOvernight ? today - std::chrono::days{1} : today) + start;
}

engine::UtcTime Closing(const PlayerBuff& window, engine::UtcTime now) {
    const engine::UtcTime opening = Opening(window, now);
    const auto day = std::chrono::floor<std::chrono::days>(opening);
    const Span start = TimeOfDay(window.start).value_or(Span{});
    const Span end = TimeOfDay(window.end).value_or(Span{});
    // Counted from the opening's date, not today's: opened on the 4th at 22:00, it closes on the
    // 5th at 02:00.
    return day + end + (start > end ? std::chrono::days{1} : std::chrono::days{0});
}

bool ActivatedInWindow(const std::vector<PlayerBuff>& activations, const PlayerBuff& window,
                       engine::UtcTime now) {
    const engine::UtcTime opening = Opening(window, now);
    return std::any_of(activations.begin(), activations.end(), [&](const PlayerBuff& activation) {
        if (activation.name != window.name)
            return false;
        const auto started = engine::FromBuffText(activation.start);
        // An activation from an earlier day's opening does not count, nor does one whose start
        // cannot be read.
        return started && *started >= opening;
    });
}

} // namespace event_buffs

} // namespace protocol
