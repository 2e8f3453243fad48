#pragma once

#include "engine/Handle.h"
#include "engine/Selectable.h"
#include "engine/UiEvent.h"

#include <vector>

namespace engine {

class ToggleGroup;

// An on/off switch, alone or one of a group where at most one is on.
class Toggle : public Selectable {
public:
    // Raised once per actual change, with the new state.
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Turning it on turns the other toggles of its group off (each raising its own change first). In a
    // group that allows no switch-off, the only toggle on stays on.
    void SetIsOn(bool on) { Set(on, true); }
    // The same rules, without raising any change (here or in the group).
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    // Joins group (nullptr: none). Joining while on turns the group's other toggles off.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return group_.Get(); }

    // What a tap does: flips it, under the rules of SetIsOn. Returns false, doing nothing, when the
    // toggle is not interactable.
    bool Click();

    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);

    bool isOn_ = false;
    Handle<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour {
public:
    // Whether the toggle that is on may be turned off, leaving none on.
    bool allowSwitchOff = false;

    // The first toggle of the group that is on, or nullptr.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    // The live members, in the order they joined.
    std::vector<Toggle*> toggles() const;
    // Turns every member off, whatever allowSwitchOff says.
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(const Toggle& toggle);
    void TurnOthersOff(const Toggle& on, bool notify);

    std::vector<Handle<Toggle>> toggles_;
};

} // namespace engine
