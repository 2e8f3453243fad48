/*
 * Finds entries by string_view without building a std::string, which the containers' std::less<>
 * allows. A missing name is no error: removal does nothing and the getters return nullopt.
 */
#include "engine/Material.h"

namespace engine {

void Material::DisableKeyword(std::string_view keyword) {
    if (auto found = keywords_.find(keyword); found != keywords_.end())
        keywords_.erase(found);
}

std::optional<float> Material::GetFloat(std::string_view name) const {
    if (auto found = floats_.find(name); found != floats_.end())
        return found->second;
    return std::nullopt;
}

std::optional<Color> Material::GetColor(std::string_view name) const {
    if (auto found = colors_.find(name); found != colors_.end())
        return found->second;
    return std::nullopt;
}

} // namespace engine
