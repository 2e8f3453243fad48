#pragma once

#include "protocol/PlayerRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Resources;
}

namespace game {

// The sprite catalogue the game manager holds: three lists of sprites (a sprite is known by the name of
// its picture) as the scene sets them, looked up by name with letter case ignored, and the pictures
// of the linked wallet's tradable items.
class AssetsManager {
public:
    using Sprite = std::string;

    std::vector<Sprite> gameSprites; // general pictures, item pictures among them
    std::vector<Sprite> icons;       // icons, emote and achievement icons among them
    std::vector<Sprite> backgrounds; // backgrounds of the skin shop

    std::optional<Sprite> GetGameSprite(std::string_view name) const {
        return RetrieveSprite(gameSprites, name);
    }
    std::optional<Sprite> GetIcon(std::string_view name) const { return RetrieveSprite(icons, name); }
    std::optional<Sprite> GetBackground(std::string_view name) const {
        return RetrieveSprite(backgrounds, name);
    }
    // Every icon whose name is among names, in the order of the icon list.
    std::vector<Sprite> GetIcons(const std::vector<std::string>& names) const {
        return RetrieveSprites(icons, names);
    }

    // The first sprite of the list with that name, letter case ignored.
    static std::optional<Sprite> RetrieveSprite(const std::vector<Sprite>& sprites, std::string_view name);
    // Every sprite of the list whose name is among names, letter case ignored, in list order.
    static std::vector<Sprite> RetrieveSprites(const std::vector<Sprite>& sprites,
                                               const std::vector<std::string>& names);
    // Names are ASCII: letters compare without their case, every other byte as it is.
    static bool SameName(std::string_view a, std::string_view b);

    static constexpr const char* kCatalogPath = "sprites";
    // Reads the three lists from the catalogue asset; a missing or bad asset is logged and leaves them.
    void Load(engine::Resources& resources, std::string_view path = kCatalogPath);

    void SetWalletImages(std::vector<protocol::Icon> images) { walletImages = std::move(images); }
    const std::vector<protocol::Icon>& GetWalletImages() const { return walletImages; }

private:
    std::vector<protocol::Icon> walletImages;
};

} // namespace game
