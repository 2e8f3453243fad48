#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine {

// Marks an engine object (a scene object or a component) as alive. The object holds the only strong
// reference and drops it when it is destroyed, so every weak reference taken from it expires at once.
class LifeToken {
public:
    LifeToken() : alive_(std::make_shared<char>(0)) {}
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }
    ~LifeToken() = default;

    std::weak_ptr<const void> Watch() const { return alive_; }
    void Expire() { alive_.reset(); }
    bool alive() const { return alive_ != nullptr; }

private:
    std::shared_ptr<char> alive_;
};

// A non-owning reference to an engine object that knows when the object is gone. The parent owns its
// children and an object owns its components; everyone else holds a Handle and checks it, in particular
// a routine that resumes after a wait.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target)
            life_ = target->Watch();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.Get())) {}

    // The object, or nullptr once it has been destroyed.
    T* Get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        target_ = nullptr;
        life_.reset();
    }

    // Same target, whether or not it is still alive.
    friend bool operator==(const Handle& a, const Handle& b) { return a.target_ == b.target_; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

// A callable that runs target's method while target lives, and does nothing once it is gone: the way
// scene wiring and timers refer to a behaviour.
template <class T, class Method> auto Wire(T* target, Method method) {
    return [handle = Handle<T>(target), method](auto&&... args) {
        if (T* alive = handle.Get())
            std::invoke(method, alive, std::forward<decltype(args)>(args)...);
    };
}

} // namespace engine
