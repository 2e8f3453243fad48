#pragma once

#include "engine/ComponentType.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <cstddef>
#include <memory>

namespace engine {

class Object;
class Lifecycle;

// Something attached to a scene object. The object owns its components.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Object& gameObject() const { return *object_; }
    class Transform& transform() const;
    // Weak reference that expires when this component is destroyed (see Handle).
    std::weak_ptr<const void> Watch() const { return life_.Watch(); }
    bool IsDestroyed() const { return !life_.alive(); }
    // Destroy was called on it or on its object; it goes at the end of the frame.
    bool IsDestroying() const;
    // The class it was added as.
    const ComponentType& type() const { return *type_; }

private:
    friend class Object;
    friend class Lifecycle;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    class Behaviour* behaviour_ = nullptr; // this, when it is a Behaviour
    bool destroying_ = false;
    LifeToken life_;
};

// A component with the engine's hooks, called in this order:
//   Awake      once, when the component exists on an active object (for objects built by a scene or
//              a template: after the whole build, so it sees the values the builder set)
//   OnEnable   each time it becomes enabled on an active object
//   Start      once, before its first Update, at the start of the frame after it was enabled
//   FixedUpdate, Update   every frame while enabled and active (FixedUpdate per fixed step)
//   OnDisable  each time it stops being enabled and active, and before it is destroyed
//   OnDestroy  once, when it is destroyed, if Awake ran
// Hooks are public so the engine can see which ones a behaviour overrides: only those that override
// Update or FixedUpdate are visited each frame. An exception from a hook is logged and the frame goes on.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this behaviour; it runs at once up to its first wait. It ends when this
    // behaviour is destroyed or its object deactivated (disabling the behaviour alone does not stop it).
    // On an inactive object nothing starts: an error is logged and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Whether the engine has called Awake / Start.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Lifecycle;
    friend class Object;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false; // OnEnable ran and OnDisable has not since
    bool deferred_ = false;       // built inside a construction scope: hooks wait for its end
    bool hasRoutines_ = false;
    bool updates_ = false;
    bool fixedUpdates_ = false;
    std::size_t updateSlot_ = kNoSlot;
    std::size_t fixedUpdateSlot_ = kNoSlot;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
};

namespace detail {
template <class T>
constexpr bool kOverridesUpdate = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
template <class T>
constexpr bool kOverridesFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>;
} // namespace detail

} // namespace engine
