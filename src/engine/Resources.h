#pragma once

#include "engine/Json.h"
#include "engine/Result.h"

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Object;

// Builds the contents of a template's root object (its components, values and children), as a
// prefab would hold them.
using Template = std::function<void(Object& root)>;

// Data loaded by path from the assets folder, and the registered templates. A path is relative to
// the folder, with '/' between names, with or without its extension (".json" and then ".txt" are
// tried); a path that is absolute or would lead outside the folder is refused.
class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // The file a path names, if the path is acceptable and the file exists.
    Result<std::filesystem::path> Resolve(std::string_view path) const;
    Result<std::string> LoadText(std::string_view path);
    Result<Json> LoadJson(std::string_view path);
    template <class T> Result<T> Load(std::string_view path) {
        auto json = LoadJson(path);
        if (!json)
            return Error{json.error()};
        auto record = ReadRecord<T>(*json);
        if (!record)
            return Error{fmt::format("{}: {}", path, record.error())};
        return record;
    }

    void RegisterTemplate(std::string path, Template build);
    bool HasTemplate(std::string_view path) const;
    // Builds a new object from the template under parent (or at the root of the current scene), named
    // after the last part of the path. Its behaviours get Awake and OnEnable once the whole template is
    // built. Null, with an error logged, for an unknown template.
    Object* Instantiate(std::string_view path, Object* parent = nullptr);

private:
    std::filesystem::path root_;
    std::map<std::string, std::string, std::less<>> texts_; // assets do not change during a run
    std::map<std::string, Template, std::less<>> templates_;
};

} // namespace engine
