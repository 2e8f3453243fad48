#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

enum class PlayerBuffType : std::int32_t { Resources = 0, Experience = 1, Drops = 2, NFT = 3 };

// An event buff. In the title data "EventBuffs" start and end are UTC times of day ("18:00:00"; a start
// later than the end runs over midnight); in the read-only data "Buffs" they are the moments of one
// activation, "dd/MM/yyyy hh:mm:ss tt" UTC.
struct PlayerBuff {
    std::string name;
    PlayerBuffType type = PlayerBuffType::Resources;
    std::int32_t value = 0;
    std::string start;
    std::string end;

    // An activation running at now; false for one whose moments do not read.
    bool IsActive(engine::UtcTime now) const;
    bool operator==(const PlayerBuff&) const = default;
};
RECORD_JSON(PlayerBuff, name, type, value, start, end)

// The daily windows of the buffs, as the client shows them and the backend admits an activation: both
// sides must agree on which window is open and on when it opened.
namespace event_buffs {

constexpr std::string_view kTitleKey = "EventBuffs";
constexpr std::string_view kPlayerKey = "Buffs";

using Span = std::chrono::seconds;

// The windows of the title data's bare array; none for a text that is no array or a window whose times
// of day do not read.
std::optional<std::vector<PlayerBuff>> ReadWindows(std::string_view text);
// "H:mm" or "H:mm:ss", 0:00:00 to 23:59:59.
std::optional<Span> TimeOfDay(std::string_view text);
// The UTC time of day of now.
Span TimeOfDayOf(engine::UtcTime now);
// A window from start to end (both inclusive) holds t; one whose start is later than its end runs over
// midnight.
bool Holds(const PlayerBuff& window, Span t);
// The last window in list order that holds the time of day of now.
std::optional<PlayerBuff> OpenWindow(const std::vector<PlayerBuff>& windows, engine::UtcTime now);
// The moment the open window opened: its start on today's UTC date, or on yesterday's while a window
// over midnight is in its morning part.
engine::UtcTime Opening(const PlayerBuff& window, engine::UtcTime now);
// The moment it closes after that opening.
engine::UtcTime Closing(const PlayerBuff& window, engine::UtcTime now);
// Whether activations hold one of window's name that started at or after the window's present opening.
bool ActivatedInWindow(const std::vector<PlayerBuff>& activations, const PlayerBuff& window,
                       engine::UtcTime now);

} // namespace event_buffs

} // namespace protocol
