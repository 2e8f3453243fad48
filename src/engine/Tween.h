#pragma once

namespace engine {

class Clock;

// Runs the interface motions (to be completed).
class TweenRunner {
public:
    explicit TweenRunner(const Clock& clock) : clock_(clock) {}
    // Called by the engine once a frame, after the behaviours' Update.
    void Update() {}

private:
    const Clock& clock_;
};

} // namespace engine
