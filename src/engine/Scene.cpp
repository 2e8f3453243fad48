/*
 * Holds a scene's root objects in a list of owning pointers. Creating appends to that list, lookup
 * scans it from the front, and taking a root passes ownership to the caller.
 */
#include "engine/Scene.h"

#include "engine/Object.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, std::uint64_t id, bool persistent)
    : name_(std::move(name)), id_(id), persistent_(persistent) {}

Scene::~Scene() = default;

Object& Scene::CreateObject(std::string name) {
    std::unique_ptr<Object> object(new Object(std::move(name), *this, nullptr));
    // Moving the owning pointer into the list leaves the object in place, so this reference stays
    // valid.
    Object& created = *object;
    roots_.push_back(std::move(object));
    return created;
}

Object* Scene::FindRoot(std::string_view name) const {
    for (auto& root : roots_)
        if (root->name() == name)
            return root.get();
    return nullptr;
}

std::unique_ptr<Object> Scene::TakeRoot(Object& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& root) { return root.get() == &object; });
    if (it == roots_.end())
        return nullptr;
    // Ownership moves out before the erase, which would otherwise destroy the object.
    std::unique_ptr<Object> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

} // namespace engine
