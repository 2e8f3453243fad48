/*
 * Appends the raw bytes of each value to one owned buffer, building composite values from the
 * scalar writes. Append and Fail both look at the stored error, so after a failure the buffer
 * keeps only what came before it, until Clear makes the writer usable again.
 */
#include "protocol/NetworkWriter.h"

#include "protocol/Utf8.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <limits>

namespace protocol {

// Append copies values as they lie in memory: a 16-bit 4 has to come out as 04 00.
static_assert(std::endian::native == std::endian::little, "the wire is little-endian; so is every target");

void NetworkWriter::Append(const void* data, std::size_t size) {
    if (!ok())
        return;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), begin, begin + size);
}

void NetworkWriter::WriteByte(std::uint8_t value) {
    Append(&value, 1);
}

void NetworkWriter::WriteUInt16(std::uint16_t value) {
    Append(&value, sizeof value);
}

void NetworkWriter::WriteUInt32(std::uint32_t value) {
    Append(&value, sizeof value);
}

void NetworkWriter::WriteFloat(float value) {
    Append(&value, sizeof value);
}

void NetworkWriter::WriteVector2(const Vector2& value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void NetworkWriter::WriteColor(const Color& value) {
    WriteFloat(value.r);
    WriteFloat(value.g);
    WriteFloat(value.b);
    WriteFloat(value.a);
}

void NetworkWriter::WriteText(const Text& value) {
    if (!value) {
        WriteUInt16(0);
        return;
    }
    WriteText(std::string_view(*value));
}

void NetworkWriter::WriteText(std::string_view value) {
    // Both checks come before the length field, so a refused text leaves no part of itself in the
    // buffer.
    if (value.size() > kMaxTextBytes) {
        Fail(fmt::format("a text of {} bytes cannot be written (at most {})", value.size(), kMaxTextBytes));
        return;
    }
    if (!IsValidUtf8(value)) {
        Fail("a text that is not well-formed UTF-8 cannot be written");
        return;
    }
    // "abc" gets field 4 and the empty text 1, which keeps 0 free for an absent one.
    WriteUInt16(static_cast<std::uint16_t>(value.size() + 1));
    Append(value.data(), value.size());
}

void NetworkWriter::WriteCount(std::optional<std::size_t> count) {
    if (!count) {
        WriteInt(-1);
        return;
    }
    if (*count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail(fmt::format("a list of {} elements cannot be written", *count));
        return;
    }
    WriteInt(static_cast<std::int32_t>(*count));
}

void NetworkWriter::Fail(std::string reason) {
    // ok() tests for an empty error_, so an empty reason is replaced; stored as it is, the failure
    // would go unseen.
    if (ok())
        error_ = reason.empty() ? std::string("the writer failed") : std::move(reason);
}

void NetworkWriter::Clear() {
    bytes_.clear();
    error_.clear();
}

} // namespace protocol
