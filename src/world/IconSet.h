#pragma once

#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Image;
}

namespace game {

// Pictures that follow the chosen race: every image of the set shows the PvP or the PvE picture.
struct IconSet {
    std::vector<engine::Handle<engine::Image>> icons;
    std::string pvpSprite;
    std::string pveSprite;

    void ApplyPvP() const;
    void ApplyPvE() const;
};

} // namespace game
