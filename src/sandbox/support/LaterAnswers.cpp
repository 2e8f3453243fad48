/*
 * Queues callbacks and runs them from Poll once both a frame and their delay have passed.
 */
#include "sandbox/support/LaterAnswers.h"

#include "engine/Clock.h"

namespace sandbox {

void LaterAnswers::Schedule(double delay, std::function<void()> deliver) {
    pending_.push_back(
        Answer{clock_.frameCount(), clock_.realtimeSinceStartup() + delay, std::move(deliver)});
}

void LaterAnswers::Poll() {
    // Due answers are taken out first: a listener may ask again.
    std::vector<Answer> due;
    std::erase_if(pending_, [&](Answer& answer) {
        // An answer scheduled in frame 7 is kept through a Poll in frame 7, even with delay 0, and
        // can leave from frame 8.
        if (answer.frame >= clock_.frameCount() ||
            answer.dueAt > clock_.realtimeSinceStartup() + engine::kTimeEpsilon)
            return false;
        due.push_back(std::move(answer));
        return true;
    });
    for (Answer& answer : due)
        answer.deliver();
}

} // namespace sandbox
