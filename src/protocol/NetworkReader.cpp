/*
 * Handles list counts and what the inline reads hand over: failures, and texts that are long,
 * absent, cut short or not ASCII. Text decoding starts again at the length field, since the inline
 * attempt moves nothing before it gives up.
 */
#include "protocol/NetworkReader.h"

#include "protocol/Utf8.h"

#include <fmt/format.h>

#include <string_view>

namespace protocol {

bool NetworkReader::Fail(std::string reason) {
    if (ok()) {
        error_ = fmt::format("{} (at byte {})", reason.empty() ? "read failed" : reason, position());
        // With end_ at at_, Remaining() is 0, so the inline size checks refuse later values
        // without testing ok().
        end_ = at_;
    }
    return false;
}

bool NetworkReader::Truncated(std::size_t size, const char* what) {
    if (!ok())
        return false;
    return Fail(fmt::format("truncated {}: {} bytes needed, {} left", what, size, Remaining()));
}

bool NetworkReader::ReadTextSlowly(Text& value) {
    std::uint16_t field = 0;
    if (!ReadUInt16(field))
        return false;
    if (field == 0) {
        value.reset();
        return true;
    }
    // Field 1 is the empty text and field 4 means three bytes; 0 returned above, so this cannot
    // wrap.
    const std::size_t size = field - 1u;
    if (size > kMaxTextBytes)
        return Fail(fmt::format("text length field {} is above the limit of {}", field, kMaxTextBytes + 1));
    if (Remaining() < size)
        return Fail(fmt::format("truncated text: {} bytes announced, {} left", size, Remaining()));
    const std::string_view text(reinterpret_cast<const char*>(at_), size);
    if (!IsValidUtf8(text))
        return Fail("text is not well-formed UTF-8");
    if (value)
        value->assign(text); // keeps the storage a text already has
    else
        value.emplace(text);
    at_ += size;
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
    // With 10 bytes left, a count of 11 is refused before a caller can size storage by it.
    if (static_cast<std::size_t>(read) > Remaining())
        return Fail(fmt::format("list count {} is above the {} bytes left", read, Remaining()));
    count = static_cast<std::size_t>(read);
    return true;
}

} // namespace protocol
