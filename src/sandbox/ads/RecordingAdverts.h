#pragma once

#include "engine/Event.h"
#include "platform/ads/AdvertsClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The advert network's stand-in: it records what the client asks and answers on the engine clock, from
// the engine's per-frame poller, at the first frame after the call once the latency (default 0: the
// next frame) has passed on the real clock. It refuses an empty game id, as the network refuses an app
// it does not know; a test can make the next initialisations fail.
//
// Holds a reference to the engine, which must outlive it. Destroying it drops pending answers, removes
// its poller and, when it is the current advert client, clears that.
class RecordingAdverts final : public platform::ads::AdvertsClient {
public:
    struct InitializeCall {
        std::string gameId;
        bool testMode = false;
        double at = 0; // real time of the call
    };

    explicit RecordingAdverts(engine::Engine& engine);
    ~RecordingAdverts() override;
    RecordingAdverts(const RecordingAdverts&) = delete;
    RecordingAdverts& operator=(const RecordingAdverts&) = delete;

    // ---- Test controls ----
    void SetLatency(double seconds) { latency_ = seconds > 0 ? seconds : 0; }
    // The next times initialisations answer false.
    void FailNextInitialize(int times = 1) { failNext_ = times > 0 ? times : 0; }

    // ---- What was asked ----
    const std::vector<InitializeCall>& initializeCalls() const { return initializeCalls_; }
    // Every SetPaused, in order.
    const std::vector<bool>& pauseCalls() const { return pauseCalls_; }
    bool paused() const { return paused_; }
    // An initialisation has answered true.
    bool initialized() const { return initialized_; }

    // ---- platform::ads::AdvertsClient ----
    void Initialize(std::string gameId, bool testMode, std::function<void(bool ok)> onInitialized) override;
    void SetPaused(bool paused) override;

private:
    struct Answer {
        std::uint64_t frame = 0; // the frame of the call; the answer comes in a later one
        double dueAt = 0;
        bool ok = false;
        std::function<void(bool)> callback;
    };

    void Poll();

    engine::Engine& engine_;
    engine::EventToken poller_;
    double latency_ = 0;
    int failNext_ = 0;
    bool paused_ = false;
    bool initialized_ = false;
    std::vector<InitializeCall> initializeCalls_;
    std::vector<bool> pauseCalls_;
    std::vector<Answer> pending_;
};

} // namespace sandbox
