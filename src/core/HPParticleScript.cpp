/*
 * Drifts its object by a fixed offset while each physics step eases an opacity, writes it to the
 * label that Build made and Awake looked up, and ends the object below a limit.
 */
#include "core/HPParticleScript.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

void HPParticleScript::Awake() {
    if (engine::Object* child = gameObject().Find(kLabelName))
        label_ = child->GetComponent<engine::Text>();
    const engine::Vector3 at = transform().localPosition;
    engine::Tween::MoveTo(gameObject(), {at.x + kDriftX, at.y + kDriftY, 0}, kDriftSeconds);
}

void HPParticleScript::FixedUpdate() {
    if (IsDestroying())
        return;
    const float step = static_cast<float>(engine::Engine::Current().clock().fixedDeltaTime());
    // The clamp keeps the fraction from 0 to 1, so a long step cannot carry Alpha past 1;
    // FadeSpeed 1 and a 0.02 s step close 2% of the gap.
    Alpha += (1 - Alpha) * std::clamp(FadeSpeed * step, 0.0f, 1.0f);
    if (engine::Text* text = label_.Get())
        text->color.a = Alpha;
    if (Alpha < kDestroyBelow)
        engine::Destroy(gameObject());
}

HPParticleScript& HPParticleScript::Build(engine::Object& root) {
    engine::MakeText(root, kLabelName, "");
    return root.AddComponent<HPParticleScript>();
}

} // namespace game
