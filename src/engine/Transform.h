#pragma once

#include "engine/Vector.h"

namespace engine {

class Object;

// Position, rotation and scale of a scene object relative to its parent. The world values compose
// the parents' in the plane of the screen: a parent's scale and its rotation about z carry over to
// its children; rotations about x and y are kept but do not move children.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vector3 localPosition;
    Vector3 localEulerAngles; // degrees
    Vector3 localScale = Vector3::One();

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 eulerAngles() const;
    Vector3 lossyScale() const;
    void Translate(Vector3 offset) { localPosition += offset; }
    // A direction given in this object's own axes, turned into the world's by its rotation (Euler angles
    // applied about z, then x, then y).
    Vector3 TransformDirection(Vector3 local) const;
    // The object's own z axis in the world: where a shot from it goes.
    Vector3 forward() const { return TransformDirection({0, 0, 1}); }

    Object& gameObject() const { return owner_; }
    Transform* parent() const;

private:
    Object& owner_;
};

} // namespace engine
