#pragma once

#include "engine/Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace protocol {

// The engine's value types, as the link carries them: a vector is two floats, x then y (board cells
// travel as vectors with x = row and y = column); a colour is four floats r, g, b, a.
using Vector2 = engine::Vector2;
using Color = engine::Color;

// A text of the battle link, which may be absent (null) as well as empty: the two travel differently
// and stay distinct. Read it with value_or("") where absent and empty mean the same to the caller.
using Text = std::optional<std::string>;

// A list or array of the battle link, which may be absent (null) as well as empty.
template <class T> using List = std::optional<std::vector<T>>;

// The bytes of an encoded message or argument list.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A text of this many UTF-8 bytes or more cannot be written, and a reader refuses a length field
// that would announce one: the field holds the byte count plus one in 16 bits.
inline constexpr std::size_t kMaxTextBytes = 32767;

// Whether two shared records hold the same values (both absent, or equal records), for the equality of
// records that share a nested record.
template <class T> bool SameValue(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    return a == b || (a && b && *a == *b);
}

} // namespace protocol
