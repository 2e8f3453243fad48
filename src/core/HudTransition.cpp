/*
 * Drops the header and shakes its shields from Awake, then switches the shields off from a
 * routine; both walk the handle list that Build fills.
 */
#include "core/HudTransition.h"

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

namespace game {

void HudTransition::Awake() {
    engine::Tween::MoveBy(gameObject(), {0, kDrop, 0}, kDropSeconds);
    for (const auto& shild : shilds)
        if (engine::Object* object = shild.Get())
            engine::Tween::Shake(*object, {2, 2, 0}, kShakeSeconds);
    StartRoutine(HideShildsLater());
}

void HudTransition::FadeShilds() {
    for (const auto& shild : shilds)
        if (engine::Object* object = shild.Get())
            object->SetActive(false);
}

engine::Routine HudTransition::HideShildsLater() {
    // The wait of 2 s is longer than the 1.5 s drop and the 1 s shake, both started just before
    // it.
    co_await engine::WaitForSeconds{kFadeShildsAfter};
    FadeShilds();
}

HudTransition& HudTransition::Build(engine::Object& root) {
    auto& header = root.AddComponent<HudTransition>();
    for (const char* name : {"LeftShild", "RightShild"})
        header.shilds.emplace_back(&engine::MakeImage(root, name, "Shield").gameObject());
    return header;
}

} // namespace game
