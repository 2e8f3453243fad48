/*
 * Runs an attack effect from its first frame to its removal. Start picks a motion by UnitForm and
 * always starts EndAttack beside it, so a form without a motion still goes. The sliding forms
 * share SlideAndGo, whose 0.4 s is shorter than EndAttack's 0.8 s, so the slide normally ends the
 * object.
 */
#include "battle/SlashScript.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

namespace game {

bool SlashScript::IsRedDragon() const {
    // A match anywhere in the name counts, so "RedDragon(Clone)" qualifies too.
    return gameObject().name().find(kRedDragon) != std::string::npos;
}

void SlashScript::Start() {
    // Set before EndAttack starts, which puts this sprite on the renderer 0.3 s later.
    if (IsRedDragon())
        dragonHitSprite = kFireHit;
    switch (UnitForm) {
    case 0:
        StartRoutine(SwordSlash());
        break;
    case 1:
        transform().localEulerAngles.y +=
            static_cast<float>(engine::Engine::Current().clock().deltaTime()) * kSpinDegreesPerSecond;
        break;
    case 3:
        StartRoutine(SpeerSlash());
        break;
    case 5:
        StartRoutine(DoubleSword());
        break;
    default:
        break;
    }
    StartRoutine(EndAttack());
}

engine::Routine SlashScript::SlideAndGo(float x, float y) {
    // The move is timed for 1 s but the object goes after 0.4 s, so the slide is cut off before
    // its full offset.
    engine::Tween::MoveBy(gameObject(), {x, y, 0}, kSlashMoveSeconds);
    co_await engine::WaitForSeconds{kSlashSeconds};
    engine::Destroy(gameObject());
}

engine::Routine SlashScript::SwordSlash() {
    co_await SlideAndGo(0.3f, -0.6f);
}

engine::Routine SlashScript::SpeerSlash() {
    co_await SlideAndGo(0.3f, 0);
}

engine::Routine SlashScript::DoubleSword() {
    co_await SlideAndGo(0.3f, -0.6f);
}

engine::Routine SlashScript::SorcererBall() {
    engine::Tween::ShakeScale(gameObject(), {4, 14, 0}, 0.2);
    co_await engine::WaitForSeconds{0.1};
    engine::Destroy(gameObject());
}

engine::Routine SlashScript::EndAttack() {
    if (!IsRedDragon()) {
        co_await engine::WaitForSeconds{kAttackSeconds};
        engine::Destroy(gameObject());
        co_return;
    }
    // The hit shows from 0.3 s and the object goes at 0.5 s, unless a slide has removed it at 0.4
    // s.
    co_await engine::WaitForSeconds{kDragonHitAfter};
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>())
        renderer->sprite = dragonHitSprite;
    co_await engine::WaitForSeconds{kDragonHitSeconds};
    engine::Destroy(gameObject());
}

SlashScript& SlashScript::Build(engine::Object& root) {
    root.AddComponent<engine::SpriteRenderer>().sprite = "Slash";
    return root.AddComponent<SlashScript>();
}

} // namespace game
