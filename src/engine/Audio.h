#pragma once

#include <string>
#include <string_view>

namespace engine {

class Clock;

// A sound the client can play, known by name.
struct AudioClip {
    std::string name;
    double length = 1.0; // seconds
};

// The engine's audio: the clips by name, and a record of everything played (to be completed).
class Audio {
public:
    explicit Audio(const Clock& clock) : clock_(clock) {}
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

private:
    const Clock& clock_;
};

} // namespace engine
