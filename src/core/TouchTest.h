#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Canvas;
class Object;
} // namespace engine

namespace game {

// Pinch zoom of a whole panel: with exactly two fingers down, the panel's scale factor grows by how much
// the fingers spread since the last frame, times zoomSpeed, and never shrinks below kMinScale.
class TouchTest : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/TouchTest";
    static constexpr float kMinScale = 0.1f;

    engine::Handle<engine::Canvas> canvas;
    float zoomSpeed = 0.5f;

    void Update() override;

    // A panel that zooms itself.
    static TouchTest& Build(engine::Object& root);
};

} // namespace game
