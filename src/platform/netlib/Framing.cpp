/*
 * Turns the layer's messages into bytes and back. The encoders append fields to a byte vector
 * through the Put helpers; the decoders read them in the same order through a Cursor, which
 * remembers its position and first error, and end in Finish, which turns a failed read or leftover
 * bytes into an error. DecodeFrame skips Finish, because what follows the id is the body for
 * another decoder. Decoded bodies and payloads are views, so the packet must outlive them.
 */
#include "platform/netlib/Framing.h"

#include "engine/Log.h"

#include <fmt/format.h>

#include <cstring>
#include <variant>

namespace platform::netlib {

namespace {

void Put(Bytes& out, const void* data, std::size_t size) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), begin, begin + size);
}

void PutU8(Bytes& out, std::uint8_t value) {
    out.push_back(value);
}
void PutU16(Bytes& out, std::uint16_t value) {
    // Shifting fixes the order whatever the machine's own is: 0xFF01 goes out as 01 FF.
    PutU8(out, static_cast<std::uint8_t>(value));
    PutU8(out, static_cast<std::uint8_t>(value >> 8));
}
void PutU32(Bytes& out, std::uint32_t value) {
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// A name as the layer writes it: its byte count, then the bytes; false for one above the limit.
bool PutName(Bytes& out, std::string_view name) {
    // Checked before anything is written; the limit of 1024 also keeps the size within the 16-bit
    // count below.
    if (name.size() > kMaxNameBytes)
        return false;
    PutU16(out, static_cast<std::uint16_t>(name.size()));
    Put(out, name.data(), name.size());
    return true;
}

engine::Error NameTooLong(std::string_view name) {
    return engine::Error{
        fmt::format("name of {} bytes is above the limit of {}", name.size(), kMaxNameBytes)};
}

// Reads the layer's own fields; every read checks the bytes left first.
class Cursor {
public:
    explicit Cursor(Payload bytes) : bytes_(bytes) {}

    bool U8(std::uint8_t& value) {
        return Fixed(1, [&](const std::uint8_t* p) { value = p[0]; });
    }
    bool U16(std::uint16_t& value) {
        return Fixed(2,
                     [&](const std::uint8_t* p) { value = static_cast<std::uint16_t>(p[0] | (p[1] << 8)); });
    }
    bool U32(std::uint32_t& value) {
        return Fixed(4, [&](const std::uint8_t* p) {
            // Each byte is widened before its shift, since a top byte of 0x80 or more would reach
            // the sign bit of a plain int.
            value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        });
    }
    // Yields a view into the body, not a copy. It does not look for an earlier error as Fixed
    // does, so callers reach it only after the reads before it succeeded.
    bool Span(std::size_t size, Payload& value) {
        if (size > left())
            return Fail(fmt::format("{} bytes announced, {} left", size, left()));
        value = bytes_.subspan(position_, size);
        position_ += size;
        return true;
    }
    bool Name(std::string& value) {
        std::uint16_t size = 0;
        Payload bytes;
        if (!U16(size))
            return false;
        if (size > kMaxNameBytes)
            return Fail(fmt::format("name of {} bytes is above the limit of {}", size, kMaxNameBytes));
        if (!Span(size, bytes))
            return false;
        value.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    // The whole body was read, and nothing failed.
    bool End() {
        if (!error_.empty())
            return false;
        if (left() != 0)
            return Fail(fmt::format("{} bytes left over", left()));
        return true;
    }
    const std::string& error() const { return error_; }

private:
    // Common path of the fixed-size reads. Once a read has failed, later ones do nothing, and a
    // failed read moves neither the value nor the position: U32 on a body of 3 bytes reports 4
    // needed, 3 left, at byte 0.
    template <class F> bool Fixed(std::size_t size, F&& read) {
        if (!error_.empty())
            return false;
        if (size > left())
            return Fail(fmt::format("truncated: {} bytes needed, {} left", size, left()));
        read(bytes_.data() + position_);
        position_ += size;
        return true;
    }
    bool Fail(std::string reason) {
        // The first error is kept, since later ones would only follow from it.
        if (error_.empty())
            error_ = fmt::format("{} (at byte {})", reason, position_);
        return false;
    }
    // Cannot wrap below zero: position_ advances only after the size was checked against this.
    std::size_t left() const { return bytes_.size() - position_; }

    Payload bytes_;
    std::size_t position_ = 0;
    std::string error_;
};

// Decoders may ignore the result of their reads, because the cursor keeps the error until End is
// asked here.
template <class T> engine::Result<T> Finish(Cursor& cursor, T value, const char* what) {
    if (!cursor.End())
        return engine::Error{fmt::format("malformed {}: {}", what, cursor.error())};
    return value;
}

} // namespace

bool CheckGameMessageId(std::string_view end, std::uint16_t id) {
    if (!IsReservedMessageId(id))
        return true;
    engine::Log::Error("{}: message id 0x{:04X} is reserved for the networking layer", end, id);
    return false;
}

Bytes EncodeFrame(std::uint16_t id, Payload body) {
    Bytes out;
    out.reserve(2 + body.size());
    PutU16(out, id);
    Put(out, body.data(), body.size());
    return out;
}

engine::Result<Frame> DecodeFrame(Payload packet) {
    Cursor cursor(packet);
    Frame frame;
    if (!cursor.U16(frame.id))
        return engine::Error{fmt::format("malformed message: {}", cursor.error())};
    // The id was read, so the packet has at least two bytes; exactly two give an empty body.
    frame.body = packet.subspan(2);
    return frame;
}

Bytes EncodeEnvelope(const CallEnvelope& envelope) {
    Bytes out;
    // 11 bytes precede the payload: 4 for the netId, 1 for the index, 2 for the hash and 4 for the
    // length.
    out.reserve(11 + envelope.payload.size());
    PutU32(out, envelope.netId);
    PutU8(out, envelope.componentIndex);
    PutU16(out, envelope.functionHash);
    PutU32(out, static_cast<std::uint32_t>(envelope.payload.size()));
    Put(out, envelope.payload.data(), envelope.payload.size());
    return out;
}

engine::Result<CallEnvelope> DecodeEnvelope(Payload body) {
    Cursor cursor(body);
    CallEnvelope envelope;
    std::uint32_t size = 0;
    // The chain stops at the first failed read. With 5 payload bytes present, a length of 6 fails
    // in Span, while a length of 4 leaves one byte over and fails in Finish.
    if (cursor.U32(envelope.netId) && cursor.U8(envelope.componentIndex) &&
        cursor.U16(envelope.functionHash) && cursor.U32(size))
        cursor.Span(size, envelope.payload);
    return Finish(cursor, envelope, "call envelope");
}

engine::Result<Bytes> EncodeSpawn(const SpawnMessage& spawn) {
    Bytes out;
    PutU32(out, spawn.netId);
    PutU8(out, static_cast<std::uint8_t>(spawn.kind));
    PutU8(out, spawn.owned ? 1 : 0);
    if (!PutName(out, spawn.path))
        return NameTooLong(spawn.path);
    return out;
}

engine::Result<SpawnMessage> DecodeSpawn(Payload body) {
    Cursor cursor(body);
    SpawnMessage spawn;
    std::uint8_t kind = 0;
    std::uint8_t owned = 0;
    if (cursor.U32(spawn.netId) && cursor.U8(kind) && cursor.U8(owned) && cursor.Name(spawn.path)) {
        // Checked before the cast below, so a decoded kind is always a named one. A body cut short
        // never gets here; Finish reports its read error.
        if (kind > static_cast<std::uint8_t>(SpawnKind::Template))
            return engine::Error{fmt::format("malformed spawn: unknown kind {}", kind)};
        if (owned > 1)
            return engine::Error{fmt::format("malformed spawn: owned flag {}", owned)};
        if (spawn.netId == 0)
            return engine::Error{"malformed spawn: network id 0"};
        spawn.kind = static_cast<SpawnKind>(kind);
        spawn.owned = owned == 1;
    }
    return Finish(cursor, std::move(spawn), "spawn");
}

engine::Result<Bytes> EncodeName(std::string_view name) {
    Bytes out;
    if (!PutName(out, name))
        return NameTooLong(name);
    return out;
}

engine::Result<std::string> DecodeName(Payload body) {
    Cursor cursor(body);
    std::string name;
    cursor.Name(name);
    return Finish(cursor, std::move(name), "name");
}

Bytes EncodeNumber(std::uint32_t number) {
    Bytes out;
    PutU32(out, number);
    return out;
}

engine::Result<std::uint32_t> DecodeNumber(Payload body) {
    Cursor cursor(body);
    std::uint32_t number = 0;
    cursor.U32(number);
    return Finish(cursor, number, "number");
}

engine::Result<std::monostate> DecodeEmpty(Payload body) {
    Cursor cursor(body);
    // Nothing is read, so a body of even one byte fails as left over.
    return Finish(cursor, std::monostate{}, "empty message");
}

} // namespace platform::netlib
