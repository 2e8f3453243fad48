#pragma once

#include "engine/Handle.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class Component;
class Object;
class Scene;
class RoutineScheduler;

// The engine's bookkeeping of objects and behaviours: which hooks are due, the per-frame update lists,
// deferred destruction and construction scopes. Game code reaches it only through Object, Behaviour
// and Destroy.
class Lifecycle {
public:
    explicit Lifecycle(RoutineScheduler& routines) : routines_(routines) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // While a construction scope is open (a scene builder, a template), new behaviours get Awake and
    // OnEnable only when the outermost scope closes, in the order they were added.
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // Frame phases.
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void ProcessDestroys(double gameTime);

    void RequestDestroy(Object& object, double delay, double gameTime);
    void RequestDestroy(Component& component, double delay, double gameTime);
    // Destroys at once: OnDisable and OnDestroy over the whole subtree, then frees it. Only for the
    // engine's safe points (scene changes, shutdown, the end of a frame).
    void DestroyNow(Object& object);
    void DestroyNow(Component& component);

    // Called by Object and Behaviour.
    void Attached(Behaviour& behaviour, bool updates, bool fixedUpdates);
    void BecameActive(Behaviour& behaviour);
    void BecameInactive(Behaviour& behaviour);
    void EnabledChanged(Behaviour& behaviour);
    void Forget(Behaviour& behaviour);

    std::size_t updateCount() const { return updateCount_; }

private:
    struct DestroyRequest {
        Handle<Object> object;
        Handle<Component> component;
        double due = 0;
        bool immediate = true; // due at the end of the frame it was asked in
    };

    void Call(Behaviour& behaviour, void (Behaviour::*hook)(), const char* name);
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);
    void Wake(Behaviour& behaviour);
    void MarkDestroying(Object& object);
    void DisableSubtree(Object& object);
    void DestroySubtree(Object& object);
    void ForgetSubtree(Object& object);
    void CompactLists();

    RoutineScheduler& routines_;
    std::vector<Behaviour*> updateList_;
    std::vector<Behaviour*> fixedUpdateList_;
    std::size_t updateCount_ = 0;
    std::size_t holes_ = 0;
    int updating_ = 0;
    std::vector<Handle<Behaviour>> pendingStart_;
    std::vector<Handle<Behaviour>> deferred_;
    int constructionDepth_ = 0;
    std::vector<DestroyRequest> destroys_;
};

// Opens a construction scope for its lifetime.
class ConstructionScope {
public:
    explicit ConstructionScope(Lifecycle& lifecycle) : lifecycle_(lifecycle) {
        lifecycle_.BeginConstruction();
    }
    ~ConstructionScope() { lifecycle_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    Lifecycle& lifecycle_;
};

} // namespace engine
