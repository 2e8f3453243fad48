#pragma once

#include "engine/Json.h"

namespace game {

// A boss's hit points as the backend reports them after a hit.
struct BossModel {
    int health = 0;
    int currentHealth = 0;
    bool alive = false;
};

RECORD_JSON(BossModel, health, currentHealth, alive)

} // namespace game
