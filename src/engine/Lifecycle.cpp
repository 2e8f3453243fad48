/*
 * Takes behaviours through Awake, OnEnable, Start, the update hooks, OnDisable and OnDestroy, and
 * frees objects and components. Attached lists a behaviour for updates and wakes it, or leaves
 * that to EndConstruction while a scope is open. Enable queues it for RunStarts, and the update
 * loops skip whatever has not started. Flags on the behaviour record which hooks have run, so the
 * paths that lead to the same hook do not repeat it. Destroy requests wait for ProcessDestroys,
 * where DestroyNow runs the closing hooks before it releases the memory.
 */
#include "engine/Lifecycle.h"

#include "engine/Behaviour.h"
#include "engine/Changes.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace engine {

// A hook that throws is logged and the caller carries on, so one failing behaviour does not stop
// the others in a loop. Callers set their flags before calling, so a hook that threw still counts
// as run.
void Lifecycle::Call(Behaviour& behaviour, void (Behaviour::*hook)(), const char* name) {
    try {
        (behaviour.*hook)();
    } catch (const std::exception& e) {
        Log::Exception("Exception in {} of a {} on '{}': {}", name, typeid(behaviour).name(),
                       behaviour.gameObject().name(), e.what());
    } catch (...) {
        Log::Exception("Unknown exception in {} of a {} on '{}'", name, typeid(behaviour).name(),
                       behaviour.gameObject().name());
    }
}

void Lifecycle::Wake(Behaviour& behaviour) {
    if (behaviour.awoken_)
        return;
    // Set before the hook: an Awake that activates or enables its own behaviour comes back here
    // and must not run twice.
    behaviour.awoken_ = true;
    Call(behaviour, &Behaviour::Awake, "Awake");
}

void Lifecycle::Enable(Behaviour& behaviour) {
    // An object on its way out (a second copy of a service that destroyed itself in Awake) is not
    // enabled, started or updated any more.
    if (behaviour.onEnableCalled_ || !behaviour.isActiveAndEnabled() || behaviour.IsDestroying())
        return;
    // Set before the hook, so an OnEnable that disables its own behaviour is still paired with an
    // OnDisable.
    behaviour.onEnableCalled_ = true;
    Call(behaviour, &Behaviour::OnEnable, "OnEnable");
    if (!behaviour.started_)
        pendingStart_.emplace_back(&behaviour);
}

void Lifecycle::Disable(Behaviour& behaviour) {
    // OnDisable answers an earlier OnEnable; a behaviour that was never enabled, or is already
    // disabled, gets none.
    if (!behaviour.onEnableCalled_)
        return;
    behaviour.onEnableCalled_ = false;
    Call(behaviour, &Behaviour::OnDisable, "OnDisable");
}

void Lifecycle::Attached(Behaviour& behaviour, bool updates, bool fixedUpdates) {
    if (updates) {
        // The slot is the index in the list, so Forget can clear the entry without a search: the
        // third behaviour added gets slot 2.
        behaviour.updateSlot_ = updateList_.size();
        updateList_.push_back(&behaviour);
        ++updateCount_;
    }
    if (fixedUpdates) {
        behaviour.fixedUpdateSlot_ = fixedUpdateList_.size();
        fixedUpdateList_.push_back(&behaviour);
    }
    // The behaviour is in the update lists already, but Updatable keeps it from running until its
    // Start.
    if (constructing()) {
        behaviour.deferred_ = true;
        deferred_.emplace_back(&behaviour);
        return;
    }
    if (!behaviour.gameObject().activeInHierarchy())
        return; // Awake waits for the object's first activation
    Wake(behaviour);
    Enable(behaviour);
}

void Lifecycle::EndConstruction() {
    // Inner scopes only count down: closing the second of two nested scopes takes the depth from 2
    // to 1 and wakes nothing. An end without a begin is ignored.
    if (constructionDepth_ == 0 || --constructionDepth_ > 0)
        return;
    // Taken out of the member first, because an Awake below may open a scope of its own and fill
    // deferred_ again.
    auto batch = std::move(deferred_);
    deferred_.clear();
    // Cleared for the whole batch before any hook runs, so an Awake that activates or disables a
    // later member takes effect at once. The flags set then keep the next loop from repeating the
    // hooks.
    for (auto& handle : batch)
        if (Behaviour* behaviour = handle.Get())
            behaviour->deferred_ = false;
    for (auto& handle : batch) {
        Behaviour* behaviour = handle.Get();
        if (!behaviour || !behaviour->gameObject().activeInHierarchy())
            continue;
        // Awake may destroy its own behaviour, so the handle is asked again before Enable touches
        // it.
        Wake(*behaviour);
        if (handle.Get())
            Enable(*behaviour);
    }
}

void Lifecycle::BecameActive(Behaviour& behaviour) {
    if (behaviour.deferred_ || !behaviour.gameObject().activeInHierarchy())
        return;
    Wake(behaviour);
    Enable(behaviour);
}

// Deactivating an object also stops the behaviour's routines, whereas switching off enabled in
// EnabledChanged leaves them running.
void Lifecycle::BecameInactive(Behaviour& behaviour) {
    if (behaviour.deferred_)
        return;
    Disable(behaviour);
    if (behaviour.hasRoutines_)
        routines_.StopAllOwnedBy(&behaviour);
}

void Lifecycle::EnabledChanged(Behaviour& behaviour) {
    if (behaviour.deferred_ || !behaviour.gameObject().activeInHierarchy())
        return;
    if (behaviour.enabled_) {
        Wake(behaviour);
        Enable(behaviour);
    } else {
        Disable(behaviour);
    }
}

// Entries are nulled rather than erased, so the slots of other behaviours and the position of a
// running update loop stay valid. Resetting the slot makes a second call harmless to the counts;
// holes_ tells ProcessDestroys when compacting pays.
void Lifecycle::Forget(Behaviour& behaviour) {
    if (behaviour.updateSlot_ != Behaviour::kNoSlot) {
        updateList_[behaviour.updateSlot_] = nullptr;
        behaviour.updateSlot_ = Behaviour::kNoSlot;
        --updateCount_;
        ++holes_;
    }
    if (behaviour.fixedUpdateSlot_ != Behaviour::kNoSlot) {
        fixedUpdateList_[behaviour.fixedUpdateSlot_] = nullptr;
        behaviour.fixedUpdateSlot_ = Behaviour::kNoSlot;
        ++holes_;
    }
    if (behaviour.hasRoutines_) {
        behaviour.hasRoutines_ = false;
        routines_.StopAllOwnedBy(&behaviour);
    }
}

void Lifecycle::RunStarts() {
    // A Start may enable more behaviours; they start in this same phase.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& handle : batch) {
            // A behaviour disabled before its Start is skipped here and queued again when it is
            // next enabled. One that was disabled and enabled again may be queued twice; started_
            // stops the second entry.
            Behaviour* behaviour = handle.Get();
            if (!behaviour || behaviour->started_ || !behaviour->onEnableCalled_ || behaviour->IsDestroying())
                continue;
            behaviour->started_ = true;
            Call(*behaviour, &Behaviour::Start, "Start");
        }
    }
}

namespace {
bool Updatable(const Behaviour* behaviour) {
    return behaviour && behaviour->started() && behaviour->isActiveAndEnabled() && !behaviour->IsDestroying();
}
} // namespace

void Lifecycle::RunFixedUpdates() {
    // While this is above zero ProcessDestroys does not compact, which would shift entries under
    // the loop's index.
    ++updating_;
    const std::size_t count = fixedUpdateList_.size();
    // By index up to the old size: a hook may add behaviours, and the growing list may move its
    // storage.
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* behaviour = fixedUpdateList_[i]; Updatable(behaviour))
            Call(*behaviour, &Behaviour::FixedUpdate, "FixedUpdate");
    --updating_;
}

void Lifecycle::RunUpdates() {
    ++updating_;
    // Behaviours added during the loop are past count: their first Update is next frame, after Start.
    const std::size_t count = updateList_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Behaviour* behaviour = updateList_[i]; Updatable(behaviour))
            Call(*behaviour, &Behaviour::Update, "Update");
    --updating_;
}

// Marks the whole subtree at once, so a later request to destroy one of its children returns
// early.
void Lifecycle::MarkDestroying(Object& object) {
    NoteChange();
    object.destroying_ = true;
    for (auto& child : object.children_)
        MarkDestroying(*child);
}

void Lifecycle::RequestDestroy(Object& object, double delay, double gameTime) {
    if (object.destroying_)
        return;
    if (delay <= 0) {
        MarkDestroying(object);
        destroys_.push_back({Handle<Object>(&object), {}, 0, true});
    } else {
        // A delayed object is not marked and keeps running: a delay of 2 at time 10 falls due at
        // 12. A second request may overtake it, and this one then finds its handle empty.
        destroys_.push_back({Handle<Object>(&object), {}, gameTime + delay, false});
    }
}

void Lifecycle::RequestDestroy(Component& component, double delay, double gameTime) {
    if (component.destroying_)
        return;
    if (delay <= 0) {
        NoteChange();
        component.destroying_ = true;
    }
    destroys_.push_back({{}, Handle<Component>(&component), gameTime + delay, delay <= 0});
}

void Lifecycle::ProcessDestroys(double gameTime) {
    // OnDestroy may destroy more; those go in the same frame. The bound only stops a runaway chain.
    for (int round = 0; round < 64 && !destroys_.empty(); ++round) {
        std::vector<DestroyRequest> due;
        std::vector<DestroyRequest> later;
        for (auto& request : destroys_)
            (request.immediate || gameTime + kTimeEpsilon >= request.due ? due : later).push_back(request);
        // Put back before any hook runs, so requests made by OnDestroy join this list and are seen
        // in the next round.
        destroys_ = std::move(later);
        if (due.empty())
            break;
        for (auto& request : due) {
            // An earlier request in the batch may have freed the target, for example with its
            // parent; both handles are then empty and nothing happens.
            if (Component* component = request.component.Get())
                DestroyNow(*component);
            else if (Object* object = request.object.Get())
                DestroyNow(*object);
        }
    }
    // Compacts once more than 64 holes make up over half of both lists together: 65 holes among
    // 129 entries do, 65 among 130 do not.
    if (updating_ == 0 && holes_ > 64 && holes_ * 2 > updateList_.size() + fixedUpdateList_.size())
        CompactLists();
}

void Lifecycle::DisableSubtree(Object& object) {
    // Indexed, with the size read again on each pass, because OnDisable may add components or
    // children.
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        if (Behaviour* behaviour = object.components_[i]->behaviour_) {
            Disable(*behaviour);
            if (behaviour->hasRoutines_)
                routines_.StopAllOwnedBy(behaviour);
        }
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        DisableSubtree(*object.children_[i]);
}

void Lifecycle::DestroySubtree(Object& object) {
    // A behaviour whose object was never active had no Awake, and so gets no OnDestroy.
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        if (Behaviour* behaviour = object.components_[i]->behaviour_; behaviour && behaviour->awoken_)
            Call(*behaviour, &Behaviour::OnDestroy, "OnDestroy");
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        DestroySubtree(*object.children_[i]);
}

// The update lists hold raw pointers, so they must be cleared of the subtree before its memory
// goes.
void Lifecycle::ForgetSubtree(Object& object) {
    for (auto& component : object.components_)
        if (Behaviour* behaviour = component->behaviour_)
            Forget(*behaviour);
    for (auto& child : object.children_)
        ForgetSubtree(*child);
}

void Lifecycle::DestroyNow(Object& object) {
    // Hooks may destroy this same object. The inner call then finishes the job, and the handle
    // tells this one to stop.
    Handle<Object> alive(&object);
    MarkDestroying(object);
    DisableSubtree(object);
    if (!alive)
        return;
    DestroySubtree(object);
    if (!alive)
        return;
    ForgetSubtree(object);
    // Ownership is moved out and the entry erased before the object is freed, so its destructor
    // runs when the parent or scene no longer lists it.
    std::unique_ptr<Object> owned;
    if (Object* parent = object.parent_) {
        auto it = std::find_if(parent->children_.begin(), parent->children_.end(),
                               [&](auto& child) { return child.get() == &object; });
        if (it != parent->children_.end()) {
            owned = std::move(*it);
            parent->children_.erase(it);
        }
    } else {
        owned = object.scene_->TakeRoot(object);
    }
    owned.reset();
}

void Lifecycle::DestroyNow(Component& component) {
    Handle<Component> alive(&component);
    // A component that is not a behaviour has no hooks and goes straight to removal.
    if (Behaviour* behaviour = component.behaviour_) {
        Disable(*behaviour);
        if (behaviour->hasRoutines_)
            routines_.StopAllOwnedBy(behaviour);
        if (alive && behaviour->awoken_)
            Call(*behaviour, &Behaviour::OnDestroy, "OnDestroy");
        if (!alive)
            return;
        Forget(*behaviour);
    }
    Object& object = component.gameObject();
    auto it = std::find_if(object.components_.begin(), object.components_.end(),
                           [&](auto& owned) { return owned.get() == &component; });
    if (it == object.components_.end())
        return;
    std::unique_ptr<Component> owned = std::move(*it);
    object.components_.erase(it);
    owned.reset();
}

void Lifecycle::CompactLists() {
    auto compact = [](std::vector<Behaviour*>& list, std::size_t Behaviour::*slot) {
        std::erase(list, nullptr);
        // Erasing shifts the entries, so each slot is written anew: in [A, null, B], B moves from
        // slot 2 to 1. A stale slot would make Forget clear another behaviour's entry.
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i]->*slot = i;
    };
    compact(updateList_, &Behaviour::updateSlot_);
    compact(fixedUpdateList_, &Behaviour::fixedUpdateSlot_);
    holes_ = 0;
}

} // namespace engine
