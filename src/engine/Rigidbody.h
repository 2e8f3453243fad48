#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <vector>

namespace engine {

enum class ForceMode { Force, Impulse };

// A body the physics would move. The headless engine simulates no physics: the body keeps its velocity
// and records every push it is given, so a test sees what a script asked of it.
class Rigidbody : public Behaviour {
public:
    float mass = 1;
    Vector3 velocity;

    struct Push {
        Vector3 force;
        ForceMode mode = ForceMode::Force;
    };

    // An impulse changes the velocity at once by force / mass; a force is only recorded. A body without
    // a positive mass takes no velocity from it.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    const std::vector<Push>& pushes() const { return pushes_; }

private:
    std::vector<Push> pushes_;
};

} // namespace engine
