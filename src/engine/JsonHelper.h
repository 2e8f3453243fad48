#pragma once

#include "engine/Json.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Arrays as the backend stores them: wrapped in an object, {"Items":[...]}, because the game's original
// serializer could only read and write objects at the top level.
class JsonHelper {
public:
    static constexpr std::string_view kItemsKey = "Items";

    // Reads {"Items":[...]}, or a bare "[...]" as if it were wrapped. A missing or null "Items" gives an
    // empty vector, as a missing member keeps its default; malformed text or an element of the wrong
    // type is an error. Never throws.
    template <class T> static Result<std::vector<T>> FromJson(std::string_view text) {
        auto json = ParseJson(text);
        if (!json.ok())
            return Error{json.error()};
        const Json& root = json.value();
        if (root.is_array())
            return ReadItems<T>(root);
        if (!root.is_object())
            return Error{
                fmt::format("expected an object with {} or an array, got {}", kItemsKey, root.type_name())};
        const auto items = root.find(kItemsKey);
        if (items == root.end() || items->is_null())
            return std::vector<T>{};
        return ReadItems<T>(*items);
    }

    // {"Items":[...]}, {"Items":[]} for no items.
    template <class T> static std::string ToJson(const std::vector<T>& items) {
        Json root = Json::object();
        root.emplace(kItemsKey, ToJsonValue(items));
        return DumpJson(root);
    }

private:
    template <class T> static Result<std::vector<T>> ReadItems(const Json& items) {
        try {
            std::vector<T> values;
            json_detail::ReadValue(items, values);
            return values;
        } catch (const json_detail::ReadError& error) {
            return Error{error.Within(kItemsKey).what()};
        } catch (const Json::exception& error) {
            return Error{json_detail::ReadError("", error.what()).Within(kItemsKey).what()};
        }
    }
};

} // namespace engine
