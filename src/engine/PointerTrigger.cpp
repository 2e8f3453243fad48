/*
 * Pairs presses with releases through pressed_: Press sets it only while this trigger is active
 * and any Selectable beside it is interactable, and Release needs it set.
 */
#include "engine/PointerTrigger.h"

#include "engine/Object.h"
#include "engine/Selectable.h"

namespace engine {

bool PointerTrigger::Press() {
    if (!isActiveAndEnabled())
        return false;
    if (const Selectable* widget = gameObject().GetComponent<Selectable>();
        widget && !widget->IsInteractable())
        return false;
    pressed_ = true;
    onPointerDown.Invoke();
    return true;
}

bool PointerTrigger::Release() {
    if (!pressed_)
        return false;
    // Cleared before the listeners run, so a nested Release from one of them returns false instead
    // of invoking them again.
    pressed_ = false;
    onPointerUp.Invoke();
    return true;
}

} // namespace engine
