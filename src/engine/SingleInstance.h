#pragma once

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Statics.h"

namespace engine {

// The three ways a service keeps its one instance.
enum class InstancePolicy {
    KeepFirst,             // a later copy destroys its own scene object (most services)
    KeepFirstIgnoreOthers, // a later copy is not registered but stays alive
    KeepLast,              // the copy created last is the instance
};

// Base of a service reached through a static instance. Call ClaimInstance from Awake; the instance
// reads as null once its object is destroyed, and every engine starts without one.
//
//     class LoadingManager : public engine::Behaviour, public engine::SingleInstance<LoadingManager> {
//         void Awake() override { if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true)) return; ... }
//     };
template <class T> class SingleInstance {
public:
    static T* Instance() { return Slot()->Get(); }

protected:
    // Returns whether this copy is now the instance. With survivesSceneLoads, a kept instance's object
    // is kept across whole-scene loads.
    bool ClaimInstance(InstancePolicy policy, bool survivesSceneLoads) {
        T* self = static_cast<T*>(this);
        T* current = Instance();
        if (current && current != self && policy != InstancePolicy::KeepLast) {
            if (policy == InstancePolicy::KeepFirst)
                Destroy(self->gameObject());
            return false;
        }
        *Slot() = Handle<T>(self);
        if (survivesSceneLoads)
            DontDestroyOnLoad(self->gameObject().root());
        return true;
    }

    // For OnDestroy, where a service must forget itself before its object is gone.
    void ReleaseInstance() {
        if (Instance() == static_cast<T*>(this))
            Slot()->Reset();
    }

private:
    static Static<Handle<T>>& Slot() {
        static Static<Handle<T>> slot;
        return slot;
    }
};

} // namespace engine
