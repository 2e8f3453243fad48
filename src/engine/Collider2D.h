#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace engine {

// A box on its object that touches can hit: size and offset in the object's own units, so the box
// turns and scales with the object. Only an enabled collider on an active object is hit; which object a
// touch reaches is worked out by the TouchDispatcher.
class BoxCollider2D : public Behaviour {
public:
    Vector2 size{1, 1};
    Vector2 offset;

    // Whether the world point (x, y) lies inside the box.
    bool OverlapPoint(Vector2 world) const;
    // Where the collider lies among others under one finger: the sorting order of the sprite renderer
    // on its object (0 without one); the higher is on top.
    int SortingOrder() const;
};

} // namespace engine
