#pragma once

#include "engine/Vector.h"

#include <string>

namespace game {

// The two colours of one stat type's floating numbers ("Health", "Mana").
struct StatColor {
    std::string name;
    engine::Color incrementColor;
    engine::Color decrementColor;

    engine::Color GetColor(int value) const { return value < 0 ? decrementColor : incrementColor; }
};

} // namespace game
