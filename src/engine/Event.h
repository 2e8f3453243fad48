#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
inline std::uint64_t NextEventTokenId() {
    static std::uint64_t next = 0;
    return ++next;
}
} // namespace detail

// Identifies one listener of one Event; 0 is no listener.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

// A callback list with paired add and remove, the game's way of telling others that something changed.
//
// - Listeners run in the order they were added; one added twice is called twice.
// - A listener removed while the event is being raised is not called for the rest of that raise
//   (a screen that unsubscribes as it closes is never called afterwards); one added during a raise is
//   first called by the next raise.
// - A member function added with its owner can be removed by the same owner and method, as screens do.
//   When the owner is an engine component, a listener whose owner was destroyed is skipped and dropped,
//   so a forgotten removal never calls freed memory.
// - Exceptions from a listener reach the caller of Raise.
template <class... Args> class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(std::function<void(Args...)> listener) {
        if (!listener)
            return {};
        auto entry = std::make_unique<Entry>();
        entry->id = NextId();
        entry->call = std::move(listener);
        return Push(std::move(entry));
    }

    template <class Owner, class Method> EventToken Add(Owner* owner, Method method) {
        static_assert(std::is_member_function_pointer_v<Method>);
        if (!owner)
            return {};
        auto entry = std::make_unique<Entry>();
        entry->id = NextId();
        entry->key = MethodKey::Of(owner, method);
        if constexpr (requires { owner->Watch(); }) {
            entry->ownerLife = owner->Watch();
            entry->watchesOwner = true;
        }
        entry->call = [owner, method](Args... args) {
            std::invoke(method, owner, std::forward<Args>(args)...);
        };
        return Push(std::move(entry));
    }

    // Removes the listener added with this token; false when it is not (or no longer) there.
    bool Remove(EventToken token) {
        if (!token)
            return false;
        for (auto& entry : entries_)
            if (!entry->removed && entry->id == token.id)
                return MarkRemoved(*entry);
        return false;
    }

    // Removes the most recently added listener for this owner and method.
    template <class Owner, class Method> bool Remove(Owner* owner, Method method) {
        const MethodKey key = MethodKey::Of(owner, method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (!(*it)->removed && (*it)->key == key)
                return MarkRemoved(**it);
        return false;
    }

    void RemoveAll() {
        for (auto& entry : entries_)
            entry->removed = true;
        hasRemoved_ = !entries_.empty();
        if (raising_ == 0)
            Compact();
    }

    std::size_t Count() const {
        std::size_t count = 0;
        for (auto& entry : entries_)
            count += entry->removed ? 0 : 1;
        return count;
    }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        ++raising_;
        struct Guard {
            Event* event;
            ~Guard() {
                if (--event->raising_ == 0 && event->hasRemoved_)
                    event->Compact();
            }
        } guard{this};
        // Entries are heap-allocated, so a listener may add or remove listeners while it runs.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = entries_[i].get();
            if (entry->removed)
                continue;
            if (entry->watchesOwner && entry->ownerLife.expired()) {
                MarkRemoved(*entry);
                continue;
            }
            entry->call(args...);
        }
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

private:
    struct MethodKey {
        const void* owner = nullptr;
        const std::type_info* type = nullptr;
        std::array<unsigned char, 32> bytes{};

        template <class Owner, class Method> static MethodKey Of(Owner* owner, Method method) {
            static_assert(sizeof(Method) <= sizeof(bytes));
            MethodKey key;
            key.owner = owner;
            key.type = &typeid(Method);
            std::memcpy(key.bytes.data(), &method, sizeof(Method));
            return key;
        }
        friend bool operator==(const MethodKey& a, const MethodKey& b) {
            return a.owner == b.owner && a.type && b.type && *a.type == *b.type && a.bytes == b.bytes;
        }
    };

    struct Entry {
        std::uint64_t id = 0;
        std::function<void(Args...)> call;
        MethodKey key;
        std::weak_ptr<const void> ownerLife;
        bool watchesOwner = false;
        bool removed = false;
    };

    EventToken Push(std::unique_ptr<Entry> entry) {
        EventToken token{entry->id};
        entries_.push_back(std::move(entry));
        return token;
    }
    bool MarkRemoved(Entry& entry) {
        entry.removed = true;
        hasRemoved_ = true;
        if (raising_ == 0)
            Compact();
        return true;
    }
    void Compact() {
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& entry) { return entry->removed; });
        hasRemoved_ = false;
    }
    static std::uint64_t NextId() { return detail::NextEventTokenId(); }

    std::vector<std::unique_ptr<Entry>> entries_;
    int raising_ = 0;
    bool hasRemoved_ = false;
};

} // namespace engine
