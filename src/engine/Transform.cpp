/*
 * Derives world position, rotation and scale by walking up the parents at each call; no world
 * value is stored, so a change to a local field shows at once in all descendants. Position needs
 * the parent's world scale and angle, and SetPosition undoes the same steps in reverse.
 */
#include "engine/Transform.h"

#include "engine/Object.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

Vector3 RotateZ(Vector3 v, float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vector3 RotateX(Vector3 v, float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

Vector3 RotateY(Vector3 v, float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
} // namespace

Transform* Transform::parent() const {
    Object* parentObject = owner_.parent();
    return parentObject ? &parentObject->transform() : nullptr;
}

Vector3 Transform::position() const {
    const Transform* up = parent();
    if (!up)
        return localPosition;
    // Scale first, then rotate, then move: under a parent at (10, 0) with scale 2 and turned 90
    // degrees, local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    return up->position() + RotateZ(Vector3::Scale(up->lossyScale(), localPosition), up->eulerAngles().z);
}

void Transform::SetPosition(Vector3 world) {
    const Transform* up = parent();
    if (!up) {
        localPosition = world;
        return;
    }
    const Vector3 relative = RotateZ(world - up->position(), -up->eulerAngles().z);
    const Vector3 scale = up->lossyScale();
    // An axis the parent scales to zero has no inverse; its local value becomes 0 instead of a
    // division by zero.
    localPosition = {scale.x != 0 ? relative.x / scale.x : 0, scale.y != 0 ? relative.y / scale.y : 0,
                     scale.z != 0 ? relative.z / scale.z : 0};
}

Vector3 Transform::eulerAngles() const {
    const Transform* up = parent();
    // Angles are summed axis by axis, not composed as rotations.
    return up ? up->eulerAngles() + localEulerAngles : localEulerAngles;
}

Vector3 Transform::TransformDirection(Vector3 local) const {
    const Vector3 angles = eulerAngles();
    return RotateY(RotateX(RotateZ(local, angles.z), angles.x), angles.y);
}

Vector3 Transform::lossyScale() const {
    const Transform* up = parent();
    return up ? Vector3::Scale(up->lossyScale(), localScale) : localScale;
}

} // namespace engine
