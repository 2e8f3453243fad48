#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Component;

// The exact class of a component, recorded when it is added (Object::AddComponent<T>), so that a
// look-up by class compares these instead of casting every component it passes: the class itself is
// one comparison, and whether one class derives from another is found once per pair, with a
// dynamic_cast of the first component met, and kept. One per class for the whole program; main thread
// only, like the objects.
class ComponentType {
public:
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    template <class T> static const ComponentType& Of() {
        static const ComponentType type;
        return type;
    }

    // A small number of its own, counted from 0 in the order the classes are first seen: a key for
    // tables kept by class.
    std::uint32_t id() const { return id_; }

    // Whether component, whose exact class this is, is a T (T itself or a class derived from it).
    template <class T> bool Is(const Component& component) const {
        const ComponentType& wanted = Of<T>();
        if (&wanted == this)
            return true;
        if (wanted.id_ < derives_.size() && derives_[wanted.id_] != kUnknown)
            return derives_[wanted.id_] == kYes;
        return Learn(wanted, dynamic_cast<const T*>(&component) != nullptr);
    }

private:
    static constexpr std::int8_t kUnknown = -1;
    static constexpr std::int8_t kNo = 0;
    static constexpr std::int8_t kYes = 1;

    ComponentType();
    bool Learn(const ComponentType& wanted, bool derives) const;

    std::uint32_t id_;
    mutable std::vector<std::int8_t> derives_; // by the id of the class asked for
};

} // namespace engine
