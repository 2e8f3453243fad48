/*
 * Fills three name lists from one catalogue asset and answers lookups by walking a list from its
 * front. Load moves the lists in only after the whole catalogue has been read, so a failed read
 * keeps the earlier contents. The lookups are static and take their list as an argument.
 */
#include "core/AssetsManager.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <algorithm>

namespace game {

namespace {
// Shifts only A to Z, so 'Q' becomes 'q' and the bytes of a multi-byte character pass unchanged,
// whatever the locale.
char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The catalogue asset: the three lists by name.
struct SpriteCatalog {
    std::vector<std::string> gameSprites;
    std::vector<std::string> icons;
    std::vector<std::string> backgrounds;
};
RECORD_JSON(SpriteCatalog, gameSprites, icons, backgrounds)

} // namespace

void AssetsManager::Load(engine::Resources& resources, std::string_view path) {
    auto catalog = resources.Load<SpriteCatalog>(path);
    if (!catalog) {
        engine::Log::Error("The sprite catalogue could not be read: {}", catalog.error());
        return;
    }
    gameSprites = std::move(catalog->gameSprites);
    icons = std::move(catalog->icons);
    backgrounds = std::move(catalog->backgrounds);
}

bool AssetsManager::SameName(std::string_view a, std::string_view b) {
    // Lengths must match too: "Icon" equals "ICON" but not "Icons".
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
    // Walking the sprites outside and the names inside keeps list order and adds a sprite once
    // even when names repeats it.
    for (const Sprite& sprite : sprites)
        if (std::ranges::any_of(names, [&](const std::string& name) { return SameName(sprite, name); }))
            found.push_back(sprite);
    return found;
}

} // namespace game
