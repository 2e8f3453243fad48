#pragma once

#include "engine/Behaviour.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A state machine standing for an animation controller: a current state, parameters (triggers,
// booleans, integers, floats) and transitions the scene wires from triggers to states. It keeps a record
// of the triggers set and the states entered, for tests and the front end.
class Animator : public Behaviour {
public:
    // Name of the controller asset it runs.
    std::string controller;

    const std::string& currentState() const { return currentState_; }
    // Enters state at once (recorded in playedStates), then takes any trigger waiting for it.
    void Play(std::string state);

    // From any state: setting trigger enters toState.
    void AddTransition(std::string trigger, std::string toState);
    // Only from fromState; it wins over a transition from any state on the same trigger.
    void AddTransition(std::string fromState, std::string trigger, std::string toState);

    // Recorded in triggers(). A trigger that a transition from the current state takes is used up at
    // once; otherwise it waits, set, until a state that takes it is entered or ResetTrigger clears it.
    void SetTrigger(std::string trigger);
    void ResetTrigger(std::string trigger);
    bool IsTriggerSet(std::string_view trigger) const;

    // Parameters read as false or 0 until set.
    void SetBool(std::string name, bool value) { bools_[std::move(name)] = value; }
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string name, int value) { integers_[std::move(name)] = value; }
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string name, float value) { floats_[std::move(name)] = value; }
    float GetFloat(std::string_view name) const;

    // Every SetTrigger, in order.
    const std::vector<std::string>& triggers() const { return triggers_; }
    // Every state entered, by Play or by a transition, in order.
    const std::vector<std::string>& playedStates() const { return playedStates_; }

private:
    // The state the trigger leads to from the current state, or nullptr.
    const std::string* Target(const std::string& trigger) const;
    void Enter(std::string state);

    std::string currentState_;
    std::map<std::string, std::string, std::less<>> anyStateTransitions_; // trigger -> state
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> transitions_; // from
    std::set<std::string, std::less<>> pendingTriggers_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> integers_;
    std::map<std::string, float, std::less<>> floats_;
    std::vector<std::string> triggers_;
    std::vector<std::string> playedStates_;
};

} // namespace engine
