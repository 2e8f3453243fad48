#pragma once

#include "engine/Behaviour.h"

namespace engine {

// The view of a scene. An orthographic camera shows orthographicSize world units from the centre of the
// screen to its top edge, whatever the screen's pixels; the pixel size is the device's screen.
class Camera : public Behaviour {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    int pixelWidth = 1920;
    int pixelHeight = 1080;
};

} // namespace engine
