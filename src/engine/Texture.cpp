/*
 * Builds a sprite that spans a whole texture, one unit of region per pixel.
 */
#include "engine/Texture.h"

#include <utility>

namespace engine {

std::shared_ptr<const Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot,
                                             float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->width = static_cast<float>(texture->width);
    sprite->height = static_cast<float>(texture->height);
    // Moved only after the size is read, because the move leaves texture null.
    sprite->texture = std::move(texture);
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

} // namespace engine
