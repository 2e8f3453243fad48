#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <string>

namespace game {

// On an effect object: each time the object is enabled, after 0.5 s of game time it leaves a copy of its
// hit effect just left of where it stands (at the root of the scene, unrotated), and 0.1 s later it
// either hides itself, ready to be enabled again, or goes.
class DragonHitscript : public engine::Behaviour {
public:
    static constexpr double kHitDelaySeconds = 0.5;
    static constexpr double kEndDelaySeconds = 0.1;
    static constexpr float kHitOffsetX = -0.1f;

    bool OnlyDeactivate = false;
    std::string targetHit; // template path of the hit effect; empty: none

    void OnEnable() override;

private:
    engine::Routine Hit();
};

} // namespace game
