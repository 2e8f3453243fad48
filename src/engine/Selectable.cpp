/*
 * Answers by short-circuit: canvas groups are consulted only when the widget's own state permits
 * interaction.
 */
#include "engine/Selectable.h"

#include "engine/CanvasGroup.h"
#include "engine/Object.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && !IsDestroying() && GroupsAllowInteraction(gameObject());
}

} // namespace engine
