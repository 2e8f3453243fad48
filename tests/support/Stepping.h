#pragma once

#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Steps the frame loop until done() holds: at most maxFrames frames and some seconds of wall clock, for
// tests whose peer (a loopback server) answers in real time as well as on the engine clock. The wall-clock
// limit only stops a test that would hang; it grows with the frames asked for, so a long run on a loaded
// machine (sanitizers, parallel tests) is not cut short before its frames are through.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 600) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::max<std::chrono::milliseconds>(std::chrono::seconds(10),
                                                              std::chrono::milliseconds(20) * maxFrames);
    for (int frame = 0; frame < maxFrames && !done(); ++frame) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        engine.RunFrames(1);
    }
    return done();
}

// Steps the frame loop until done() holds, for a peer on a thread of its own (a loopback HTTP server)
// whose answer only wall-clock time brings: at most maxFrames frames of engine time, then frames of no
// engine time, which still poll the peer, until a few seconds of wall clock have passed. A loaded machine
// may leave the peer's thread without a turn for longer than the frames take to run; the engine clock,
// and the time limits measured on it, must not run out meanwhile.
inline bool AwaitPeer(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int frame = 0; !done(); ++frame) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        if (frame < maxFrames) {
            engine.RunFrames(1);
        } else {
            engine.Tick(0);
            std::this_thread::yield();
        }
    }
    return true;
}

} // namespace testing_support
