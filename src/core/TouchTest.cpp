/*
 * On each frame with two touches, the change in finger distance becomes a change of canvas scale;
 * Build puts the canvas on the same object.
 */
#include "core/TouchTest.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"

#include <algorithm>

namespace game {

void TouchTest::Update() {
    const engine::Input& input = engine::Engine::Current().input();
    engine::Canvas* target = canvas.Get();
    if (!target || input.touchCount() != 2)
        return;
    const engine::Touch first = input.GetTouch(0);
    const engine::Touch second = input.GetTouch(1);
    // Taking off each finger's movement gives its previous position. A spread from 200 to 201 adds
    // 0.5 to the scale at the default zoomSpeed.
    const float previous = engine::Vector2::Distance(first.position - first.deltaPosition,
                                                     second.position - second.deltaPosition);
    const float current = engine::Vector2::Distance(first.position, second.position);
    target->scaleFactor = std::max(kMinScale, target->scaleFactor + (current - previous) * zoomSpeed);
}

TouchTest& TouchTest::Build(engine::Object& root) {
    auto& zoom = root.AddComponent<TouchTest>();
    zoom.canvas = &root.AddComponent<engine::Canvas>();
    return zoom;
}

} // namespace game
