#pragma once

#include "engine/Clock.h"
#include "engine/Result.h"

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

// Dates as texts, in the few fixed forms the game writes, sends and reads back.
//
// A pattern is made of tokens and literal characters:
//   d dd      day of the month, 1-31 (dd: two digits)
//   M MM      month, 1-12
//   yyyy      year, four digits
//   h hh      hour of a 12-hour clock, 1-12 (read with tt; without tt it is taken as AM)
//   H HH      hour of a 24-hour clock, 0-23
//   m mm      minutes; s ss seconds
//   f..ffffff tenths of a second down to microseconds (the digits are cut, not rounded)
//   tt        the culture's AM or PM designator
// Any other character, other runs of these letters (ddd, yy...), text in '...' or "..." and a
// character after '\' stand for themselves; '/' and ':' are plain characters too.
//
// A text holds no zone: the fields are those of the given instant, and a text is read back as such.
// The caller says which clock it is by what it passes (UtcNow or LocalNow) and how it takes the result.

// A culture's names for the general form ("G") of a date and time, and for the two halves of the day.
struct Culture {
    std::string name;
    std::string generalPattern;
    std::string am;
    std::string pm;
    char decimalSeparator = '.';
};

// "" or "invariant", "en-US", "en-GB", "fr-FR", "de-DE" (case and '-' or '_' do not matter); any other
// name gives the invariant culture.
const Culture& FindCulture(std::string_view name);

std::string FormatDate(UtcTime time, std::string_view pattern, const Culture& culture);
// Reads text of exactly the pattern: the whole text, each value in range, a day that the month has.
// Parts the pattern lacks read as those of 1970-01-01 00:00:00. Never throws.
Result<UtcTime> ParseDate(std::string_view text, std::string_view pattern, const Culture& culture);

inline constexpr std::string_view kInvariantDatePattern = "M/d/yyyy h:mm:ss tt";
inline constexpr std::string_view kFrenchEventDatePattern = "dd/MM/yyyy HH:mm:ss.ffffff";
inline constexpr std::string_view kBuffDatePattern = "dd/MM/yyyy hh:mm:ss tt";

// "1/15/2026 3:04:05 PM", the invariant culture's general form, of a UTC instant.
std::string ToInvariantText(UtcTime time);
Result<UtcTime> FromInvariantText(std::string_view text);
// The same form in whole seconds, for instants past the nanosecond clock's range (about 1677 to 2262):
// a mute of five hundred years ends in 2526. Reads years 1 to 9999; any fraction is refused by the form.
using UtcSeconds = std::chrono::sys_seconds;
std::string ToInvariantSecondsText(UtcSeconds time);
Result<UtcSeconds> FromInvariantSecondsText(std::string_view text);
// "15/01/2026 15:04:05.123456", read as UTC.
std::string ToFrenchEventText(UtcTime time);
Result<UtcTime> FromFrenchEventText(std::string_view text);
// "15/01/2026 03:04:05 PM".
std::string ToBuffText(UtcTime time);
Result<UtcTime> FromBuffText(std::string_view text);
// The number as the device writes a float by default: at most 7 significant digits, no trailing zeros
// (4.25, 8.5, 2.55 for 3 x 0.85), with the culture's decimal separator ("4,25" in fr-FR).
std::string FormatNumber(float value, const Culture& culture);
// The culture's general form, as the device writes a date by default.
std::string ToGeneralText(UtcTime time, const Culture& culture);
Result<UtcTime> FromGeneralText(std::string_view text, const Culture& culture);

} // namespace engine
