#pragma once

#include "engine/Json.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {

// Arithmetic on 32-bit numbers that arrive from outside (a game server's amounts): the result is held at
// the bounds of the type instead of overflowing, which would be undefined.
constexpr std::int32_t Saturate(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    return Saturate(std::int64_t{a} + b);
}
constexpr std::int32_t SaturatingMultiply(std::int32_t a, std::int32_t b) {
    return Saturate(std::int64_t{a} * b);
}
constexpr std::int32_t SaturatingNegate(std::int32_t a) {
    return Saturate(-std::int64_t{a});
}
constexpr std::int32_t SaturatingAbs(std::int32_t a) {
    return Saturate(a < 0 ? -std::int64_t{a} : std::int64_t{a});
}

// The extra step of a count toward a distant target: nothing while the gap is at most near, then half of
// the excess, so a count of any 32-bit size closes to near within about 31 steps and then goes on at its
// usual pace.
constexpr std::int32_t FarStep(std::int32_t gap, std::int32_t near) {
    return gap > near ? static_cast<std::int32_t>((std::int64_t{gap} - near + 1) / 2) : 0;
}

// A whole number written as the game's data writes them: decimal digits with an optional sign and blanks
// around; none for anything else, an empty text or a number outside 32 bits.
inline std::optional<std::int32_t> ParseInt32(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || rest != end)
        return std::nullopt;
    return value;
}

// A JSON value that holds a 32-bit whole number: an integer in range or, when textAllowed, its decimal
// text (the backend writes some numbers as texts); none for anything else.
inline std::optional<std::int32_t> JsonInt32(const Json& value, bool textAllowed = true) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(INT32_MAX))
                return std::nullopt;
            return static_cast<std::int32_t>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (number < INT32_MIN || number > INT32_MAX)
            return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (textAllowed && value.is_string())
        return ParseInt32(value.get_ref<const std::string&>());
    return std::nullopt;
}

} // namespace engine
