#pragma once

#include "engine/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// How a texture is sampled between its pixels.
enum class FilterMode { Point, Bilinear, Trilinear };

// A picture made at run time (not a sprite of the catalogue): grey pixels, one byte each (0 black, 255
// white), rows from the top. description says on the text front end what it shows.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    FilterMode filterMode = FilterMode::Bilinear;
    std::string description;

    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A region of a texture shown as a sprite.
struct Sprite {
    std::shared_ptr<Texture> texture;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    Vector2 pivot{0.5f, 0.5f}; // relative to the region, (0, 0) its bottom left
    float pixelsPerUnit = 100;

    // A sprite over the whole texture.
    static std::shared_ptr<const Sprite> Create(std::shared_ptr<Texture> texture, Vector2 pivot,
                                                float pixelsPerUnit);
};

} // namespace engine
