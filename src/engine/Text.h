#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <string>

namespace engine {

// A label on screen; the front end prints its text.
class Text : public Behaviour {
public:
    std::string text;
    Color color;
    int fontSize = 14;
};

} // namespace engine
