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

    Object& gameObject() const { return owner_; }
    Transform* parent() const;

private:
    Object& owner_;
};

} // namespace engine
