/*
 * Records each push in call order; an impulse of 6 on mass 2 also adds 3 to the velocity.
 */
#include "engine/Rigidbody.h"

namespace engine {

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    pushes_.push_back({force, mode});
    if (mode == ForceMode::Impulse && mass > 0)
        velocity += force / mass;
}

} // namespace engine
