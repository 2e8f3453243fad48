/*
 * Dresses a model by telling its renderers which sprite mesh to draw. WearSkin and WearChroma both
 * go through DrawBody, which redraws the whole body and forgets the chroma, so a chroma has to be
 * put on after the skin. Unknown weapon and skin ids fall back to the first entry of their lists,
 * while an unknown chroma leaves the model as it is.
 */
#include "battle/UnitSkinSpriteMesh.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/SpriteMeshRenderer.h"

#include <algorithm>

namespace game {

void UnitSkinSpriteMesh::WearWeapon(std::string weaponId) {
    if (weaponMeshes.empty()) {
        // No default to fall back on: the model keeps its look rather than losing its weapon.
        engine::Log::Error("UnitSkinSpriteMesh: model \"{}\" has no weapon meshes for \"{}\"",
                           gameObject().name(), weaponId);
        return;
    }
    auto found = std::find(weaponMeshes.begin(), weaponMeshes.end(), weaponId);
    // front() is valid because the empty list was handled above. With Sword_Common and
    // Sword_Common_M listed, any other id gives Sword_Common.
    const SpriteMeshName& mesh = found != weaponMeshes.end() ? *found : weaponMeshes.front();
    for (const SpriteMeshRendererRef& renderer : weaponSpriteInstances)
        if (engine::SpriteMeshRenderer* target = renderer.Get())
            target->spriteMesh = mesh;
    wornWeapon = mesh;
}

void UnitSkinSpriteMesh::WearSkin(std::string skinId) {
    auto found = std::find_if(skinStructsSpriteMesh.begin(), skinStructsSpriteMesh.end(),
                              [&](const SkinStructSpriteMesh& skin) { return skin.skinId == skinId; });
    // A skin without parts is treated like an unknown one, since drawing it would blank the whole
    // body.
    if (found != skinStructsSpriteMesh.end() && !found->skinParts.empty()) {
        DrawBody(*found);
        return;
    }
    if (skinStructsSpriteMesh.empty()) {
        engine::Log::Error("UnitSkinSpriteMesh: model \"{}\" has no skins for \"{}\"", gameObject().name(),
                           skinId);
        return;
    }
    DrawBody(skinStructsSpriteMesh.front());
}

void UnitSkinSpriteMesh::WearChroma(std::string chromaId) {
    for (const SkinStructSpriteMesh& skin : skinStructsSpriteMesh) {
        auto chroma =
            std::find_if(skin.chromaStructs.begin(), skin.chromaStructs.end(),
                         [&](const ChromaStructSpriteMesh& entry) { return entry.chromaId == chromaId; });
        if (chroma == skin.chromaStructs.end())
            continue;
        // A chroma recolours its own skin, so that skin goes on first.
        DrawBody(skin);
        if (chroma->targetParts.size() < chroma->chromaParts.size())
            engine::Log::Warning("UnitSkinSpriteMesh: chroma \"{}\" has {} parts for {} targets", chromaId,
                                 chroma->chromaParts.size(), chroma->targetParts.size());
        // Three parts for two targets set two meshes after the warning. Targets beyond the parts
        // keep the mesh of the skin just drawn.
        const std::size_t count = std::min(chroma->chromaParts.size(), chroma->targetParts.size());
        for (std::size_t j = 0; j < count; ++j)
            if (engine::SpriteMeshRenderer* target = chroma->targetParts[j].Get())
                target->spriteMesh = chroma->chromaParts[j];
        wornChroma = chromaId;
        return;
    }
    engine::Log::Exception("UnitSkinSpriteMesh: no skin of model \"{}\" has the chroma \"{}\"",
                           gameObject().name(), chromaId);
}

void UnitSkinSpriteMesh::DrawBody(const SkinStructSpriteMesh& skin) {
    for (std::size_t i = 0; i < bodyMeshInstance.size(); ++i) {
        engine::SpriteMeshRenderer* target = bodyMeshInstance[i].Get();
        if (!target)
            continue;
        // A renderer beyond the skin's parts draws nothing.
        target->spriteMesh = i < skin.skinParts.size() ? skin.skinParts[i] : SpriteMeshName();
    }
    wornSkin = skin.skinId;
    // The body meshes have just replaced whatever a chroma had set. WearChroma therefore records
    // its id after this call.
    wornChroma.clear();
}

} // namespace game
