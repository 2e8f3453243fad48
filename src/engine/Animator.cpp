/*
 * Runs a small state machine in which string triggers move between named states. SetTrigger either
 * follows a transition at once or leaves the trigger pending; Enter, shared with Play, consumes
 * pending triggers that the new state accepts. Both rely on Target to resolve a trigger against
 * the current state.
 */
#include "engine/Animator.h"

namespace engine {

namespace {
template <class Map, class Value> Value Read(const Map& map, std::string_view name, Value fallback) {
    const auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
} // namespace

void Animator::Play(std::string state) {
    Enter(std::move(state));
}

void Animator::AddTransition(std::string trigger, std::string toState) {
    anyStateTransitions_[std::move(trigger)] = std::move(toState);
}

void Animator::AddTransition(std::string fromState, std::string trigger, std::string toState) {
    transitions_[std::move(fromState)][std::move(trigger)] = std::move(toState);
}

// Before the first Play the current state is empty, yet any-state transitions still apply.
const std::string* Animator::Target(const std::string& trigger) const {
    if (const auto from = transitions_.find(currentState_); from != transitions_.end())
        if (const auto it = from->second.find(trigger); it != from->second.end())
            return &it->second;
    if (const auto it = anyStateTransitions_.find(trigger); it != anyStateTransitions_.end())
        return &it->second;
    return nullptr;
}

// With "jump" pending and a Run to Air transition on it, Play("Run") records Run, then Air, and
// uses up the trigger.
void Animator::Enter(std::string state) {
    // Each pending trigger is used at most once, so a cycle of transitions cannot run for ever.
    for (;;) {
        currentState_ = std::move(state);
        playedStates_.push_back(currentState_);
        const std::string* next = nullptr;
        // The set is sorted, so of several usable triggers the first by name is taken, not the
        // oldest.
        for (auto it = pendingTriggers_.begin(); it != pendingTriggers_.end(); ++it)
            if ((next = Target(*it))) {
                pendingTriggers_.erase(it);
                break;
            }
        if (!next)
            return;
        state = *next;
    }
}

void Animator::SetTrigger(std::string trigger) {
    triggers_.push_back(trigger);
    if (const std::string* next = Target(trigger)) {
        // It can still be pending from before this transition was added.
        pendingTriggers_.erase(trigger);
        Enter(*next);
    } else {
        pendingTriggers_.insert(std::move(trigger));
    }
}

void Animator::ResetTrigger(std::string trigger) {
    pendingTriggers_.erase(trigger);
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    return pendingTriggers_.find(trigger) != pendingTriggers_.end();
}

bool Animator::GetBool(std::string_view name) const {
    return Read(bools_, name, false);
}

int Animator::GetInteger(std::string_view name) const {
    return Read(integers_, name, 0);
}

float Animator::GetFloat(std::string_view name) const {
    return Read(floats_, name, 0.0f);
}

} // namespace engine
