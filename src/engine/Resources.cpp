/*
 * Finds asset files under one root folder, reads and parses them, and builds objects from
 * registered templates. JSON is loaded through the text loader, which resolves the path on a cache
 * miss; a failure on the way comes back up as an Error. Templates live in a map of their own and
 * must be registered before use.
 */
#include "engine/Resources.h"

#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Object.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

Resources::Resources(fs::path root) : root_(std::move(root)) {}

namespace {

// Lexical check first: no absolute path, no '..' that climbs out, no NUL or backslash tricks.
bool AcceptablePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos ||
        path.find('\\') != std::string_view::npos)
        return false;
    // Normalising turns 'a/../b' into 'b' and 'a/../../b' into '../b', so in a relative path a
    // climb can only remain as the first part, the one tested below.
    const fs::path normal = fs::path(std::string(path)).lexically_normal();
    if (normal.empty() || normal.is_absolute() || normal.has_root_name())
        return false;
    const auto first = normal.begin();
    return first != normal.end() && *first != "..";
}

// Whether target, with every link followed, is still inside root.
bool Inside(const fs::path& root, const fs::path& target) {
    std::error_code error;
    const fs::path realRoot = fs::canonical(root, error);
    if (error)
        return false;
    const fs::path realTarget = fs::canonical(target, error);
    if (error)
        return false;
    // Compares whole path parts, not characters: with root '/data/assets', the target
    // '/data/assets2/x' fails at 'assets2', though as plain text it starts with the root.
    auto r = realRoot.begin();
    auto t = realTarget.begin();
    for (; r != realRoot.end(); ++r, ++t)
        if (t == realTarget.end() || *r != *t)
            return false;
    return true;
}

} // namespace

Result<fs::path> Resources::Resolve(std::string_view path) const {
    if (!AcceptablePath(path))
        return Error{fmt::format("Refused asset path '{}': it must stay inside the assets folder", path)};
    const fs::path base = root_ / fs::path(std::string(path)).lexically_normal();
    std::vector<fs::path> candidates{base};
    std::error_code error;
    // A dot in the name does not rule the suffixes out: when 'level.1' is no file, 'level.1.json'
    // and 'level.1.txt' are tried too.
    if (!base.has_extension() || !fs::is_regular_file(base, error)) {
        candidates.push_back(fs::path(base).concat(".json"));
        candidates.push_back(fs::path(base).concat(".txt"));
    }
    for (const fs::path& candidate : candidates) {
        if (!fs::is_regular_file(candidate, error))
            continue;
        // Comes after the existence test because canonical fails on a missing file. A link leading
        // out ends the search; later candidates are not tried.
        if (!Inside(root_, candidate))
            return Error{fmt::format("Refused asset path '{}': it leads outside the assets folder", path)};
        return candidate;
    }
    return Error{fmt::format("No asset at '{}'", path)};
}

Result<std::string> Resources::LoadText(std::string_view path) {
    // The key is the path as the caller wrote it, so 'a' and 'a.json' are cached apart even when
    // they name one file. Failures are not stored.
    if (auto cached = texts_.find(path); cached != texts_.end())
        return cached->second;
    auto file = Resolve(path);
    if (!file)
        return Error{file.error()};
    std::ifstream stream(*file, std::ios::binary);
    if (!stream)
        return Error{fmt::format("Cannot read asset '{}'", path)};
    std::ostringstream text;
    text << stream.rdbuf();
    return texts_.emplace(std::string(path), text.str()).first->second;
}

Result<Json> Resources::LoadJson(std::string_view path) {
    auto text = LoadText(path);
    if (!text)
        return Error{text.error()};
    auto json = ParseJson(*text);
    if (!json)
        return Error{fmt::format("{}: {}", path, json.error())};
    return json;
}

void Resources::RegisterTemplate(std::string path, Template build) {
    templates_[std::move(path)] = std::move(build);
}

bool Resources::HasTemplate(std::string_view path) const {
    return templates_.find(path) != templates_.end();
}

Object* Resources::Instantiate(std::string_view path, Object* parent) {
    auto found = templates_.find(path);
    if (found == templates_.end()) {
        Log::Error("No template '{}' to instantiate", path);
        return nullptr;
    }
    const auto slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Opened before the root exists and held until return, so the whole build happens inside it.
    ConstructionScope construction(Engine::Current().lifecycle());
    Object& root = Object::Create(std::move(name), parent);
    try {
        found->second(root);
    } catch (const std::exception& e) {
        // The root keeps whatever was built before the throw, and the caller still gets it, not
        // null.
        Log::Exception("Exception while building template '{}': {}", path, e.what());
    }
    return &root;
}

} // namespace engine
