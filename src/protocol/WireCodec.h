#pragma once

#include "engine/RecordMacros.h"
#include "engine/Result.h"
#include "protocol/NetworkReader.h"
#include "protocol/NetworkWriter.h"

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The encoding of the battle link's records. A record lists its fields once, with RECORD_WIRE_CLASS,
// RECORD_WIRE_STRUCT or RECORD_WIRE_DERIVED beside it, and that one list drives both the writer and the
// reader, so the two cannot drift apart. The list is the wire order, and each record's header writes it
// out in a comment above the macro as well.
//
// - A class record is preceded by a presence flag (a bool): it is held as std::optional<T>, or as
//   std::shared_ptr<T> where the game shares it between records. A structure has no flag and is never
//   absent.
// - A derived class writes its own fields first and its base's after them.
// - Lists (List<T>) carry an int count, -1 for an absent list; texts (Text) their length field.
// - Enumerations travel as their int value; any value is read, listed or not.
//
// Reading builds each record with its defaults and then overwrites every field from the wire, into a
// fresh value: a failed read hands nothing back and leaves the caller's target as it was.
namespace protocol {

enum class WireKind {
    Class,     // preceded by a presence flag
    Structure, // never absent
};

template <class T>
concept WireRecord = requires {
    WireKindOf(static_cast<const T*>(nullptr));
};

template <class T> constexpr bool IsWireClass() {
    return WireKindOf(static_cast<const T*>(nullptr)) == WireKind::Class;
}

namespace wire_detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsList : std::false_type {};
template <class T, class A> struct IsList<std::optional<std::vector<T, A>>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Base with the constness of Self, for the derived records' field lists.
template <class Self, class Base>
using LikeSelf = std::conditional_t<std::is_const_v<Self>, const Base, Base>;

template <class T> constexpr bool kAlwaysFalse = false;

} // namespace wire_detail

template <class T> void Write(NetworkWriter& writer, const T& value);
// Reads value whole; a failed read leaves it as it was.
template <class T> bool Read(NetworkReader& reader, T& value);
// Reads straight into value, with no value in between to copy from: for a value the caller drops when
// the read fails (a new message, list element or argument), which may then be left half read.
template <class T> bool ReadInPlace(NetworkReader& reader, T& value);

// The streams that a record's field list runs over: one writes each field, the other reads it.
struct WireWriteStream {
    NetworkWriter& writer;
    template <class T> bool operator()(const T& field) {
        Write(writer, field);
        return writer.ok();
    }
};

// The fields of a record being read are read in place: the record is new, and dropped on a failure.
struct WireReadStream {
    NetworkReader& reader;
    // Inline, so that a record's fixed-size fields read one after another with no call between them.
    template <class T> [[gnu::always_inline]] bool operator()(T& field) { return ReadInPlace(reader, field); }
};

namespace wire_detail {

template <WireRecord R> void WriteFields(NetworkWriter& writer, const R& record) {
    WireWriteStream stream{writer};
    WireFields(stream, record);
}

// Reads every field of a present record, which the caller built with its defaults.
template <WireRecord R> bool ReadFields(NetworkReader& reader, R& record) {
    WireReadStream stream{reader};
    return WireFields(stream, record) && reader.ok();
}

template <class T> constexpr std::size_t FixedWireSize() {
    if constexpr (std::same_as<T, bool> || std::same_as<T, std::uint8_t>)
        return 1;
    else if constexpr (std::same_as<T, std::int32_t> || std::same_as<T, std::uint32_t> ||
                       std::same_as<T, float> || std::is_enum_v<T>)
        return 4;
    else if constexpr (std::same_as<T, std::uint16_t>)
        return 2;
    else if constexpr (std::same_as<T, Vector2>)
        return 8;
    else if constexpr (std::same_as<T, Color>)
        return 16;
    else
        return 0; // variable
}

// Elements whose wire form is their memory form (little-endian, like the machines that run the link):
// a list of them is read with one copy.
template <class T>
constexpr bool kCopiedWhole =
    std::is_trivially_copyable_v<T> && !std::same_as<T, bool> && FixedWireSize<T>() == sizeof(T);

// How many elements of a list of count to make room for at once. The count is the peer's word, checked
// only against the bytes left, so the room made is kept within a few times those bytes: a long list
// that really follows grows as it is read.
template <class Element> std::size_t ReservedFor(std::size_t count, std::size_t bytesLeft) {
    constexpr std::size_t kBytesPerByteLeft = 8;
    const std::size_t affordable = bytesLeft * kBytesPerByteLeft / sizeof(Element) + 1;
    return count < affordable ? count : affordable;
}

} // namespace wire_detail

template <class T> void Write(NetworkWriter& writer, const T& value) {
    using namespace wire_detail;
    if constexpr (std::same_as<T, bool>) {
        writer.WriteBool(value);
    } else if constexpr (std::same_as<T, std::uint8_t>) {
        writer.WriteByte(value);
    } else if constexpr (std::same_as<T, std::int32_t>) {
        writer.WriteInt(value);
    } else if constexpr (std::same_as<T, std::uint16_t>) {
        writer.WriteUInt16(value);
    } else if constexpr (std::same_as<T, std::uint32_t>) {
        writer.WriteUInt32(value);
    } else if constexpr (std::same_as<T, float>) {
        writer.WriteFloat(value);
    } else if constexpr (std::same_as<T, Vector2>) {
        writer.WriteVector2(value);
    } else if constexpr (std::same_as<T, Color>) {
        writer.WriteColor(value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == 4, "enumerations travel as an int");
        writer.WriteInt(static_cast<std::int32_t>(value));
    } else if constexpr (std::same_as<T, Text>) {
        writer.WriteText(value);
    } else if constexpr (std::same_as<T, std::string>) {
        writer.WriteText(std::string_view(value));
    } else if constexpr (IsList<T>::value) {
        using Element = typename T::value_type::value_type;
        if (!value) {
            writer.WriteCount(std::nullopt);
            return;
        }
        writer.WriteCount(value->size());
        for (const Element& element : *value)
            Write(writer, element);
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        using Record = std::remove_const_t<std::remove_reference_t<decltype(*value)>>;
        static_assert(WireRecord<Record> && IsWireClass<Record>(),
                      "only class records may be absent; texts are Text, lists List<T>");
        writer.WriteBool(static_cast<bool>(value));
        if (value)
            WriteFields(writer, *value);
    } else if constexpr (WireRecord<T>) {
        // A class record held by value is present.
        if constexpr (IsWireClass<T>())
            writer.WriteBool(true);
        WriteFields(writer, value);
    } else {
        static_assert(kAlwaysFalse<T>, "this type has no encoding on the battle link");
    }
}

template <class T> bool ReadInPlace(NetworkReader& reader, T& value) {
    using namespace wire_detail;
    if constexpr (std::same_as<T, bool>) {
        return reader.ReadBool(value);
    } else if constexpr (std::same_as<T, std::uint8_t>) {
        return reader.ReadByte(value);
    } else if constexpr (std::same_as<T, std::int32_t>) {
        return reader.ReadInt(value);
    } else if constexpr (std::same_as<T, std::uint16_t>) {
        return reader.ReadUInt16(value);
    } else if constexpr (std::same_as<T, std::uint32_t>) {
        return reader.ReadUInt32(value);
    } else if constexpr (std::same_as<T, float>) {
        return reader.ReadFloat(value);
    } else if constexpr (std::same_as<T, Vector2>) {
        return reader.ReadVector2(value);
    } else if constexpr (std::same_as<T, Color>) {
        return reader.ReadColor(value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == 4, "enumerations travel as an int");
        std::int32_t number = 0;
        if (!reader.ReadInt(number))
            return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::same_as<T, Text>) {
        return reader.ReadText(value);
    } else if constexpr (std::same_as<T, std::string>) {
        static_assert(kAlwaysFalse<T>, "a text read from the wire may be absent: read it as Text");
    } else if constexpr (IsList<T>::value) {
        using Element = typename T::value_type::value_type;
        std::optional<std::size_t> count;
        if (!reader.ReadCount(count))
            return false;
        if (!count) {
            value.reset();
            return true;
        }
        auto& elements = value ? *value : value.emplace();
        elements.clear();
        if constexpr (FixedWireSize<Element>() > 0) {
            if (*count > reader.Remaining() / FixedWireSize<Element>())
                return reader.Fail(
                    fmt::format("list of {} elements of {} bytes is longer than the {} bytes left", *count,
                                FixedWireSize<Element>(), reader.Remaining()));
            if constexpr (kCopiedWhole<Element>) {
                elements.resize(*count);
                return reader.ReadBytes(elements.data(), *count * sizeof(Element));
            } else {
                elements.resize(*count);
                for (Element& element : elements)
                    if (!ReadInPlace(reader, element))
                        return false;
                return true;
            }
        } else {
            elements.reserve(ReservedFor<Element>(*count, reader.Remaining()));
            for (std::size_t i = 0; i < *count; ++i)
                if (!ReadInPlace(reader, elements.emplace_back()))
                    return false;
            return true;
        }
    } else if constexpr (IsOptional<T>::value || IsSharedPtr<T>::value) {
        using Record = std::remove_const_t<std::remove_reference_t<decltype(*value)>>;
        static_assert(WireRecord<Record> && IsWireClass<Record>(),
                      "only class records may be absent; texts are Text, lists List<T>");
        bool present = false;
        if (!reader.ReadBool(present))
            return false;
        if (!present) {
            value = T{};
            return true;
        }
        if constexpr (IsSharedPtr<T>::value) {
            auto record = std::make_shared<Record>();
            if (!ReadFields(reader, *record))
                return false;
            value = std::move(record);
            return true;
        } else {
            return ReadFields(reader, value.emplace());
        }
    } else if constexpr (WireRecord<T>) {
        static_assert(!IsWireClass<T>(), "a class record may be absent: read it as std::optional<T>");
        return ReadFields(reader, value);
    } else {
        static_assert(kAlwaysFalse<T>, "this type has no encoding on the battle link");
    }
}

template <class T> bool Read(NetworkReader& reader, T& value) {
    // Values read whole by the reader change nothing when they fail; the others are read into a new
    // value first.
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::same_as<T, Vector2> ||
                  std::same_as<T, Color> || std::same_as<T, Text>) {
        return ReadInPlace(reader, value);
    } else {
        T read{};
        if (!ReadInPlace(reader, read))
            return false;
        value = std::move(read);
        return true;
    }
}

// The bytes of one value, or why it cannot be written.
template <class T> engine::Result<Bytes> Encode(const T& value) {
    NetworkWriter writer;
    Write(writer, value);
    if (!writer.ok())
        return engine::Error{writer.error()};
    return writer.Take();
}

// One value read from the whole of bytes. Bytes left over after it are refused too: the two ends
// disagree about what the message holds.
template <class T> engine::Result<T> Decode(ByteView bytes) {
    NetworkReader reader(bytes);
    T value{};
    if (!ReadInPlace(reader, value))
        return engine::Error{reader.error()};
    if (reader.Remaining() != 0)
        return engine::Error{fmt::format("{} bytes left over after the message", reader.Remaining())};
    return value;
}

} // namespace protocol

// clang-format off
#define RECORD_WIRE_FIELD(field) && stream(value.field)

#define RECORD_WIRE_FIELDS(Type, ...)                                                                        \
    template <class Stream, class Self>                                                                      \
        requires std::same_as<std::remove_const_t<Self>, Type>                                               \
    bool WireFields([[maybe_unused]] Stream& stream, [[maybe_unused]] Self& value) {                         \
        return true RECORD_FOR_EACH(RECORD_WIRE_FIELD, __VA_ARGS__);                                         \
    }

// The field list of a class record (with a presence flag on the wire), in wire order. Use it at the
// record's namespace scope, so that argument-dependent lookup finds it.
#define RECORD_WIRE_CLASS(Type, ...)                                                                         \
    constexpr ::protocol::WireKind WireKindOf(const Type*) { return ::protocol::WireKind::Class; }           \
    RECORD_WIRE_FIELDS(Type, __VA_ARGS__)

// The field list of a structure (never absent, no flag), in wire order.
#define RECORD_WIRE_STRUCT(Type, ...)                                                                        \
    constexpr ::protocol::WireKind WireKindOf(const Type*) { return ::protocol::WireKind::Structure; }       \
    RECORD_WIRE_FIELDS(Type, __VA_ARGS__)

// A class derived from the class Base: its own fields in wire order, then Base's fields.
#define RECORD_WIRE_DERIVED(Type, Base, ...)                                                                 \
    constexpr ::protocol::WireKind WireKindOf(const Type*) { return ::protocol::WireKind::Class; }           \
    template <class Stream, class Self>                                                                      \
        requires std::same_as<std::remove_const_t<Self>, Type>                                               \
    bool WireFields(Stream& stream, Self& value) {                                                           \
        return true RECORD_FOR_EACH(RECORD_WIRE_FIELD, __VA_ARGS__) &&                                       \
               WireFields(stream, static_cast<::protocol::wire_detail::LikeSelf<Self, Base>&>(value));       \
    }
// clang-format on
