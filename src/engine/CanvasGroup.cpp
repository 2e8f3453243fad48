/*
 * Answers whether a widget may be used, seen or hit by walking from it up to the root. The three
 * queries share AllGroups and differ in the field they test; one failing group on the way is
 * enough for a no.
 */
#include "engine/CanvasGroup.h"

#include "engine/Object.h"

namespace engine {

namespace {

// Whether test holds for every live, enabled group on object and its ancestors.
template <class Test> bool AllGroups(const Object& object, Test test) {
    for (const Object* at = &object; at; at = at->parent()) {
        for (std::size_t i = 0; i < at->componentCount(); ++i) {
            Component& component = at->component(i);
            // The cast below is unchecked, so this test must come first.
            if (!component.type().Is<CanvasGroup>(component))
                continue;
            const auto& group = static_cast<const CanvasGroup&>(component);
            if (!group.IsDestroyed() && group.enabled() && !test(group))
                return false;
        }
    }
    // An object with no groups above it passes.
    return true;
}

} // namespace

bool GroupsAllowInteraction(const Object& object) {
    return AllGroups(object, [](const CanvasGroup& group) { return group.interactable; });
}

bool GroupsVisible(const Object& object) {
    return AllGroups(object, [](const CanvasGroup& group) { return group.alpha > 0; });
}

bool GroupsBlockRaycasts(const Object& object) {
    return AllGroups(object, [](const CanvasGroup& group) { return group.blocksRaycasts; });
}

} // namespace engine
