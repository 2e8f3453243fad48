#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/TouchDispatcher.h"

namespace engine {
class Object;
}

namespace game {

// The rotate-and-pinch handle of one puzzle piece, on the piece: a tap shorter than timeLimitToTouch
// shows the handle (its collider, its RotateAndPinchZoom and its sprite together) or hides it again.
// While it shows, the piece is in edit mode and does not move or settle.
class EditMode : public engine::Behaviour, public engine::TouchHandler {
public:
    engine::Handle<engine::Object> spinAndScaleButtons; // the handle
    float currentTime = 0;                              // how long the present touch has been held
    float timeLimitToTouch = 0.2f;                      // the longest touch that counts as a tap
    double startTime = 0;                               // game time of the present touch's down
    bool inEditMode = false;

    void Start() override;
    void Update() override;
    void OnTouchDown(const engine::Touch& touch) override;
    void OnTouchUp(const engine::Touch& touch) override;

    // Shows or hides the handle; inEditMode follows.
    void ShowHandle(bool show);

private:
    bool counting_ = false;
};

} // namespace game
