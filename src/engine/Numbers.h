#pragma once

#include "engine/Json.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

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
