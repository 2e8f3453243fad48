#pragma once

#include "engine/Behaviour.h"

namespace engine {

class Object;

// Fades and locks a whole branch of widgets at once: its values apply to its object and every
// descendant. Only enabled groups count.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Every CanvasGroup on object and its ancestors is interactable.
bool GroupsAllowInteraction(const Object& object);
// No CanvasGroup on object or its ancestors has alpha 0.
bool GroupsVisible(const Object& object);
// Every CanvasGroup on object and its ancestors blocks raycasts, so taps can reach object.
bool GroupsBlockRaycasts(const Object& object);

} // namespace engine
