/*
 * Adds two callbacks to the current engine's per-frame events and keeps the tokens that take them
 * off again.
 */
#include "platform/netlib/FrameHooks.h"

#include "engine/Engine.h"

namespace platform::netlib {

FrameHooks::FrameHooks(std::function<void()> poll, std::function<void()> flush)
    : engine_(&engine::Engine::Current()), generation_(engine_->generation()) {
    pollToken_ = engine_->pollers.Add(std::move(poll));
    flushToken_ = engine_->frameEnded.Add(std::move(flush));
}

FrameHooks::~FrameHooks() {
    // The pointers are compared first, so an engine that is gone is not dereferenced to read its
    // generation.
    if (engine::Engine::CurrentOrNull() == engine_ && engine_->generation() == generation_) {
        engine_->pollers.Remove(pollToken_);
        engine_->frameEnded.Remove(flushToken_);
    }
}

double FrameHooks::Now() const {
    return engine_->clock().realtimeSinceStartup();
}

} // namespace platform::netlib
