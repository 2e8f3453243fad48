#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <string>

namespace engine {
class Object;
}

namespace game {

// A test shooter for projectile effects: each press of "Fire1", at most fireRate times a second, shows
// the muzzle effect at originPoint at once and fires the projectile fireDelay seconds later with an
// impulse along the origin's forward direction. Both effects go after two seconds.
class VFXProjectileShoot : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/VFXProjectileShoot";
    static constexpr const char* kFireButton = "Fire1";
    static constexpr double kEffectLifeSeconds = 2;
    // Effects are drawn on their side, across the screen.
    static constexpr float kEffectTurnDegrees = 90;

    std::string projectile;   // template path
    std::string muzzleEffect; // template path
    engine::Handle<engine::Object> originPoint;
    float shootForce = 10;
    float fireRate = 1; // shots per second
    double fireDelay = 0.5;
    double nextFireTime = 0;

    void Update() override;

    // A shooter with its origin point and no effects.
    static VFXProjectileShoot& Build(engine::Object& root);

private:
    void SpawnMuzzle();
    engine::Routine Shoot();
    engine::Object* SpawnAtOrigin(const std::string& path);
};

} // namespace game
