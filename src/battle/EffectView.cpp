/*
 * Shows a status effect's icon and creates its visual objects under a separate parent. Setup
 * stores the details and the parent, and creates the first visuals only if the details ask for it;
 * otherwise they wait for Active. Each set is added to one list of handles, which Kill uses to
 * clear everything up.
 */
#include "battle/EffectView.h"

#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void EffectView::Setup(const std::string& name, std::optional<protocol::EffectDetails> details, int duration,
                       engine::Object& parent) {
    // Must come before the move below, which empties the parameter.
    if (details && !details->onCastSound.empty())
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlayVFXSound(details->onCastSound, false);
    effectDetails = std::move(details);
    targetParent = engine::Handle<engine::Object>(&parent);
    vfxObjects.clear();
    effectName = name;
    coolDown = duration;
    if (!effectDetails)
        return;
    if (engine::Image* image = effectImage.Get())
        image->sprite = effectDetails->effectSprite;
    if (effectDetails->autoActivateVisual)
        CreateVisuals();
}

void EffectView::Active() {
    if (effectDetails)
        CreateVisuals();
}

// Reads the details unchecked, so callers must make sure they are set, as Setup and Active do.
void EffectView::CreateVisuals() {
    engine::Object* parent = targetParent.Get();
    if (!parent)
        return;
    auto& resources = engine::Engine::Current().resources();
    for (const std::string& prefab : effectDetails->vfxPrefabs) {
        // One unknown template is skipped with a warning and the rest are still shown.
        if (!resources.HasTemplate(prefab)) {
            engine::Log::Warning("The effect {} names no template {}", effectName, prefab);
            continue;
        }
        if (engine::Object* visual = resources.Instantiate(prefab, parent)) {
            visual->transform().localPosition = {};
            vfxObjects.emplace_back(visual);
        }
    }
}

void EffectView::Kill(const std::function<void()>& onKill) {
    // Runs while the visuals and the icon still exist, so the callback can use them.
    if (onKill)
        onKill();
    // The visuals hang under the target parent, not the icon, so destroying the icon alone would
    // leave them behind.
    for (const auto& visual : vfxObjects)
        if (engine::Object* object = visual.Get())
            engine::Destroy(*object);
    vfxObjects.clear();
    engine::Destroy(gameObject());
}

std::vector<engine::Object*> EffectView::VfxObjects() const {
    std::vector<engine::Object*> alive;
    // An object already marked for destruction can still be reached through its handle, hence the
    // second test.
    for (const auto& visual : vfxObjects)
        if (engine::Object* object = visual.Get(); object && !object->IsDestroying())
            alive.push_back(object);
    return alive;
}

EffectView& EffectView::Build(engine::Object& root) {
    auto& view = root.AddComponent<EffectView>();
    view.effectImage = engine::Handle<engine::Image>(&engine::MakeImage(root, "EffectImage", ""));
    view.turnLeft = engine::Handle<engine::Text>(&engine::MakeText(root, "TurnLeft", ""));
    view.coolDownImage = engine::Handle<engine::Image>(&engine::MakeImage(root, "CoolDownImage", ""));
    return view;
}

} // namespace game
