/*
 * Plays a hit as a timed routine, started anew on each enabling, that ends by hiding or destroying
 * its own object.
 */
#include "battle/DragonHitscript.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace game {

void DragonHitscript::OnEnable() {
    StartRoutine(Hit());
}

engine::Routine DragonHitscript::Hit() {
    co_await engine::WaitForSeconds{kHitDelaySeconds};
    if (!targetHit.empty())
        if (engine::Object* hit = engine::Engine::Current().resources().Instantiate(targetHit)) {
            // Read after the delay, so the hit appears where the object stands by then.
            engine::Vector3 at = transform().position();
            at.x += kHitOffsetX;
            hit->transform().SetPosition(at);
            hit->transform().localEulerAngles = {};
        }
    co_await engine::WaitForSeconds{kEndDelaySeconds};
    if (OnlyDeactivate)
        gameObject().SetActive(false);
    else
        engine::Destroy(gameObject());
}

} // namespace game
