/*
 * Times a touch from OnTouchDown through Update to OnTouchUp and lets a short one toggle the
 * handle through ShowHandle, which also sets the inEditMode flag that DragPuzzle reads before it
 * moves a piece.
 */
#include "world/EditMode.h"

#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "world/RotateAndPinchZoom.h"

namespace game {

void EditMode::Start() {
    ShowHandle(false);
}

void EditMode::Update() {
    if (counting_)
        currentTime += static_cast<float>(engine::Engine::Current().clock().deltaTime());
}

void EditMode::OnTouchDown(const engine::Touch&) {
    counting_ = true;
    currentTime = 0;
    startTime = engine::Engine::Current().clock().time();
}

void EditMode::OnTouchUp(const engine::Touch&) {
    // Worked out before the two resets below, which would erase what it depends on. A touch of
    // exactly timeLimitToTouch is no longer a tap, and a release without a counted touch is none
    // either.
    const bool tap = counting_ && currentTime < timeLimitToTouch;
    counting_ = false;
    currentTime = 0;
    if (tap)
        ShowHandle(!inEditMode);
}

void EditMode::ShowHandle(bool show) {
    engine::Object* handle = spinAndScaleButtons.Get();
    // A piece without a handle has nothing to edit and stays free to move.
    inEditMode = show && handle;
    if (!handle)
        return;
    if (auto* collider = handle->GetComponent<engine::BoxCollider2D>())
        collider->SetEnabled(show);
    if (auto* zoom = handle->GetComponent<RotateAndPinchZoom>())
        zoom->SetEnabled(show);
    if (auto* sprite = handle->GetComponent<engine::SpriteRenderer>())
        sprite->SetEnabled(show);
}

} // namespace game
