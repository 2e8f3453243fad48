#pragma once

#include "engine/Event.h"
#include "platform/ads/AdvertsClient.h"
#include "sandbox/support/LaterAnswers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The advert network's stand-in: it records what the client asks, journals it ("adverts" lines) and
// answers on the engine clock, from the engine's per-frame poller, never inside the call:
//
// - Initialize answers at the first frame after the call once the latency (default 0: the next frame)
//   has passed on the real clock. It refuses an empty game id, as the network refuses an app it does not
//   know.
// - LoadRewardedVideo makes a video available kLoadSeconds of real time later. Before the network is
//   initialised a load is refused (unavailable, next frame); a load while one is in flight is merged
//   into it; a load while a video is already loaded answers available again on the next frame.
// - ShowRewardedVideo takes the loaded video: opened on the next frame, and kWatchSeconds of real time
//   after the call rewarded and then closed, in that order in one frame. Without a loaded video, or
//   while one is showing, the show fails (show failed on the next frame; no reward, no close).
//
// Tests can script the next load to fail, the next show to fail (the video is spent) and the next video
// to be closed before its end (closed only, no reward), and can click the showing video.
//
// Holds a reference to the engine, which must outlive it. Destroying it drops pending answers, removes
// its poller and, when it is the current advert client, clears that.
class RecordingAdverts final : public platform::ads::AdvertsClient {
public:
    static constexpr double kLoadSeconds = 1;
    static constexpr double kWatchSeconds = 5;
    // Codes of the show failures.
    static constexpr int kNoVideoLoaded = 509;
    static constexpr int kAlreadyShowing = 510;
    static constexpr int kShowFailed = 520;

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
    void FailNextInitialize(int times = 1) { failNextInitialize_ = times > 0 ? times : 0; }
    // The next load answers unavailable.
    void FailNextLoad() { failNextLoad_ = true; }
    // The next show fails and spends the loaded video.
    void FailNextShow() { failNextShow_ = true; }
    // The next video shown is closed before its end: closed without a reward.
    void CloseNextWithoutReward() { closeNextWithoutReward_ = true; }
    // The player taps the showing video (clicked on the next frame); false when none is showing.
    bool ClickVideo();
    // The placement and advert description the network reports.
    void SetPlacement(platform::ads::AdPlacement placement) { placement_ = std::move(placement); }
    const platform::ads::AdPlacement& placement() const { return placement_; }
    const platform::ads::AdInfo& info() const { return info_; }

    // ---- What was asked ----
    const std::vector<InitializeCall>& initializeCalls() const { return initializeCalls_; }
    // Every SetPaused, in order.
    const std::vector<bool>& pauseCalls() const { return pauseCalls_; }
    bool paused() const { return paused_; }
    // An initialisation has answered true.
    bool initialized() const { return initialized_; }
    // Real times of every LoadRewardedVideo and every ShowRewardedVideo, in order.
    const std::vector<double>& loadCalls() const { return loadCalls_; }
    const std::vector<double>& showCalls() const { return showCalls_; }
    bool showing() const { return showing_; }

    // ---- platform::ads::AdvertsClient ----
    void Initialize(std::string gameId, bool testMode, std::function<void(bool ok)> onInitialized) override;
    void SetPaused(bool paused) override;
    void LoadRewardedVideo() override;
    bool IsRewardedVideoAvailable() const override { return available_; }
    void ShowRewardedVideo() override;

private:
    // Delivers at the first frame after this one once delay seconds of real time have passed.
    void Schedule(double delay, std::function<void()> deliver);
    void FailShow(int code, std::string description);

    engine::Engine& engine_;
    engine::EventToken poller_;
    double latency_ = 0;
    int failNextInitialize_ = 0;
    bool failNextLoad_ = false;
    bool failNextShow_ = false;
    bool closeNextWithoutReward_ = false;
    bool paused_ = false;
    bool initialized_ = false;
    bool loading_ = false;
    bool available_ = false;
    bool showing_ = false;
    platform::ads::AdPlacement placement_{"DefaultRewardedVideo", "Reward", 1};
    platform::ads::AdInfo info_{"rewarded_video", "sandbox"};
    std::vector<InitializeCall> initializeCalls_;
    std::vector<bool> pauseCalls_;
    std::vector<double> loadCalls_;
    std::vector<double> showCalls_;
    LaterAnswers answers_;
};

} // namespace sandbox
