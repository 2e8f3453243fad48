/*
 * Switches toggles on and off while a group keeps at most one of them on. Each toggle holds its
 * own state and a handle to its group, and the group holds handles back to its members, so joining
 * and leaving have to change both sides. A tap or SetIsOn ends in Set, which checks the group's
 * switch-off rule and then has the group turn the others off.
 */
#include "engine/Toggle.h"

#include "engine/Changes.h"

#include <algorithm>

namespace engine {

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on)
        return;
    ToggleGroup* owner = group_.Get();
    // With A on and B off, switching A off finds no other member on and returns, so A stays on and
    // no event is raised.
    if (!on && owner && !owner->allowSwitchOff) {
        const auto members = owner->toggles();
        const bool anotherOn =
            std::any_of(members.begin(), members.end(), [this](Toggle* t) { return t != this && t->isOn_; });
        if (!anotherOn)
            return;
    }
    isOn_ = on;
    NoteChange();
    // The others go off first, so a listener of this change sees the group as it now is.
    if (on && owner)
        owner->TurnOthersOff(*this, notify);
    if (notify)
        onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    ToggleGroup* old = group_.Get();
    // Also keeps a toggle from being listed twice, since Register does not look for duplicates.
    if (old == group)
        return;
    if (old)
        old->Unregister(*this);
    group_ = group;
    if (!group)
        return;
    group->Register(*this);
    if (isOn_)
        group->TurnOthersOff(*this, true);
}

bool Toggle::Click() {
    if (!IsInteractable())
        return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnDestroy() {
    if (ToggleGroup* owner = group_.Get())
        owner->Unregister(*this);
    group_.Reset();
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& handle : toggles_)
        if (Toggle* toggle = handle.Get(); toggle && toggle->isOn_)
            return toggle;
    return nullptr;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> live;
    for (const auto& handle : toggles_)
        if (Toggle* toggle = handle.Get())
            live.push_back(toggle);
    return live;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* toggle : toggles()) {
        if (!toggle->isOn_)
            continue;
        // Written directly, past the rule in Set that would keep the last toggle on.
        toggle->isOn_ = false;
        if (notify)
            toggle->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::Register(Toggle& toggle) {
    // Dead handles go at each join, so the list does not grow with destroyed members.
    std::erase_if(toggles_, [](const Handle<Toggle>& handle) { return !handle; });
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(const Toggle& toggle) {
    std::erase_if(toggles_,
                  [&toggle](const Handle<Toggle>& handle) { return !handle || handle.Get() == &toggle; });
}

void ToggleGroup::TurnOthersOff(const Toggle& on, bool notify) {
    // A listener may change the group while it runs: work on a snapshot of live members.
    for (Toggle* toggle : toggles()) {
        if (toggle == &on || !toggle->isOn_)
            continue;
        toggle->isOn_ = false;
        if (notify)
            toggle->onValueChanged.Invoke(false);
    }
}

} // namespace engine
