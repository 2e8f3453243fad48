#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Clock;
}

namespace sandbox {

// The answers a stand-in owes: each delivered on a frame after the one that asked, once its delay of real
// time has passed, so that no answer ever comes inside the call. The owner polls it once a frame. Main
// thread only.
class LaterAnswers {
public:
    explicit LaterAnswers(const engine::Clock& clock) : clock_(clock) {}

    void Schedule(double delay, std::function<void()> deliver);
    // Delivers every answer that is due; an answer may schedule another.
    void Poll();

private:
    struct Answer {
        std::uint64_t frame = 0; // the frame of the call; the answer comes in a later one
        double dueAt = 0;
        std::function<void()> deliver;
    };

    const engine::Clock& clock_;
    std::vector<Answer> pending_;
};

} // namespace sandbox
