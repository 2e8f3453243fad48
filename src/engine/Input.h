#pragma once

namespace engine {

// Keys and touches of the device (to be completed).
class Input {
public:
    // Called by the engine at the start of every frame.
    void BeginFrame() {}
};

} // namespace engine
