#pragma once

#include "engine/Vector.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// What a renderer draws with: a shader by name, its enabled keywords (the shader's on/off features) and
// its named properties. A copy is independent of the original, so an object can change its own material
// without changing every other object that started from the same one.
class Material {
public:
    Material() = default;
    explicit Material(std::string shader) : shader(std::move(shader)) {}

    std::string shader;

    void EnableKeyword(std::string keyword) { keywords_.insert(std::move(keyword)); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    void SetFloat(std::string name, float value) { floats_[std::move(name)] = value; }
    void SetColor(std::string name, Color value) { colors_[std::move(name)] = value; }
    // Absent until set.
    std::optional<float> GetFloat(std::string_view name) const;
    std::optional<Color> GetColor(std::string_view name) const;

private:
    std::set<std::string, std::less<>> keywords_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

} // namespace engine
