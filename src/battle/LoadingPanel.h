#pragma once

#include "engine/Behaviour.h"

namespace game {

// Marks the prototype's loading panel; it does nothing of its own.
class LoadingPanel : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/LoadingPanel";
};

} // namespace game
