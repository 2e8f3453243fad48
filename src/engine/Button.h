#pragma once

#include "engine/Selectable.h"
#include "engine/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // What a tap does: invokes onClick when the button is interactable. Returns whether it did.
    bool Click();
};

} // namespace engine
