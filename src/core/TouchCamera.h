#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <optional>

namespace engine {
class Camera;
class Object;
} // namespace engine

namespace game {

// Touch control of the orthographic camera it is attached to: one finger pans the view so that it
// follows the finger; two fingers pan, turn the view about its axis and pinch-zoom together. A change in
// the number of fingers only re-anchors, so the view never jumps when a finger is put down or lifted.
class TouchCamera : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/TouchCamera";

    // The fingers of the last frame; absent when not touching.
    std::optional<engine::Vector2> oldTouchPositions[2];
    engine::Vector2 oldTouchVector;
    float oldTouchDistance = 0;

    void Update() override;

    // A camera with this control.
    static TouchCamera& Build(engine::Object& root);

private:
    void Pan(engine::Camera& camera, engine::Vector2 offset);
    void OneFinger(engine::Camera& camera, engine::Vector2 touch);
    void TwoFingers(engine::Camera& camera, engine::Vector2 first, engine::Vector2 second);
};

} // namespace game
