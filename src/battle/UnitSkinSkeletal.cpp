/*
 * Dresses a model by writing a material name into its renderers. The item id is looked up in the
 * list for weapons or for skins, and an id that is not there gives defaultMaterial. Weapons and
 * skins write to separate lists of renderers.
 */
#include "battle/UnitSkinSkeletal.h"

#include "engine/Renderers.h"

#include <algorithm>

namespace game {

namespace {

const std::string& MaterialNamed(const std::vector<std::string>& materials, const std::string& id,
                                 const std::string& fallback) {
    auto found = std::find(materials.begin(), materials.end(), id);
    return found != materials.end() ? *found : fallback;
}

} // namespace

void UnitSkinSkeletal::WearWeapon(std::string weaponId) {
    const std::string& material = MaterialNamed(weaponMaterials, weaponId, defaultMaterial);
    for (const auto& renderer : weaponParts)
        if (engine::MeshRenderer* target = renderer.Get())
            target->material = material;
    // Holds the material put on, so an unknown id reads back as defaultMaterial and not as the id
    // asked for.
    wornWeapon = material;
}

void UnitSkinSkeletal::WearSkin(std::string skinId) {
    const std::string& material = MaterialNamed(skinMaterials, skinId, defaultMaterial);
    for (const auto& renderer : meshRenderers)
        if (engine::MeshRenderer* target = renderer.Get())
            target->material = material;
    for (const auto& renderer : skinnedMeshRenderers)
        if (engine::SkinnedMeshRenderer* target = renderer.Get())
            target->material = material;
    wornSkin = material;
}

} // namespace game
