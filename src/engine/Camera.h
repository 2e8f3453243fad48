#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace engine {

// The view of a scene. An orthographic camera shows orthographicSize world units from the centre of the
// screen to its top edge, whatever the screen's pixels; the pixel size is the device's screen.
class Camera : public Behaviour {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    int pixelWidth = 1920;
    int pixelHeight = 1080;

    // Screen pixels (origin at the bottom left, as touches report them) and the plane of the world the
    // camera looks at (z = 0), through the camera's position, its turn about z and its size.
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector3 world) const;

    // The first enabled camera on an active object of the active scene, else of the other loaded scenes;
    // null when there is none.
    static Camera* Main();
};

} // namespace engine
