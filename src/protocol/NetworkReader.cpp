#include "protocol/NetworkReader.h"

#include "protocol/Utf8.h"

#include <fmt/format.h>

#include <cstring>
#include <string_view>

namespace protocol {

bool NetworkReader::Fail(std::string reason) {
    if (ok())
        error_ = fmt::format("{} (at byte {})", reason.empty() ? "read failed" : reason, position_);
    return false;
}

bool NetworkReader::Take(void* out, std::size_t size, const char* what) {
    if (!ok())
        return false;
    if (Remaining() < size)
        return Fail(fmt::format("truncated {}: {} bytes needed, {} left", what, size, Remaining()));
    std::memcpy(out, bytes_.data() + position_, size);
    position_ += size;
    return true;
}

bool NetworkReader::ReadBool(bool& value) {
    std::uint8_t byte = 0;
    if (!Take(&byte, 1, "bool"))
        return false;
    value = byte != 0;
    return true;
}

bool NetworkReader::ReadByte(std::uint8_t& value) {
    return Take(&value, 1, "byte");
}

bool NetworkReader::ReadInt(std::int32_t& value) {
    return Take(&value, sizeof value, "int");
}

bool NetworkReader::ReadUInt16(std::uint16_t& value) {
    return Take(&value, sizeof value, "16-bit number");
}

bool NetworkReader::ReadUInt32(std::uint32_t& value) {
    return Take(&value, sizeof value, "32-bit number");
}

bool NetworkReader::ReadFloat(float& value) {
    return Take(&value, sizeof value, "float");
}

bool NetworkReader::ReadVector2(Vector2& value) {
    Vector2 read;
    if (!ReadFloat(read.x) || !ReadFloat(read.y))
        return false;
    value = read;
    return true;
}

bool NetworkReader::ReadColor(Color& value) {
    Color read;
    if (!ReadFloat(read.r) || !ReadFloat(read.g) || !ReadFloat(read.b) || !ReadFloat(read.a))
        return false;
    value = read;
    return true;
}

bool NetworkReader::ReadText(Text& value) {
    std::uint16_t field = 0;
    if (!ReadUInt16(field))
        return false;
    if (field == 0) {
        value.reset();
        return true;
    }
    const std::size_t size = field - 1u;
    if (size > kMaxTextBytes)
        return Fail(fmt::format("text length field {} is above the limit of {}", field, kMaxTextBytes + 1));
    if (Remaining() < size)
        return Fail(fmt::format("truncated text: {} bytes announced, {} left", size, Remaining()));
    const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + position_), size);
    if (!IsValidUtf8(text))
        return Fail("text is not well-formed UTF-8");
    value.emplace(text);
    position_ += size;
    return true;
}

bool NetworkReader::ReadCount(std::optional<std::size_t>& count) {
    std::int32_t read = 0;
    if (!ReadInt(read))
        return false;
    if (read < 0) {
        count.reset();
        return true;
    }
    if (static_cast<std::size_t>(read) > Remaining())
        return Fail(fmt::format("list count {} is above the {} bytes left", read, Remaining()));
    count = static_cast<std::size_t>(read);
    return true;
}

} // namespace protocol
