#pragma once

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

} // namespace engine
