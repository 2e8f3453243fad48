#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class Lifecycle;

// A scene object: a name, an active flag, a parent, children and components. A scene owns its root
// objects, an object owns its children and its components; others refer to them through Handle.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    // Creates an object under parent, or at the root of the scene being built (inside a scene builder
    // or template) and otherwise of the active scene.
    static Object& Create(std::string name, Object* parent = nullptr);
    // A child of this object.
    Object& AddChild(std::string name) { return Create(std::move(name), this); }

    const std::string& name() const { return name_; }
    void SetName(std::string name);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    // Moves this object under parent (or to the root of its scene for nullptr), keeping it alive.
    // Refused (logged) when parent is this object or one of its descendants.
    bool SetParent(Object* parent);
    Object& root();
    Scene& scene() const { return *scene_; }

    std::size_t childCount() const { return children_.size(); }
    Object& child(std::size_t index) const { return *children_.at(index); }
    // A descendant by a path of names separated by '/', e.g. "Panel/OkButton"; the first match wins.
    Object* Find(std::string_view path) const;

    template <class T, class... A> T& AddComponent(A&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // The same into found (emptied first), which keeps its storage from one call to the next.
    template <class T> void GetComponents(std::vector<T*>& found) const;
    // This object first, then its descendants depth-first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    std::size_t componentCount() const { return components_.size(); }
    Component& component(std::size_t index) const { return *components_.at(index); }

    // Destroy was called on it (or on an ancestor) and it goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }
    std::weak_ptr<const void> Watch() const { return life_.Watch(); }

private:
    friend class Lifecycle;
    friend class Scene;
    friend class SceneManager;
    friend class Behaviour;
    friend void DontDestroyOnLoad(Object& object);

    Object(std::string name, Scene& scene, Object* parent);
    static Lifecycle& lifecycle();

    struct BehaviourTraits {
        bool updates = false;
        bool fixedUpdates = false;
    };
    void Attach(std::unique_ptr<Component> component, const ComponentType& type, Behaviour* behaviour,
                BehaviourTraits traits);
    // Whether component is a T, by the class it was added as.
    template <class T> static bool Is(const Component& component) {
        return component.type_->Is<T>(component);
    }
    template <class T> static T* As(Component& component);
    void RefreshActive(bool parentActive);
    void MoveToScene(Scene& scene);
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const;

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    LifeToken life_;
};

// Destroys object (with its children and components) at the end of the frame, or after delaySeconds of
// game time. Until then it is still there and IsDestroying() says so; afterwards every Handle to it
// is empty.
void Destroy(Object& object, double delaySeconds = 0);
void Destroy(Component& component, double delaySeconds = 0);
// Keeps a root object (and its children) across whole-scene loads.
void DontDestroyOnLoad(Object& object);

template <class T, class... A> T& Object::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *component;
    Behaviour* behaviour = nullptr;
    BehaviourTraits traits;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        behaviour = &added;
        traits.updates = detail::kOverridesUpdate<T>;
        traits.fixedUpdates = detail::kOverridesFixedUpdate<T>;
    }
    Attach(std::move(component), ComponentType::Of<T>(), behaviour, traits);
    return added;
}

template <class T> T* Object::As(Component& component) {
    // A class outside the component tree (an interface some components implement) takes a cross cast.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(&component);
    else
        return dynamic_cast<T*>(&component);
}

template <class T> T* Object::GetComponent() const {
    for (auto& component : components_)
        if (Is<T>(*component) && !component->IsDestroyed())
            return As<T>(*component);
    return nullptr;
}

template <class T> std::vector<T*> Object::GetComponents() const {
    std::vector<T*> found;
    GetComponents(found);
    return found;
}

template <class T> void Object::GetComponents(std::vector<T*>& found) const {
    found.clear();
    for (auto& component : components_)
        if (Is<T>(*component))
            found.push_back(As<T>(*component));
}

template <class T>
void Object::CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (auto& component : components_) {
        if (Is<T>(*component)) {
            found.push_back(As<T>(*component));
            if (firstOnly)
                return;
        }
    }
    for (auto& child : children_) {
        child->CollectInChildren(found, includeInactive, firstOnly);
        if (firstOnly && !found.empty())
            return;
    }
}

template <class T> T* Object::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, true);
    return found.empty() ? nullptr : found.front();
}

template <class T> std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive, false);
    return found;
}

} // namespace engine
