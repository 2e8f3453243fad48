#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace protocol {

// Walks the UTF-16 code units of a UTF-8 text, calling unit(std::uint16_t) for each (a character
// outside the basic plane gives its two surrogates). Returns false, having stopped, at the first byte
// sequence that is not well-formed UTF-8: an overlong form, a surrogate, a value past U+10FFFF, a
// stray or missing continuation byte.
template <class Unit> constexpr bool ForEachUtf16Unit(std::string_view text, Unit&& unit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::uint32_t point = 0;
        std::size_t length = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead < 0x80) {
            point = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            point = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            point = lead & 0x0Fu;
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;  // overlong
            high = lead == 0xED ? 0x9F : 0xBF; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            point = lead & 0x07u;
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;  // overlong
            high = lead == 0xF4 ? 0x8F : 0xBF; // past U+10FFFF
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if (next < low || next > high)
                return false;
            point = (point << 6) | (next & 0x3Fu);
            low = 0x80;
            high = 0xBF;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            unit(static_cast<std::uint16_t>(0xD800 + (point >> 10)));
            unit(static_cast<std::uint16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            unit(static_cast<std::uint16_t>(point));
        }
        i += length;
    }
    return true;
}

constexpr bool IsValidUtf8(std::string_view text) {
    // Most texts of the link are ASCII: their runs are passed eight bytes at a time, and the full check
    // starts at the first byte with its high bit set (a character boundary, as every ASCII byte is).
    std::size_t ascii = 0;
    if (!std::is_constant_evaluated()) {
        for (std::uint64_t word = 0; text.size() - ascii >= sizeof word; ascii += sizeof word) {
            std::memcpy(&word, text.data() + ascii, sizeof word);
            if (word & 0x8080808080808080u)
                break;
        }
    }
    while (ascii < text.size() && static_cast<std::uint8_t>(text[ascii]) < 0x80)
        ++ascii;
    return ascii == text.size() || ForEachUtf16Unit(text.substr(ascii), [](std::uint16_t) {});
}

} // namespace protocol
