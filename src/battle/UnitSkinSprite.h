#pragma once

#include "battle/UnitSkin.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
}

namespace game {

struct SpriteSkin {
    std::string skinId;
    std::string sprite; // the picture's name
};

// The look of a model drawn as one picture: a skin swaps the picture of every renderer.
class UnitSkinSprite : public UnitSkin {
public:
    std::vector<engine::Handle<engine::SpriteRenderer>> spriteRenderers;
    std::vector<SpriteSkin> spriteSkins;

    // A picture model holds no weapon.
    void WearWeapon(std::string) override {}
    // Every renderer shows the picture of the skin named skinId; with no such skin, none.
    void WearSkin(std::string skinId) override;
    void WearChroma(std::string) override {}
};

} // namespace game
