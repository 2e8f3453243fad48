/*
 * Turns a button press into a muzzle effect and a delayed projectile launch. Update limits the
 * rate through nextFireTime, shows the muzzle and starts the Shoot routine, which waits before it
 * spawns and pushes the projectile. Both effects spawn through SpawnAtOrigin, so they share the
 * origin's position and the same turn.
 */
#include "core/VFXProjectileShoot.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Rigidbody.h"

namespace game {

void VFXProjectileShoot::Update() {
    engine::Engine& engine = engine::Engine::Current();
    const double now = engine.clock().time();
    if (!engine.input().GetButtonDown(kFireButton) || now + engine::kTimeEpsilon < nextFireTime)
        return;
    if (fireRate <= 0) { // would never be allowed a next shot
        engine::Log::Warning("VFXProjectileShoot on {}: fireRate {} fires nothing", gameObject().name(),
                             fireRate);
        // Leaving nextFireTime alone here lets the next press fire as soon as fireRate is made
        // positive.
        return;
    }
    SpawnMuzzle();
    StartRoutine(Shoot());
    // At fireRate 4 a shot at 10.0 s allows the next at 10.25 s.
    nextFireTime = now + 1.0 / fireRate;
}

engine::Object* VFXProjectileShoot::SpawnAtOrigin(const std::string& path) {
    engine::Object* origin = originPoint.Get();
    if (path.empty() || !origin)
        return nullptr;
    engine::Object* spawned = engine::Engine::Current().resources().Instantiate(path);
    if (!spawned)
        return nullptr;
    spawned->transform().SetPosition(origin->transform().position());
    spawned->transform().localEulerAngles = {0, 0, kEffectTurnDegrees};
    return spawned;
}

void VFXProjectileShoot::SpawnMuzzle() {
    if (muzzleEffect.empty() || !originPoint) {
        engine::Log::Failure("VFXProjectileShoot on {}: no muzzle effect or origin point",
                             gameObject().name());
        return;
    }
    if (engine::Object* muzzle = SpawnAtOrigin(muzzleEffect))
        engine::Destroy(*muzzle, kEffectLifeSeconds);
}

engine::Routine VFXProjectileShoot::Shoot() {
    co_await engine::WaitForSeconds{fireDelay};
    // Checked after the wait, since the origin or the projectile path can change during the delay.
    if (projectile.empty() || !originPoint) {
        engine::Log::Failure("VFXProjectileShoot on {}: no projectile or origin point", gameObject().name());
        co_return;
    }
    engine::Object* shot = SpawnAtOrigin(projectile);
    if (!shot)
        co_return;
    engine::Rigidbody* body = shot->GetComponent<engine::Rigidbody>();
    if (!body) {
        engine::Log::Failure("VFXProjectileShoot: the projectile {} has no rigid body", projectile);
        co_return;
    }
    // The direction is the origin's at launch, not at the press, and does not follow the turn
    // given to the shot.
    body->AddForce(originPoint->transform().forward() * shootForce, engine::ForceMode::Impulse);
    engine::Destroy(*shot, kEffectLifeSeconds);
}

VFXProjectileShoot& VFXProjectileShoot::Build(engine::Object& root) {
    auto& shooter = root.AddComponent<VFXProjectileShoot>();
    shooter.originPoint = &root.AddChild("Origin");
    return shooter;
}

} // namespace game
