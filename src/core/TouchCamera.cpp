#include "core/TouchCamera.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {
// Fingers closer than this (in pixels) give no direction to turn by and no ratio to zoom by.
constexpr float kMinPinchDistance = 1e-3f;
} // namespace

void TouchCamera::Update() {
    engine::Camera* camera = gameObject().GetComponent<engine::Camera>();
    if (!camera)
        return;
    const engine::Input& input = engine::Engine::Current().input();
    if (input.touchCount() == 0) {
        oldTouchPositions[0].reset();
        oldTouchPositions[1].reset();
    } else if (input.touchCount() == 1) {
        OneFinger(*camera, input.GetTouch(0).position);
    } else {
        TwoFingers(*camera, input.GetTouch(0).position, input.GetTouch(1).position);
    }
}

// offset is in the camera's own axes, so a turned view still pans the way the finger moves.
void TouchCamera::Pan(engine::Camera& camera, engine::Vector2 offset) {
    engine::Transform& view = camera.transform();
    view.SetPosition(view.position() + view.TransformDirection({offset.x, offset.y, 0}));
}

void TouchCamera::OneFinger(engine::Camera& camera, engine::Vector2 touch) {
    if (!oldTouchPositions[0] || oldTouchPositions[1]) {
        oldTouchPositions[0] = touch;
        oldTouchPositions[1].reset();
        return;
    }
    const float height = static_cast<float>(camera.pixelHeight);
    if (height > 0)
        Pan(camera, (*oldTouchPositions[0] - touch) * camera.orthographicSize / height * 2);
    oldTouchPositions[0] = touch;
}

void TouchCamera::TwoFingers(engine::Camera& camera, engine::Vector2 first, engine::Vector2 second) {
    const engine::Vector2 newVector = first - second;
    const float newDistance = newVector.Length();
    if (!oldTouchPositions[1]) {
        oldTouchPositions[0] = first;
        oldTouchPositions[1] = second;
        oldTouchVector = newVector;
        oldTouchDistance = newDistance;
        return;
    }
    const float height = static_cast<float>(camera.pixelHeight);
    // Two fingers on one spot would divide by a zero length and leave the view at NaN for good; such a
    // frame only re-anchors.
    if (height > 0 && oldTouchDistance >= kMinPinchDistance && newDistance >= kMinPinchDistance) {
        const engine::Vector2 screen{static_cast<float>(camera.pixelWidth), height};
        Pan(camera,
            (*oldTouchPositions[0] + *oldTouchPositions[1] - screen) * camera.orthographicSize / height);
        const float sine = std::clamp((oldTouchVector.y * newVector.x - oldTouchVector.x * newVector.y) /
                                          oldTouchDistance / newDistance,
                                      -1.0f, 1.0f);
        camera.transform().localEulerAngles.z += std::asin(sine) * 180.0f / std::numbers::pi_v<float>;
        camera.orthographicSize *= oldTouchDistance / newDistance;
        Pan(camera, (first + second - screen) * (-camera.orthographicSize / height));
    }
    oldTouchPositions[0] = first;
    oldTouchPositions[1] = second;
    oldTouchVector = newVector;
    oldTouchDistance = newDistance;
}

TouchCamera& TouchCamera::Build(engine::Object& root) {
    root.AddComponent<engine::Camera>();
    return root.AddComponent<TouchCamera>();
}

} // namespace game
