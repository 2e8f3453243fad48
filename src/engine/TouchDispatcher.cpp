/*
 * Turns the touches of a frame into down, drag and up calls on scene objects. Dispatch looks for a
 * collider only when a touch begins and records the object hit under the finger id; later phases
 * go by that record, without another hit test. Send passes each step to the touch handlers among
 * the object's components. A second pass then ends the records of fingers the frame did not
 * mention.
 */
#include "engine/TouchDispatcher.h"

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <vector>

namespace engine {

namespace {

enum class Step { Down, Drag, Up };

void Send(Object& object, Step step, const Touch& touch) {
    // A handler may destroy or switch off what it is on; the list is taken first.
    std::vector<Behaviour*> receivers;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(&object.component(i));
        if (behaviour && dynamic_cast<TouchHandler*>(behaviour))
            receivers.push_back(behaviour);
    }
    // Held as handles because an earlier handler may destroy a later receiver, which then reads as
    // null and is skipped. The enabled check is repeated before each call for the same reason.
    std::vector<Handle<Behaviour>> handles(receivers.begin(), receivers.end());
    for (const Handle<Behaviour>& handle : handles) {
        Behaviour* behaviour = handle.Get();
        if (!behaviour || !behaviour->isActiveAndEnabled())
            continue;
        auto* handler = dynamic_cast<TouchHandler*>(behaviour);
        switch (step) {
        case Step::Down:
            handler->OnTouchDown(touch);
            break;
        case Step::Drag:
            handler->OnTouchDrag(touch);
            break;
        case Step::Up:
            handler->OnTouchUp(touch);
            break;
        }
    }
}

void Collect(const Scene& scene, std::vector<BoxCollider2D*>& colliders) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        for (BoxCollider2D* collider : scene.root(i).GetComponentsInChildren<BoxCollider2D>())
            colliders.push_back(collider);
}

} // namespace

BoxCollider2D* TouchDispatcher::Hit(const SceneManager& scenes, Vector2 world) {
    std::vector<BoxCollider2D*> colliders;
    Collect(scenes.activeScene(), colliders);
    for (std::size_t i = 0; i < scenes.sceneCount(); ++i)
        if (&scenes.sceneAt(i) != &scenes.activeScene())
            Collect(scenes.sceneAt(i), colliders);
    BoxCollider2D* top = nullptr;
    for (BoxCollider2D* collider : colliders) {
        if (!collider->isActiveAndEnabled() || collider->gameObject().IsDestroying() ||
            !collider->OverlapPoint(world))
            continue;
        // With >= the later of two equals wins: orders 2, 5, 5, 3 pick the second 5. The active
        // scene is collected first, so at equal order a collider of another scene wins over one of
        // its own.
        if (!top || collider->SortingOrder() >= top->SortingOrder())
            top = collider;
    }
    return top;
}

void TouchDispatcher::Dispatch(const Input& input, const SceneManager& scenes) {
    // Fingers seen in this frame, whatever their phase; an owner missing from here counts as
    // lifted in the last loop.
    std::map<int, bool> reported;
    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch touch = input.GetTouch(i);
        reported[touch.fingerId] = true;
        const auto owner = owners_.find(touch.fingerId);
        if (touch.phase == Touch::Phase::Began) {
            // A new touch of a finger whose last one was never ended ends that one first.
            if (owner != owners_.end()) {
                if (Object* object = owner->second.Get())
                    Send(*object, Step::Up, touch);
                owners_.erase(owner);
            }
            const Camera* camera = Camera::Main();
            // The touch gets no owner, so its later phases are ignored even if a camera appears
            // meanwhile.
            if (!camera)
                continue;
            const Vector3 world = camera->ScreenToWorldPoint(touch.position);
            if (BoxCollider2D* hit = Hit(scenes, {world.x, world.y})) {
                owners_[touch.fingerId] = Handle<Object>(&hit->gameObject());
                Send(hit->gameObject(), Step::Down, touch);
            }
            continue;
        }
        // A touch that began on nothing stays without an owner, so sliding onto a collider does
        // not press it.
        if (owner == owners_.end())
            continue;
        Object* object = owner->second.Get();
        const bool ends = touch.phase == Touch::Phase::Ended || touch.phase == Touch::Phase::Canceled;
        // The object is read before this, as the erase invalidates owner. If the object is already
        // gone, the record is still removed and nothing is sent.
        if (ends)
            owners_.erase(owner);
        if (object)
            Send(*object, ends ? Step::Up : Step::Drag, touch);
    }
    // A finger the platform stopped reporting is lifted.
    for (auto owner = owners_.begin(); owner != owners_.end();) {
        if (reported.count(owner->first)) {
            ++owner;
            continue;
        }
        // Only the finger id and the phase are filled in; the other fields keep their defaults, so
        // a handler gets no last position here.
        Touch lifted;
        lifted.fingerId = owner->first;
        lifted.phase = Touch::Phase::Canceled;
        Handle<Object> object = owner->second;
        owner = owners_.erase(owner);
        if (Object* target = object.Get())
            Send(*target, Step::Up, lifted);
    }
}

} // namespace engine
