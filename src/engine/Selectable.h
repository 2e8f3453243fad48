#pragma once

#include "engine/Behaviour.h"

namespace engine {

// The base of the widgets a player operates (buttons, toggles, sliders, inputs, dropdowns), so the
// front end can ask any of them whether a tap would reach it.
class Selectable : public Behaviour {
public:
    bool interactable = true;

    // interactable, enabled on an active object, and no CanvasGroup above it locks it.
    bool IsInteractable() const;
};

} // namespace engine
