#pragma once

#include "engine/Behaviour.h"

namespace game {

// Lets interface buttons play the three common effects.
class SoundHub : public engine::Behaviour {
public:
    void ClickSound();
    void SelectSound();
    void PopupSound();
};

} // namespace game
