/*
 * Dresses a model by switching its child objects on and off by name. Both operations go through
 * all the children first and notice whether one matched; without a match the first child is shown
 * instead. The name recorded as worn is that of the child shown, or empty when there is none.
 */
#include "battle/UnitSkinTransform.h"

#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderers.h"

namespace game {

namespace {

// The picture and the object are switched separately: with keepActive a hidden child loses its
// picture but stays active, so its particle system is not turned off with it.
void Show(engine::Object& child, bool shown, bool keepActive) {
    if (engine::SpriteRenderer* renderer = child.GetComponent<engine::SpriteRenderer>())
        renderer->SetEnabled(shown);
    child.SetActive(shown || keepActive);
}

} // namespace

void UnitSkinTransform::WearWeapon(std::string weaponId) {
    engine::Object* parent = weaponParents.Get();
    if (!parent)
        return;
    bool matched = false;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::Object& child = parent->child(i);
        const bool named = child.name() == weaponId;
        matched = matched || named;
        Show(child, named, false);
    }
    // By now the loop has hidden the children, so showing the first one leaves exactly one weapon
    // visible.
    if (!matched && parent->childCount() > 0)
        Show(parent->child(0), true, false);
    wornWeapon = matched ? weaponId : parent->childCount() > 0 ? parent->child(0).name() : std::string();
}

void UnitSkinTransform::WearSkin(std::string skinId) {
    bool matched = false;
    for (const auto& handle : partsParent) {
        engine::Object* parent = handle.Get();
        if (!parent)
            continue;
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            engine::Object& child = parent->child(i);
            const bool named = child.name() == skinId;
            matched = matched || named;
            Show(child, named, child.GetComponent<engine::ParticleSystem>() != nullptr);
        }
    }
    std::string shown = matched ? skinId : std::string();
    if (!matched) {
        // One match under any parent keeps every parent from falling back.
        for (const auto& handle : partsParent) {
            engine::Object* parent = handle.Get();
            if (!parent || parent->childCount() == 0)
                continue;
            Show(parent->child(0), true, false);
            // With several parents the first one that has children gives the recorded name, though
            // each of them shows its own default.
            if (shown.empty())
                shown = parent->child(0).name();
        }
    }
    wornSkin = shown;
}

} // namespace game
