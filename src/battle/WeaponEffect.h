#pragma once

#include "engine/Behaviour.h"

namespace game {

// Marks a weapon's effect object in the prototype's scenes; it does nothing of its own.
class WeaponEffect : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/WeaponEffect";
};

} // namespace game
