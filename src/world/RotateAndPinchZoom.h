#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/TouchDispatcher.h"

namespace engine {
class Object;
}

namespace game {

// The handle of a puzzle piece in edit mode (see EditMode). Dragging the handle turns the piece to
// point from its place on the screen to the finger; a double tap gives the piece its own size again;
// two fingers pinching step the piece's size by scaleFactor between minScale and maxScale, and a piece
// left below its own size when one of the two fingers lifts returns to it. Moving a zoomed piece with one
// finger is not done by the handle: the piece's own drag moves it.
class RotateAndPinchZoom : public engine::Behaviour, public engine::TouchHandler {
public:
    float scaleFactor = 0.07f;
    float maxScale = 6;
    float minScale = 0.6f;
    bool isTouched = false;
    float prevDist = 0;
    float curDist = 0;
    engine::Handle<engine::Object> parentObject; // the piece

    void Update() override;
    void OnTouchDown(const engine::Touch& touch) override;
    void OnTouchDrag(const engine::Touch& touch) override;
    void OnTouchUp(const engine::Touch& touch) override;
};

} // namespace game
