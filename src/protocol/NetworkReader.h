#pragma once

#include "protocol/WireTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace protocol {

// Reads the primitive encodings of the battle link from bytes it does not own (they must outlive it).
// Every read checks the bytes left first and allocates only after the check: a truncated value, a text
// length field above kMaxTextBytes + 1, a text that is not UTF-8 and a list count above the bytes
// left all fail the reader. A failed read leaves its target as it was; the first failure is kept
// (with its offset) and every later read fails too, so a caller may check once at the end. A plain value:
// one thread at a time, usually the main thread inside a handler.
class NetworkReader {
public:
    explicit NetworkReader(ByteView bytes) : bytes_(bytes) {}

    bool ReadBool(bool& value);
    bool ReadByte(std::uint8_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadUInt16(std::uint16_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadVector2(Vector2& value);
    bool ReadColor(Color& value);
    bool ReadText(Text& value);
    // A list count: absent for any negative count. Refuses a count above the bytes left, since every
    // element takes at least one byte.
    bool ReadCount(std::optional<std::size_t>& count);

    std::size_t Remaining() const { return ok() ? bytes_.size() - position_ : 0; }
    std::size_t position() const { return position_; }
    bool ok() const { return error_.empty(); }
    // Why the reader failed; empty while it is ok.
    const std::string& error() const { return error_; }
    bool Fail(std::string reason);

private:
    bool Take(void* out, std::size_t size, const char* what);

    ByteView bytes_;
    std::size_t position_ = 0;
    std::string error_;
};

} // namespace protocol
