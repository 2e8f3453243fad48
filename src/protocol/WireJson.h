#pragma once

#include "engine/Json.h"
#include "engine/Vector.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The JSON form of the engine's value types in records: {"x":..,"y":..} and {"r":..,"g":..,"b":..,"a":..},
// floats in their shortest form; a missing member keeps its default.
//
// The JSON form of values that the battle link may carry as absent: std::optional (texts, lists, class
// records) and std::shared_ptr (class records shared between records). The game's JSON has no null for
// them: an absent value is written as its empty form (a text as "", a list as [], a record as the
// record with its defaults), as the game's original serializer wrote them. Reading takes a present
// member as a present value; a missing or null member leaves the field absent.
namespace nlohmann {

namespace protocol_json {

// A value type as a JSON object of its float members, named.
template <class T, std::size_t N> struct FloatsSerializer {
    using Members = std::array<std::pair<const char*, float T::*>, N>;
    static void Write(::engine::Json& json, const T& value, const Members& members) {
        json = ::engine::Json::object();
        for (const auto& [name, member] : members)
            json.emplace(name, ::engine::ToJsonValue(value.*member));
    }
    static void Read(const ::engine::Json& json, T& value, const Members& members) {
        if (!json.is_object())
            ::engine::json_detail::ThrowExpected("an object", json);
        T read = value;
        for (const auto& [name, member] : members)
            ::engine::json_detail::ReadField(json, name, read.*member);
        value = read;
    }
};

inline constexpr FloatsSerializer<::engine::Vector2, 2>::Members kVector2Members{
    {{"x", &::engine::Vector2::x}, {"y", &::engine::Vector2::y}}};
inline constexpr FloatsSerializer<::engine::Color, 4>::Members kColorMembers{{{"r", &::engine::Color::r},
                                                                              {"g", &::engine::Color::g},
                                                                              {"b", &::engine::Color::b},
                                                                              {"a", &::engine::Color::a}}};

// The one rule for both holders of a value that may be absent.
template <class Holder, class T> struct NullableSerializer {
    static void to_json(::engine::Json& json, const Holder& value) {
        json = value ? ::engine::ToJsonValue(*value) : ::engine::ToJsonValue(T{});
    }
    static void from_json(const ::engine::Json& json, Holder& value) {
        if (json.is_null()) {
            value = Holder{};
            return;
        }
        T read{};
        ::engine::json_detail::ReadValue(json, read);
        if constexpr (std::is_same_v<Holder, std::shared_ptr<T>>)
            value = std::make_shared<T>(std::move(read));
        else
            value = std::move(read);
    }
};

} // namespace protocol_json

template <> struct adl_serializer<::engine::Vector2> {
    using Floats = protocol_json::FloatsSerializer<::engine::Vector2, 2>;
    static void to_json(::engine::Json& json, const ::engine::Vector2& value) {
        Floats::Write(json, value, protocol_json::kVector2Members);
    }
    static void from_json(const ::engine::Json& json, ::engine::Vector2& value) {
        Floats::Read(json, value, protocol_json::kVector2Members);
    }
};

template <> struct adl_serializer<::engine::Color> {
    using Floats = protocol_json::FloatsSerializer<::engine::Color, 4>;
    static void to_json(::engine::Json& json, const ::engine::Color& value) {
        Floats::Write(json, value, protocol_json::kColorMembers);
    }
    static void from_json(const ::engine::Json& json, ::engine::Color& value) {
        Floats::Read(json, value, protocol_json::kColorMembers);
    }
};

template <class T>
struct adl_serializer<std::optional<T>> : protocol_json::NullableSerializer<std::optional<T>, T> {};
template <class T>
struct adl_serializer<std::shared_ptr<T>> : protocol_json::NullableSerializer<std::shared_ptr<T>, T> {};

} // namespace nlohmann
