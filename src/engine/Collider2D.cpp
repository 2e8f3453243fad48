/*
 * Tests a touch point against a box by carrying the point into the box's own axes, where the box
 * is upright and centred on its offset.
 */
#include "engine/Collider2D.h"

#include "engine/Object.h"
#include "engine/Renderers.h"

#include <cmath>
#include <numbers>

namespace engine {

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    const Transform& place = transform();
    const Vector3 centre = place.position();
    const Vector3 scale = place.lossyScale();
    // A box flattened to nothing can't be hit, and the divisions below need a scale other than 0.
    if (scale.x == 0 || scale.y == 0)
        return false;
    // Into the object's own axes: undo its turn about z, then its scale.
    const float radians = -place.eulerAngles().z * std::numbers::pi_v<float> / 180.0f;
    const float dx = world.x - centre.x;
    const float dy = world.y - centre.y;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float localX = (dx * c - dy * s) / scale.x - offset.x;
    const float localY = (dx * s + dy * c) / scale.y - offset.y;
    // At scale 2 a point 0.9 from the centre becomes 0.45, inside a box of size 1.
    return std::fabs(localX) <= size.x / 2 && std::fabs(localY) <= size.y / 2;
}

int BoxCollider2D::SortingOrder() const {
    const auto* renderer = gameObject().GetComponent<SpriteRenderer>();
    return renderer ? renderer->sortingOrder : 0;
}

} // namespace engine
