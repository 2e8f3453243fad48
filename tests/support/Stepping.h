#pragma once

#include "engine/Engine.h"

#include <chrono>
#include <functional>

namespace testing_support {

// Steps the frame loop until done() holds: at most maxFrames frames and a few seconds of wall clock, for
// tests whose peer (a loopback server) answers in real time as well as on the engine clock.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 600) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frame = 0; frame < maxFrames && !done(); ++frame) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        engine.RunFrames(1);
    }
    return done();
}

} // namespace testing_support
