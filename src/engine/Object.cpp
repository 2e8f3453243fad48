/*
 * Keeps the tree of scene objects. Ownership moves as a unique_ptr between a parent's child list
 * and a scene's root list, while parent_ and scene_ are plain back pointers that must change along
 * with it. The effective active state is cached per object and pushed down the tree by
 * RefreshActive, which tells the Lifecycle about the behaviours it affects. The Destroy functions
 * only pass a request to the Lifecycle.
 */
#include "engine/Object.h"

#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <algorithm>

namespace engine {

// A child created under an inactive or dying parent starts out inactive or dying too, with no hook
// called for it.
Object::Object(std::string name, Scene& scene, Object* parent)
    : name_(std::move(name)), activeInHierarchy_(parent ? parent->activeInHierarchy_ : true),
      destroying_(parent && parent->destroying_), parent_(parent), scene_(&scene) {
    NoteChange();
}

Object::~Object() {
    NoteChange();
    // Watchers expire first, so destructors run by the next two lines already see this object as
    // gone. Children go before this object's own components.
    life_.Expire();
    children_.clear();
    components_.clear();
}

Lifecycle& Object::lifecycle() {
    return Engine::Current().lifecycle();
}

Object& Object::Create(std::string name, Object* parent) {
    if (!parent)
        return Engine::Current().scenes().sceneForNewObjects().CreateObject(std::move(name));
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Object> object(new Object(std::move(name), *parent->scene_, parent));
    Object& created = *object;
    parent->children_.push_back(std::move(object));
    return created;
}

void Object::SetName(std::string name) {
    name_ = std::move(name);
    NoteChange();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    NoteChange();
    activeSelf_ = active;
    // Under an inactive parent the effective state stays false whatever activeSelf_ says, so the
    // call then returns without running a hook.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged state ends the walk here, because the descendants were computed from the same
    // value.
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    Lifecycle& hooks = lifecycle();
    // A hook may switch this object again; the nested call has then done the rest.
    for (std::size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i) {
        if (Behaviour* behaviour = components_[i]->behaviour_) {
            if (now)
                hooks.BecameActive(*behaviour);
            else
                hooks.BecameInactive(*behaviour);
        }
    }
    // Indexing against the current size, here and above, stays valid when a hook appends a
    // component or child and the vector reallocates.
    for (std::size_t i = 0; i < children_.size() && activeInHierarchy_ == now; ++i)
        children_[i]->RefreshActive(activeInHierarchy_);
}

bool Object::SetParent(Object* parent) {
    if (parent == parent_)
        return true;
    // Walks up from the new parent; meeting this object there would close a cycle that no scene
    // owns. For a null parent the loop does not run.
    for (Object* ancestor = parent; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == this) {
            Log::Error("Cannot move '{}' under its own descendant '{}'", name_, parent->name_);
            return false;
        }
    }
    NoteChange();
    std::unique_ptr<Object> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](auto& child) { return child.get() == this; });
        // self owns the object while it is in neither list; erasing the entry without this move
        // would delete the object.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = scene_->TakeRoot(*this);
    }
    parent_ = parent;
    if (parent) {
        if (parent->scene_ != scene_)
            MoveToScene(*parent->scene_);
        // The parent's destruction takes its children with it, so an object moved under a dying
        // parent is requested for destruction too, without delay.
        if (parent->destroying_)
            Engine::Current().lifecycle().RequestDestroy(*this, 0, 0);
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    // Runs last, once the object is linked in its new place, because the hooks may look at the
    // tree or change it.
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    return true;
}

// Updates the scene pointer throughout the subtree; moving the owning pointer between lists is
// left to the caller.
void Object::MoveToScene(Scene& scene) {
    scene_ = &scene;
    for (auto& child : children_)
        child->MoveToScene(scene);
}

Object& Object::root() {
    Object* top = this;
    while (top->parent_)
        top = top->parent_;
    return *top;
}

Object* Object::Find(std::string_view path) const {
    const Object* current = this;
    while (current && !path.empty()) {
        // For "A/B" the first round takes "A" and leaves "B"; the second finds no slash, takes "B"
        // and leaves an empty path, which ends the loop.
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Object* next = nullptr;
        // Only the first child with a matching name is entered; if the rest of the path fails
        // below it, a later sibling of the same name is not tried.
        for (auto& child : current->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this object, and that counts as not found.
    return current == this ? nullptr : const_cast<Object*>(current);
}

void Object::Attach(std::unique_ptr<Component> component, const ComponentType& type, Behaviour* behaviour,
                    BehaviourTraits traits) {
    NoteChange();
    component->object_ = this;
    component->type_ = &type;
    component->behaviour_ = behaviour;
    components_.push_back(std::move(component));
    // Comes last, so the Lifecycle receives a behaviour that is already owned and knows its
    // object.
    if (behaviour)
        lifecycle().Attached(*behaviour, traits.updates, traits.fixedUpdates);
}

void Destroy(Object& object, double delaySeconds) {
    Engine& engine = Engine::Current();
    engine.lifecycle().RequestDestroy(object, delaySeconds, engine.clock().time());
}

void Destroy(Component& component, double delaySeconds) {
    Engine& engine = Engine::Current();
    engine.lifecycle().RequestDestroy(component, delaySeconds, engine.clock().time());
}

void DontDestroyOnLoad(Object& object) {
    if (object.parent()) {
        Log::Warning("DontDestroyOnLoad works on root objects only; '{}' has a parent", object.name());
        return;
    }
    Scene& persistent = Engine::Current().scenes().persistentScene();
    if (&object.scene() == &persistent)
        return;
    NoteChange();
    // TakeRoot must be called on the old scene, so it comes before MoveToScene changes the
    // object's scene pointer.
    std::unique_ptr<Object> owned = object.scene().TakeRoot(object);
    object.MoveToScene(persistent);
    persistent.roots_.push_back(std::move(owned));
}

} // namespace engine
