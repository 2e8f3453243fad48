/*
 * Converts between screen pixels and the world plane z = 0, and finds the camera to look through.
 * Both conversions work out the same scale, world units per pixel, from orthographicSize and
 * pixelHeight. One turns the offset from the centre by the camera's z angle, the other by its
 * negative, so they undo each other.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

Vector2 Turn(Vector2 v, float degrees) {
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Camera* FirstIn(const Scene& scene) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        for (Camera* camera : scene.root(i).GetComponentsInChildren<Camera>())
            if (camera->isActiveAndEnabled())
                return camera;
    return nullptr;
}

} // namespace

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
    const float height = pixelHeight > 0 ? static_cast<float>(pixelHeight) : 1.0f;
    // With size 5 and height 1080 this is 10 / 1080, so a touch 540 pixels above the centre lands
    // 5 units above an unturned camera.
    const float unitsPerPixel = orthographicSize * 2 / height;
    const Vector2 centre{static_cast<float>(pixelWidth) / 2, height / 2};
    const Vector2 offset = Turn((screen - centre) * unitsPerPixel, transform().eulerAngles().z);
    const Vector3 eye = transform().position();
    return {eye.x + offset.x, eye.y + offset.y, 0};
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
    const float height = pixelHeight > 0 ? static_cast<float>(pixelHeight) : 1.0f;
    const float unitsPerPixel = orthographicSize * 2 / height;
    const Vector3 eye = transform().position();
    const Vector2 offset = Turn({world.x - eye.x, world.y - eye.y}, -transform().eulerAngles().z);
    const Vector2 centre{static_cast<float>(pixelWidth) / 2, height / 2};
    // A size of 0 would divide by zero here, so the point falls on the screen's centre instead.
    return unitsPerPixel > 0 ? centre + offset / unitsPerPixel : centre;
}

Camera* Camera::Main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine)
        return nullptr;
    SceneManager& scenes = engine->scenes();
    if (Camera* camera = FirstIn(scenes.activeScene()))
        return camera;
    // The active scene has been searched already, so it is skipped here.
    for (std::size_t i = 0; i < scenes.sceneCount(); ++i)
        if (&scenes.sceneAt(i) != &scenes.activeScene())
            if (Camera* camera = FirstIn(scenes.sceneAt(i)))
                return camera;
    return nullptr;
}

} // namespace engine
