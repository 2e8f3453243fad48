/*
 * Turns touches on a handle into rotation and scale of a separate piece, parentObject. One-finger
 * gestures arrive through the touch callbacks, while the pinch is read from the input in Update.
 * The touch count keeps the two apart: turning needs exactly one finger, zooming exactly two.
 */
#include "world/RotateAndPinchZoom.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

bool Lifted(const engine::Touch& touch) {
    return touch.phase == engine::Touch::Phase::Ended || touch.phase == engine::Touch::Phase::Canceled;
}

} // namespace

void RotateAndPinchZoom::OnTouchDown(const engine::Touch& touch) {
    isTouched = true;
    engine::Object* piece = parentObject.Get();
    if (piece && touch.tapCount == 2 && engine::Engine::Current().input().touchCount() == 1)
        piece->transform().localScale = engine::Vector3::One();
}

void RotateAndPinchZoom::OnTouchDrag(const engine::Touch& touch) {
    engine::Object* piece = parentObject.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!piece || !camera || engine::Engine::Current().input().touchCount() != 1)
        return;
    const engine::Vector2 centre = camera->WorldToScreenPoint(piece->transform().position());
    const engine::Vector2 towards = touch.position - centre;
    // A finger exactly on the centre gives no direction, so the piece keeps its angle.
    if (towards.x == 0 && towards.y == 0)
        return;
    // atan2 gives radians, turned into degrees here: an offset of (10, 0) gives 0 and (0, 10)
    // gives 90.
    piece->transform().localEulerAngles.z =
        std::atan2(towards.y, towards.x) * 180.0f / std::numbers::pi_v<float>;
}

void RotateAndPinchZoom::OnTouchUp(const engine::Touch&) {
    isTouched = false;
}

void RotateAndPinchZoom::Update() {
    const engine::Input& input = engine::Engine::Current().input();
    engine::Object* piece = parentObject.Get();
    if (!piece || input.touchCount() != 2)
        return;
    const engine::Touch first = input.GetTouch(0);
    const engine::Touch second = input.GetTouch(1);
    engine::Vector3& scale = piece->transform().localScale;
    // Must come before the test for Moved, which a lifted finger fails, or the return to normal
    // size would be skipped.
    if (Lifted(first) || Lifted(second)) {
        if (scale.x < 1 || scale.y < 1)
            scale = engine::Vector3::One();
        return;
    }
    if (first.phase != engine::Touch::Phase::Moved || second.phase != engine::Touch::Phase::Moved)
        return;
    curDist = engine::Vector2::Distance(first.position, second.position);
    // Position minus this frame's movement is where each finger was before, so no distance has to
    // be kept from an earlier frame.
    prevDist = engine::Vector2::Distance(first.position - first.deltaPosition,
                                         second.position - second.deltaPosition);
    // The step is fixed however far the fingers moved: 1 grows to 1.07, and 5.97 stops at 6. Equal
    // distances change nothing.
    if (curDist > prevDist && scale.x < maxScale) {
        scale = {std::min(scale.x + scaleFactor, maxScale), std::min(scale.y + scaleFactor, maxScale), 1};
    } else if (curDist < prevDist && scale.x > minScale) {
        scale = {std::max(scale.x - scaleFactor, minScale), std::max(scale.y - scaleFactor, minScale), 1};
    }
}

} // namespace game
