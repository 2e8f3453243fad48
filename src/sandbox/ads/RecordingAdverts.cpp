#include "sandbox/ads/RecordingAdverts.h"

#include "engine/Engine.h"

#include <utility>

namespace sandbox {

RecordingAdverts::RecordingAdverts(engine::Engine& engine) : engine_(engine) {
    poller_ = engine_.pollers.Add([this] { Poll(); });
}

RecordingAdverts::~RecordingAdverts() {
    engine_.pollers.Remove(poller_);
    if (platform::ads::CurrentAdverts() == this)
        platform::ads::SetCurrentAdverts(nullptr);
}

void RecordingAdverts::Initialize(std::string gameId, bool testMode,
                                  std::function<void(bool ok)> onInitialized) {
    const engine::Clock& clock = engine_.clock();
    bool ok = !gameId.empty();
    if (failNext_ > 0) {
        --failNext_;
        ok = false;
    }
    initializeCalls_.push_back(InitializeCall{std::move(gameId), testMode, clock.realtimeSinceStartup()});
    pending_.push_back(
        Answer{clock.frameCount(), clock.realtimeSinceStartup() + latency_, ok, std::move(onInitialized)});
}

void RecordingAdverts::SetPaused(bool paused) {
    paused_ = paused;
    pauseCalls_.push_back(paused);
}

void RecordingAdverts::Poll() {
    const engine::Clock& clock = engine_.clock();
    // Due answers are taken out first: a callback may ask again.
    std::vector<Answer> due;
    std::erase_if(pending_, [&](Answer& answer) {
        if (answer.frame >= clock.frameCount() ||
            answer.dueAt > clock.realtimeSinceStartup() + engine::kTimeEpsilon)
            return false;
        due.push_back(std::move(answer));
        return true;
    });
    for (Answer& answer : due) {
        if (answer.ok)
            initialized_ = true;
        if (answer.callback)
            answer.callback(answer.ok);
    }
}

} // namespace sandbox
