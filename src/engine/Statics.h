#pragma once

#include <cstdint>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

// The game keeps services and stores in static state. Each such static registers its reset here, and
// the engine runs the resets when it is destroyed, so a second engine in the same process (the next
// test) starts from a clean world.
class Statics {
public:
    Statics() = default;
    Statics(const Statics&) = delete;
    Statics& operator=(const Statics&) = delete;

    // Registers reset under key with the current engine; a key registered already is left as it is.
    // Without an engine nothing is registered.
    static void Register(const void* key, std::function<void()> reset);

    void Add(const void* key, std::function<void()> reset);
    // Runs every reset, the latest registered first, and forgets them. Registrations made by a reset
    // itself are ignored, so a reset that touches a static cannot keep the loop going.
    void ResetAll();
    std::size_t Count() const { return resets_.size(); }

private:
    std::vector<std::pair<const void*, std::function<void()>>> resets_;
    bool resetting_ = false;
};

// A static value that returns to its initial value when the engine that saw it is destroyed:
//     static engine::Static<bool> gameEnded{true};
//     *gameEnded = false;
// Without an initial value it is rebuilt by its default constructor, so any default-constructible
// type works, an Event included.
template <class T> class Static {
public:
    Static() = default;
    explicit Static(T initial)
        requires std::copy_constructible<T>
        : value_(initial), initial_(std::move(initial)) {}
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;

    T& Get() {
        Touch();
        return value_;
    }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }
    Static& operator=(T value) {
        Get() = std::move(value);
        return *this;
    }

private:
    void Touch();
    void Reset() {
        std::destroy_at(&value_);
        // Compile-time branch: a type that cannot be copied (an Event) never has an initial value.
        if constexpr (std::copy_constructible<T>) {
            if (initial_)
                std::construct_at(&value_, *initial_);
            else
                std::construct_at(&value_);
        } else {
            std::construct_at(&value_);
        }
        generation_ = 0;
    }

    T value_{};
    std::optional<T> initial_;
    std::uint64_t generation_ = 0;
};

namespace detail {
std::uint64_t CurrentEngineGeneration();
}

template <class T> void Static<T>::Touch() {
    const std::uint64_t generation = detail::CurrentEngineGeneration();
    if (generation == generation_ || generation == 0)
        return;
    if (generation_ != 0)
        Reset(); // still holds what an earlier engine left, which never got to reset it
    generation_ = generation;
    Statics::Register(this, [this] { Reset(); });
}

} // namespace engine
