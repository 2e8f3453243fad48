#pragma once

#include "protocol/WireTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    explicit NetworkReader(ByteView bytes)
        : begin_(bytes.data()), at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // The fixed-size reads are inline: a check of the bytes left and a load, no call.
    bool ReadBool(bool& value) {
        std::uint8_t byte = 0;
        if (!Take<1>(&byte, "bool"))
            return false;
        value = byte != 0;
        return true;
    }
    bool ReadByte(std::uint8_t& value) { return Take<1>(&value, "byte"); }
    bool ReadInt(std::int32_t& value) { return Take<4>(&value, "int"); }
    bool ReadUInt16(std::uint16_t& value) { return Take<2>(&value, "16-bit number"); }
    bool ReadUInt32(std::uint32_t& value) { return Take<4>(&value, "32-bit number"); }
    bool ReadFloat(float& value) { return Take<4>(&value, "float"); }
    bool ReadVector2(Vector2& value) {
        Vector2 read;
        if (!ReadFloat(read.x) || !ReadFloat(read.y))
            return false;
        value = read;
        return true;
    }
    bool ReadColor(Color& value) {
        Color read;
        if (!ReadFloat(read.r) || !ReadFloat(read.g) || !ReadFloat(read.b) || !ReadFloat(read.a))
            return false;
        value = read;
        return true;
    }
    // Inline for the common text: present, within the bytes left and ASCII; the rest goes the long way.
    bool ReadText(Text& value) {
        std::uint16_t field = 0;
        if (Remaining() >= 2)
            std::memcpy(&field, at_, 2);
        const std::size_t size = field - 1u;
        if (field == 0 || size > kShortText || Remaining() - 2 < size) [[unlikely]]
            return ReadTextSlowly(value);
        const char* text = reinterpret_cast<const char*>(at_ + 2);
        if (!IsAscii(text, size)) [[unlikely]]
            return ReadTextSlowly(value);
        if (value)
            value->assign(text, size);
        else
            value.emplace(text, size);
        at_ += 2 + size;
        return true;
    }
    // size bytes as they stand, into out.
    bool ReadBytes(void* out, std::size_t size) {
        if (size == 0)
            return true; // out may be null then
        if (Remaining() < size) [[unlikely]]
            return Truncated(size, "bytes");
        std::memcpy(out, at_, size);
        at_ += size;
        return true;
    }
    // A list count: absent for any negative count. Refuses a count above the bytes left, since every
    // element takes at least one byte.
    bool ReadCount(std::optional<std::size_t>& count);

    // Nothing remains once the reader failed.
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - at_); }
    std::size_t position() const { return static_cast<std::size_t>(at_ - begin_); }
    bool ok() const { return error_.empty(); }
    // Why the reader failed; empty while it is ok.
    const std::string& error() const { return error_; }
    bool Fail(std::string reason);

private:
    // Reads size bytes into out (a value of that size: the link is little-endian, like the machines
    // that run it).
    template <std::size_t size> bool Take(void* out, const char* what) {
        if (Remaining() < size) [[unlikely]]
            return Truncated(size, what);
        std::memcpy(out, at_, size);
        at_ += size;
        return true;
    }
    [[gnu::cold, gnu::noinline]] bool Truncated(std::size_t size, const char* what);
    bool ReadTextSlowly(Text& value);

    // Texts up to this long are checked inline, eight bytes at a time.
    static constexpr std::size_t kShortText = 64;
    static bool IsAscii(const char* text, std::size_t size) {
        std::uint64_t bits = 0;
        std::size_t at = 0;
        for (std::uint64_t word = 0; at + sizeof word <= size; at += sizeof word) {
            std::memcpy(&word, text + at, sizeof word);
            bits |= word;
        }
        for (; at < size; ++at)
            bits |= static_cast<std::uint8_t>(text[at]);
        return (bits & 0x8080808080808080u) == 0;
    }

    const std::uint8_t* begin_;
    const std::uint8_t* at_;
    const std::uint8_t* end_; // brought back to at_ when the reader fails
    std::string error_;
};

} // namespace protocol
