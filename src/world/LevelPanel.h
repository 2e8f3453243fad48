#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>

namespace engine {
class Button;
class Object;
} // namespace engine

namespace game {

// The map's stage panel: the stage number, its enemies and drops, the food cost and the start of the
// battle. So far it only opens for a stage and keeps how it was opened; the stage map fills it in.
class LevelPanel : public engine::Behaviour {
public:
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Button> closeButton;
    // The stage shown, counted from 1.
    std::int32_t selectedLevel = 1;
    // How the panel was last opened.
    bool hardModeAvailable = false;
    bool isFinished = false;

    // Opens the panel for stage level (counted from 1).
    void OpenSelectedLevelPanel(std::int32_t level, bool hardModeAvailable, bool isFinished);
};

} // namespace game
