#pragma once

#include "engine/Routine.h"

namespace game::battle_ticks {

// One second of real time and one frame: a tick of the battle interface's countdowns.
inline engine::Routine Second() {
    co_await engine::WaitForSecondsRealtime{1};
    co_await engine::NextFrame{};
}

// An interface sound by name; nothing without a sound service.
void PlaySound(const char* name);

} // namespace game::battle_ticks
