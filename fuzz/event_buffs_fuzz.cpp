// Feeds arbitrary bytes to the reader of the event's buff windows (title data "EventBuffs", a bare
// array of UTC times of day). Besides never crashing or throwing: every window that reads holds its own
// times, and for each hour of a day the open window, if any, opened at or before that moment and closes
// at or after it, so the client and the backend agree on the window an activation belongs to.
#include "protocol/EventBuffs.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace buffs = protocol::event_buffs;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)buffs::TimeOfDay(text);
    const auto windows = buffs::ReadWindows(text);
    if (!windows)
        return 0;
    const engine::UtcTime day = std::chrono::sys_days{std::chrono::year{2026} / 1 / 15};
    for (const protocol::PlayerBuff& window : *windows) {
        Check(buffs::TimeOfDay(window.start).has_value() && buffs::TimeOfDay(window.end).has_value());
        Check(buffs::Holds(window, *buffs::TimeOfDay(window.start)));
    }
    for (int minute = 0; minute < 24 * 60; minute += 7) {
        const engine::UtcTime now = day + std::chrono::minutes{minute};
        if (const auto open = buffs::OpenWindow(*windows, now)) {
            Check(buffs::Opening(*open, now) <= now);
            Check(buffs::Closing(*open, now) >= now);
        }
    }
    return 0;
}
