/*
 * Turns an object by accumulating angles in its own field, so each update overwrites what others
 * wrote to the local rotation.
 */
#include "core/Rotate.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace game {

void Rotate::Awake() {
    rotation = transform().localEulerAngles;
}

void Rotate::Update() {
    rotation.y += kDegreesPerSecond * static_cast<float>(engine::Engine::Current().clock().deltaTime());
    transform().localEulerAngles = rotation;
}

Rotate& Rotate::Build(engine::Object& root) {
    return root.AddComponent<Rotate>();
}

} // namespace game
