/*
 * Clamps both axes, then stores a changed position before raising the event, so listeners read the
 * new value from the component too.
 */
#include "engine/ScrollRect.h"

#include <algorithm>

namespace engine {

namespace {
float Unit(float v) {
    // NaN fails the comparison and yields 0.
    return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}
} // namespace

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    const Vector2 next{Unit(position.x), Unit(position.y)};
    if (next == normalizedPosition)
        return;
    normalizedPosition = next;
    onValueChanged.Invoke(normalizedPosition);
}

} // namespace engine
