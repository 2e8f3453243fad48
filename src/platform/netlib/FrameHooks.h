#pragma once

#include "engine/Event.h"

#include <cstdint>
#include <functional>

namespace engine {
class Engine;
}

namespace platform::netlib {

// Hooks a network end into the current engine's frame: poll runs with the per-frame pollers, flush at
// the end of each frame. Made and destroyed on the main thread; removes both hooks when destroyed, if
// the engine it was made with still runs.
class FrameHooks {
public:
    FrameHooks(std::function<void()> poll, std::function<void()> flush);
    ~FrameHooks();
    FrameHooks(const FrameHooks&) = delete;
    FrameHooks& operator=(const FrameHooks&) = delete;

    engine::Engine& engine() const { return *engine_; }
    // Real seconds on the engine's clock.
    double Now() const;

private:
    engine::Engine* engine_;
    std::uint64_t generation_;
    engine::EventToken pollToken_;
    engine::EventToken flushToken_;
};

} // namespace platform::netlib
