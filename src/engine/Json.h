#pragma once

#include "engine/RecordMacros.h"
#include "engine/Result.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Ordered, because several rules of the game depend on the order in which the backend stored the members
// of an object: a parse followed by a dump keeps it.
using Json = nlohmann::ordered_json;

// Parses one JSON text. Malformed text, trailing garbage, an empty text and nesting deeper than
// kMaxJsonDepth are errors; never throws.
Result<Json> ParseJson(std::string_view text);

// Compact text of a value. Invalid UTF-8 in a string is replaced by U+FFFD instead of throwing.
std::string DumpJson(const Json& json);

// Deeper documents are refused by ParseJson: copying and dumping a Json recurse once per level.
inline constexpr std::size_t kMaxJsonDepth = 512;

namespace json_detail {

// Thrown while reading and caught by ReadRecord and JsonHelper, which turn it into an Error. The path
// names the member that was wrong ("levels[2].health"), so that a bad reply can be told from the log.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string path, std::string reason);

    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }

    // The same error seen from the object or array that holds the failing value.
    ReadError Within(std::string_view key) const;
    ReadError Within(std::size_t index) const;

private:
    std::string path_;
    std::string reason_;
};

[[noreturn]] void ThrowExpected(std::string_view expected, const Json& json);
[[noreturn]] void ThrowOutOfRange(const Json& json);

// The number, formatted through its shortest decimal text, so that 0.1f writes 0.1 and not the
// 0.10000000149011612 of the double it widens to.
Json ShortestFloat(float value);

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

// A type given RECORD_JSON or RECORD_JSON_DERIVED: the macros define these two functions beside it.
template <class T>
concept Record = requires(Json& out, const Json& in, const T& source, T& target) {
    JsonWriteFields(out, source);
    JsonReadFields(in, target);
};

template <class T> Json WriteValue(const T& value) {
    if constexpr (std::same_as<T, Json>) {
        return value;
    } else if constexpr (Record<T>) {
        Json json = Json::object();
        JsonWriteFields(json, value);
        return json;
    } else if constexpr (std::same_as<T, float>) {
        return ShortestFloat(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        Json json = Json::array();
        json.get_ref<Json::array_t&>().reserve(value.size());
        // Element, not auto: std::vector<bool> hands out proxies.
        for (const Element& element : value)
            json.push_back(WriteValue<Element>(element));
        return json;
    } else {
        return Json(value);
    }
}

// Whether an integer of the document fits T; std::in_range would refuse the character types.
template <class T, class N> bool FitsInteger(N number) {
    using Limits = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<N>) {
        if (number < 0)
            return Limits::is_signed &&
                   static_cast<long long>(number) >= static_cast<long long>(Limits::min());
    }
    return static_cast<unsigned long long>(number) <= static_cast<unsigned long long>(Limits::max());
}

template <std::integral T> T ReadInteger(const Json& json) {
    if (json.is_number_unsigned()) {
        const auto number = json.get_ref<const Json::number_unsigned_t&>();
        if (!FitsInteger<T>(number))
            ThrowOutOfRange(json);
        return static_cast<T>(number);
    }
    if (json.is_number_integer()) {
        const auto number = json.get_ref<const Json::number_integer_t&>();
        if (!FitsInteger<T>(number))
            ThrowOutOfRange(json);
        return static_cast<T>(number);
    }
    if (json.is_number_float()) {
        // Truncated like a cast, but only when the cast is defined: NaN and out-of-range values are not.
        using Limits = std::numeric_limits<T>;
        const double number = json.get_ref<const Json::number_float_t&>();
        const double upper =
            2.0 * static_cast<double>(static_cast<unsigned long long>(1) << (Limits::digits - 1));
        const bool inRange =
            Limits::is_signed ? (number >= -upper && number < upper) : (number > -1.0 && number < upper);
        if (!inRange)
            ThrowOutOfRange(json);
        return static_cast<T>(number);
    }
    ThrowExpected("a number", json);
}

template <std::floating_point T> T ReadFloating(const Json& json) {
    if (json.is_number_float()) {
        const double number = json.get_ref<const Json::number_float_t&>();
        if (number > static_cast<double>(std::numeric_limits<T>::max()) ||
            number < static_cast<double>(std::numeric_limits<T>::lowest()))
            ThrowOutOfRange(json);
        return static_cast<T>(number);
    }
    if (json.is_number_unsigned())
        return static_cast<T>(json.get_ref<const Json::number_unsigned_t&>());
    if (json.is_number_integer())
        return static_cast<T>(json.get_ref<const Json::number_integer_t&>());
    ThrowExpected("a number", json);
}

// Reads a non-null value in place. Records are read field by field straight into the target: the caller
// reads into an object it may throw away (a copy, or a fresh one), so no deeper copy is needed.
template <class T> void ReadValue(const Json& json, T& value);

template <class T> void ReadElement(const Json& json, T& value, std::size_t index) {
    try {
        ReadValue(json, value);
    } catch (const ReadError& error) {
        throw error.Within(index);
    } catch (const Json::exception& error) {
        throw ReadError("", error.what()).Within(index);
    }
}

template <class T> void ReadValue(const Json& json, T& value) {
    if constexpr (std::same_as<T, Json>) {
        value = json;
    } else if constexpr (Record<T>) {
        if (!json.is_object())
            ThrowExpected("an object", json);
        JsonReadFields(json, value);
    } else if constexpr (std::same_as<T, bool>) {
        if (!json.is_boolean())
            ThrowExpected("a boolean", json);
        value = json.get_ref<const Json::boolean_t&>();
    } else if constexpr (std::integral<T>) {
        value = ReadInteger<T>(json);
    } else if constexpr (std::floating_point<T>) {
        value = ReadFloating<T>(json);
    } else if constexpr (std::is_enum_v<T>) {
        // Any number the enumeration can hold is taken, listed or not: the backend may know newer values.
        value = static_cast<T>(ReadInteger<std::underlying_type_t<T>>(json));
    } else if constexpr (std::same_as<T, std::string>) {
        if (!json.is_string())
            ThrowExpected("a string", json);
        value = json.get_ref<const std::string&>();
    } else if constexpr (IsVector<T>::value) {
        using Element = typename T::value_type;
        if (!json.is_array())
            ThrowExpected("an array", json);
        T elements;
        elements.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            // A null element reads as a default one, as a null member keeps its default.
            Element element{};
            if (!json[i].is_null())
                ReadElement(json[i], element, i);
            elements.push_back(std::move(element));
        }
        value = std::move(elements);
    } else {
        json.get_to(value);
    }
}

// Reads object[key] into field; a missing key or a null keeps the field as it was.
template <class T> void ReadField(const Json& object, std::string_view key, T& field) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return;
    try {
        ReadValue(*found, field);
    } catch (const ReadError& error) {
        throw error.Within(key);
    } catch (const Json::exception& error) {
        throw ReadError("", error.what()).Within(key);
    }
}

template <class T> void WriteField(Json& object, std::string_view key, const T& field) {
    object.emplace(key, WriteValue(field));
}

template <class T> Result<T> ReadTopLevel(const Json& json) {
    try {
        T value{};
        ReadValue(json, value);
        return value;
    } catch (const ReadError& error) {
        return Error{error.what()};
    } catch (const Json::exception& error) {
        return Error{error.what()};
    }
}

} // namespace json_detail

// The value as JSON, the way WriteRecord writes it.
template <class T> Json ToJsonValue(const T& value) {
    return json_detail::WriteValue(value);
}

// Compact text: members in declaration order, enumerations as numbers, floats in their shortest form.
template <class T> std::string WriteRecord(const T& value) {
    return DumpJson(ToJsonValue(value));
}

// Reads a record leniently: unknown members are ignored and a missing or null member keeps the field's
// default; a value of the wrong type anywhere fails the whole read. Never throws.
template <class T> Result<T> ReadRecord(const Json& json) {
    return json_detail::ReadTopLevel<T>(json);
}

template <class T> Result<T> ReadRecord(std::string_view text) {
    auto json = ParseJson(text);
    if (!json.ok())
        return Error{json.error()};
    return ReadRecord<T>(json.value());
}

// Without these, a literal or a std::string could convert to both std::string_view and Json.
template <class T> Result<T> ReadRecord(const char* text) {
    return ReadRecord<T>(std::string_view(text));
}
template <class T> Result<T> ReadRecord(const std::string& text) {
    return ReadRecord<T>(std::string_view(text));
}

} // namespace engine

// clang-format off
#define RECORD_JSON_WRITE_FIELD(field) ::engine::json_detail::WriteField(json, #field, value.field);
#define RECORD_JSON_READ_FIELD(field) ::engine::json_detail::ReadField(json, #field, value.field);

// The conversions of a record whose fields are listed, for nlohmann::ordered_json (through to_json and
// from_json) and for ReadRecord and WriteRecord. Use it at the record's namespace scope, so that
// argument-dependent lookup finds them. from_json reads into a copy and assigns it on success, so a failed
// get_to leaves its target as it was. Enumerations should have a fixed underlying type: casting a number
// outside the values of one without is undefined.
#define RECORD_JSON(Type, ...)                                                                               \
    [[maybe_unused]] inline void JsonWriteFields([[maybe_unused]] ::engine::Json& json,                       \
                                                 [[maybe_unused]] const Type& value) {                        \
        RECORD_FOR_EACH(RECORD_JSON_WRITE_FIELD, __VA_ARGS__)                                                \
    }                                                                                                        \
    [[maybe_unused]] inline void JsonReadFields([[maybe_unused]] const ::engine::Json& json,                  \
                                                [[maybe_unused]] Type& value) {                               \
        RECORD_FOR_EACH(RECORD_JSON_READ_FIELD, __VA_ARGS__)                                                 \
    }                                                                                                        \
    RECORD_JSON_CONVERSIONS(Type)

// As RECORD_JSON for a record derived from Base, itself a record: the base's fields are written first,
// as the game's original serializer wrote inherited fields first. A type derived from a record without
// a macro of its own would be written and read as its base.
#define RECORD_JSON_DERIVED(Type, Base, ...)                                                                 \
    [[maybe_unused]] inline void JsonWriteFields(::engine::Json& json, const Type& value) {                   \
        JsonWriteFields(json, static_cast<const Base&>(value));                                              \
        RECORD_FOR_EACH(RECORD_JSON_WRITE_FIELD, __VA_ARGS__)                                                \
    }                                                                                                        \
    [[maybe_unused]] inline void JsonReadFields(const ::engine::Json& json, Type& value) {                    \
        JsonReadFields(json, static_cast<Base&>(value));                                                     \
        RECORD_FOR_EACH(RECORD_JSON_READ_FIELD, __VA_ARGS__)                                                 \
    }                                                                                                        \
    RECORD_JSON_CONVERSIONS(Type)

#define RECORD_JSON_CONVERSIONS(Type)                                                                        \
    [[maybe_unused]] inline void to_json(::engine::Json& json, const Type& value) {                           \
        json = ::engine::json_detail::WriteValue(value);                                                     \
    }                                                                                                        \
    [[maybe_unused]] inline void from_json(const ::engine::Json& json, Type& value) {                         \
        Type copy = value;                                                                                   \
        ::engine::json_detail::ReadValue(json, copy);                                                        \
        value = std::move(copy);                                                                             \
    }
// clang-format on
