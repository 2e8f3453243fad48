#include "core/AssetsManager.h"

#include <algorithm>

namespace game {

namespace {
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool AssetsManager::SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return Folded(x) == Folded(y); });
}

std::optional<AssetsManager::Sprite> AssetsManager::RetrieveSprite(const std::vector<Sprite>& sprites,
                                                                   std::string_view name) {
    for (const Sprite& sprite : sprites)
        if (SameName(sprite, name))
            return sprite;
    return std::nullopt;
}

std::vector<AssetsManager::Sprite> AssetsManager::RetrieveSprites(const std::vector<Sprite>& sprites,
                                                                  const std::vector<std::string>& names) {
    std::vector<Sprite> found;
    for (const Sprite& sprite : sprites)
        if (std::ranges::any_of(names, [&](const std::string& name) { return SameName(sprite, name); }))
            found.push_back(sprite);
    return found;
}

} // namespace game
