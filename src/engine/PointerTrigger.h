#pragma once

#include "engine/Behaviour.h"
#include "engine/UiEvent.h"

namespace engine {

// The press and the end of a finger held on a widget (an event trigger's pointer down, and its pointer
// up or exit, which a hold button treats alike). A press reaches the listeners only when the widget on
// the same object would take a tap; the end reaches them only after a press that did, even when the
// widget was switched off meanwhile, so a hold always ends.
class PointerTrigger : public Behaviour {
public:
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;

    // Returns whether the press reached the listeners.
    bool Press();
    // Returns whether there was a press to end.
    bool Release();
    bool pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

} // namespace engine
