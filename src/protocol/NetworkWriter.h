#pragma once

#include "protocol/WireTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// Writes the primitive encodings of the battle link, little-endian, into a growing buffer that it owns.
// A value that cannot be written (a text of kMaxTextBytes + 1 bytes or more, a text that is not UTF-8,
// a list too long for its count) fails the writer: the first reason is kept, every later write is
// ignored, and the caller must not send what it holds. Main thread only, like everything that sends.
class NetworkWriter {
public:
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteByte(std::uint8_t value);
    void WriteInt(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteFloat(float value);
    void WriteVector2(const Vector2& value);
    void WriteColor(const Color& value);
    // Length field 0 for an absent text, byte count + 1 otherwise, then the UTF-8 bytes.
    void WriteText(const Text& value);
    void WriteText(std::string_view value);
    // The count of a list: -1 for an absent one.
    void WriteCount(std::optional<std::size_t> count);

    bool ok() const { return error_.empty(); }
    // Why the writer failed; empty while it is ok.
    const std::string& error() const { return error_; }
    void Fail(std::string reason);

    const Bytes& bytes() const { return bytes_; }
    Bytes Take() { return std::move(bytes_); }
    // Empties the writer for reuse, keeping its buffer's capacity.
    void Clear();

private:
    void Append(const void* data, std::size_t size);

    Bytes bytes_;
    std::string error_;
};

} // namespace protocol
