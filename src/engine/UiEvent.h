#pragma once

#include "engine/Event.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace engine {

// The event of a widget. It keeps two lists, because screens treat them differently:
// - persistent listeners, wired by the scene builder as an editor would, which RemoveAllListeners keeps;
// - listeners added by code, which RemoveListener and RemoveAllListeners take away.
// Invoke calls the persistent ones first, then the code ones, each in the order added, with the rules of
// engine::Event for listeners added or removed during a call.
template <class... Args> class UiEvent {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    EventToken AddPersistentListener(std::function<void(Args...)> listener) {
        return persistent_.Add(std::move(listener));
    }

    EventToken AddListener(std::function<void(Args...)> listener) {
        return listeners_.Add(std::move(listener));
    }
    // A member function of owner; a listener whose owner component was destroyed is skipped.
    template <class O, class M> EventToken AddListener(O* owner, M method) {
        return listeners_.Add(owner, method);
    }

    // Code listeners only: what the scene wired stays.
    bool RemoveListener(EventToken token) { return listeners_.Remove(token); }
    // The most recently added listener for this owner and method.
    template <class O, class M> bool RemoveListener(O* owner, M method) {
        return listeners_.Remove(owner, method);
    }
    void RemoveAllListeners() { listeners_.RemoveAll(); }

    void Invoke(Args... args) {
        persistent_.Raise(args...);
        listeners_.Raise(args...);
    }

    std::size_t persistentCount() const { return persistent_.Count(); }
    std::size_t listenerCount() const { return listeners_.Count(); }

private:
    Event<Args...> persistent_;
    Event<Args...> listeners_;
};

} // namespace engine
