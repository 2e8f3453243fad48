#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/UiEvent.h"
#include "engine/Vector.h"

namespace engine {

class Object;

// A scrolling view over content. normalizedPosition runs 0..1 on each axis; (0, 1) is the top left.
class ScrollRect : public Behaviour {
public:
    Handle<Object> content;
    bool horizontal = false;
    bool vertical = true;
    Vector2 normalizedPosition{0, 1};

    // Raised on each change of the position, with the new position.
    UiEvent<Vector2> onValueChanged;

    // Clamped to 0..1 on each axis (NaN counts as 0).
    void SetNormalizedPosition(Vector2 position);
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition.y}); }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition.x, y}); }
};

} // namespace engine
