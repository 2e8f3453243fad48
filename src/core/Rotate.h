#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace engine {
class Object;
}

namespace game {

// Spins its object about the vertical axis at a steady rate of game time.
class Rotate : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/Rotate";
    static constexpr float kDegreesPerSecond = 100;

    engine::Vector3 rotation; // the current angles, in degrees

    void Awake() override;
    void Update() override;

    static Rotate& Build(engine::Object& root);
};

} // namespace game
