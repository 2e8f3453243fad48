/*
 * Connects components to the engine's services. Changes of the enabled flag go to the lifecycle,
 * and routines start with the behaviour as their owner. On destruction weak references expire and
 * the lifecycle forgets the behaviour.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

Component::~Component() {
    NoteChange();
    life_.Expire();
}

Transform& Component::transform() const {
    return object_->transform();
}

bool Component::IsDestroying() const {
    return destroying_ || (object_ && object_->IsDestroying());
}

Behaviour::~Behaviour() {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->lifecycle().Forget(*this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    NoteChange();
    enabled_ = enabled;
    // Told after the flag changes, so the lifecycle can read the new state from the behaviour.
    Engine::Current().lifecycle().EnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the object '{}' is inactive", gameObject().name());
        return {};
    }
    // Set before the start, because the routine runs at once up to its first wait and may call
    // StopAllRoutines itself.
    hasRoutines_ = true;
    return Engine::Current().routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    Engine::Current().routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (hasRoutines_)
        Engine::Current().routines().StopAllOwnedBy(this);
}

} // namespace engine
