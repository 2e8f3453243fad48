#pragma once

#include "battle/UnitSkin.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class SpriteMeshRenderer;
}

namespace game {

// A sprite mesh is named by the item id of the look it draws.
using SpriteMeshName = std::string;
using SpriteMeshRendererRef = engine::Handle<engine::SpriteMeshRenderer>;

// A colour variant of a skin: its own meshes for some of the model's renderers.
struct ChromaStructSpriteMesh {
    std::string chromaId;
    std::vector<SpriteMeshName> chromaParts;
    std::vector<SpriteMeshRendererRef> targetParts; // index-aligned with chromaParts
};

struct SkinStructSpriteMesh {
    std::string skinId;
    std::vector<SpriteMeshName> skinParts; // index-aligned with the model's bodyMeshInstance
    std::vector<ChromaStructSpriteMesh> chromaStructs;
};

// The look of a model built of skinned 2D sprite meshes.
class UnitSkinSpriteMesh : public UnitSkin {
public:
    std::vector<SpriteMeshRendererRef> weaponSpriteInstances;
    std::vector<SpriteMeshName> weaponMeshes; // entry 0 is the default weapon
    std::vector<SpriteMeshRendererRef> bodyMeshInstance;
    std::vector<SkinStructSpriteMesh> skinStructsSpriteMesh; // entry 0 is the default skin

    // Every weapon renderer draws the mesh named weaponId, or the default weapon mesh.
    void WearWeapon(std::string weaponId) override;
    // The body draws the parts of the skin named skinId, or those of the default skin when it has none.
    void WearSkin(std::string skinId) override;
    // The body takes the skin that holds the chroma, then the chroma's targets take its parts. A chroma
    // that no skin holds changes nothing and is logged.
    void WearChroma(std::string chromaId) override;

private:
    void DrawBody(const SkinStructSpriteMesh& skin);
};

} // namespace game
