#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <string>

namespace engine {
class Object;
}

namespace game {

// An attack-effect object of the device-only battle prototype: by the attacker's form it slides as a
// sword, spear or double-sword slash and goes, or, for other forms, just goes when the attack ends. A
// red dragon's effect turns into its fire hit before it goes. Whichever routine destroys the object
// first ends the others with it.
class SlashScript : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/Slash";
    static constexpr const char* kRedDragon = "RedDragon";
    static constexpr const char* kFireHit = "FireHit";
    // The tweening facility's default length of a motion.
    static constexpr double kSlashMoveSeconds = 1;
    static constexpr double kSlashSeconds = 0.4;
    static constexpr double kAttackSeconds = 0.8;
    static constexpr double kDragonHitAfter = 0.3;
    static constexpr double kDragonHitSeconds = 0.2;
    static constexpr float kSpinDegreesPerSecond = 50;

    std::string dragonHitSprite;
    int UnitForm = 0;

    void Start() override;

    engine::Routine SwordSlash();
    engine::Routine SpeerSlash();
    engine::Routine DoubleSword();
    // No form starts it; kept for the sorcerer's effect objects.
    engine::Routine SorcererBall();
    engine::Routine EndAttack();

    static SlashScript& Build(engine::Object& root);

private:
    engine::Routine SlideAndGo(float x, float y);
    bool IsRedDragon() const;
};

} // namespace game
