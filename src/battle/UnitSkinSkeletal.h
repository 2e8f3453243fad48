#pragma once

#include "battle/UnitSkin.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class MeshRenderer;
class SkinnedMeshRenderer;
} // namespace engine

namespace game {

// The look of a skeletal model: it changes the material of the model's mesh renderers. Materials are
// named by the item id of the look they give.
class UnitSkinSkeletal : public UnitSkin {
public:
    std::vector<engine::Handle<engine::MeshRenderer>> weaponParts;
    std::vector<std::string> skinMaterials;
    std::vector<std::string> weaponMaterials;
    std::vector<engine::Handle<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> skinnedMeshRenderers;
    std::string defaultMaterial; // worn when no material has the id

    void WearWeapon(std::string weaponId) override;
    void WearSkin(std::string skinId) override;
    // Skeletal models have no colour variants.
    void WearChroma(std::string) override {}
};

} // namespace game
