#pragma once

#include "battle/UnitSkin.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Object;
}

namespace game {

// The look of a model made of alternative child objects: each look is a child named by its item id,
// and wearing it shows that child and hides its siblings.
class UnitSkinTransform : public UnitSkin {
public:
    // Each holds one child per skin look; its first child is the default look.
    std::vector<engine::Handle<engine::Object>> partsParent;
    // Holds one child per weapon; its first child is the default weapon.
    engine::Handle<engine::Object> weaponParents;

    void WearWeapon(std::string weaponId) override;
    // A hidden look's effect children (those with a particle system) stay active, their pictures off.
    void WearSkin(std::string skinId) override;
    void WearChroma(std::string) override {}
};

} // namespace game
