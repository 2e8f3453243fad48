#pragma once

#include "engine/Routine.h"

namespace game::battle_ticks {

// One second of real time and one frame: a tick of the battle interface's countdowns.
engine::Routine Second();

// An interface sound by name; nothing without a sound service.
void PlaySound(const char* name);

} // namespace game::battle_ticks
