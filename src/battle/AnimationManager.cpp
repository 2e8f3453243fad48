/*
 * Drives a row of figures by setting animator triggers on each held object, with the idle trigger
 * fired at Start. Build creates the three figures and stores handles to them, and both FireAll and
 * Hurt pass over a figure that is gone or has no animator.
 */
#include "battle/AnimationManager.h"

#include "engine/Animator.h"
#include "engine/Object.h"

namespace game {

namespace {
engine::Animator* AnimatorOf(const engine::Handle<engine::Object>& object) {
    engine::Object* figure = object.Get();
    return figure ? figure->GetComponent<engine::Animator>() : nullptr;
}
} // namespace

void AnimationManager::Start() {
    Idle();
}

void AnimationManager::FireAll(const std::string& trigger) {
    for (const auto& object : objects)
        if (engine::Animator* animator = AnimatorOf(object))
            animator->SetTrigger(trigger);
}

void AnimationManager::Hurt() {
    std::bernoulli_distribution second(0.5);
    // Drawn inside the loop, so one call can give "hurt1" to one figure and "hurt2" to its
    // neighbour.
    for (const auto& object : objects)
        if (engine::Animator* animator = AnimatorOf(object))
            animator->SetTrigger(second(random_) ? "hurt2" : "hurt1");
}

AnimationManager& AnimationManager::Build(engine::Object& root) {
    auto& manager = root.AddComponent<AnimationManager>();
    for (const char* name : {"Figure1", "Figure2", "Figure3"}) {
        engine::Object& figure = root.AddChild(name);
        figure.AddComponent<engine::Animator>().controller = "Prototype";
        manager.objects.emplace_back(&figure);
    }
    return manager;
}

} // namespace game
