#pragma once

#include "protocol/Utf8.h"

#include <cstdint>
#include <string_view>

namespace protocol {

// The 16-bit hash that names a command, a targeted call or a network message on the link: start at 23,
// then hash = hash * 31 + c (modulo 2^32) for each UTF-16 code unit c of the text, and keep the low 16
// bits. Commands and calls hash their full signature text, messages their type's full name.
//
// Both ends use the listed constants; this function exists to check them and for messages of our own.
// A text that is not UTF-8 hashes its well-formed start only.
constexpr std::uint16_t FunctionHash(std::string_view text) {
    std::uint32_t hash = 23;
    ForEachUtf16Unit(text, [&hash](std::uint16_t unit) { hash = hash * 31u + unit; });
    return static_cast<std::uint16_t>(hash & 0xFFFFu);
}

} // namespace protocol
