#pragma once

#include "engine/Handle.h"
#include "engine/Input.h"

#include <map>

namespace engine {

class BoxCollider2D;
class Object;
class SceneManager;

// What a behaviour overrides to hear the touches that begin on its object's collider: the down of the
// touch, every frame it is held (moving or not) as a drag, and its end (lifted, cancelled, or no longer
// reported) as the up. Only enabled behaviours on active objects hear them.
class TouchHandler {
public:
    virtual void OnTouchDown(const Touch&) {}
    virtual void OnTouchDrag(const Touch&) {}
    virtual void OnTouchUp(const Touch&) {}

protected:
    ~TouchHandler() = default;
};

// Sends each finger of the frame to the object it began on. A touch that begins on the topmost enabled
// collider under it (by sorting order; of equals, the one built last, drawn last) belongs to that object
// until it ends, even when it leaves the box or the collider is switched off meanwhile. Screen points
// become world points through the main camera; without one no collider is hit. Run by the engine once a
// frame, after the input of the frame is taken and before the behaviours' Update.
class TouchDispatcher {
public:
    void Dispatch(const Input& input, const SceneManager& scenes);

    // The topmost enabled collider at the world point, or null.
    static BoxCollider2D* Hit(const SceneManager& scenes, Vector2 world);

private:
    std::map<int, Handle<Object>> owners_; // finger id -> the object its touch began on
};

} // namespace engine
