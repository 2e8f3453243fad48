/*
 * Answers advert requests by journalling and logging them at the call, then queueing the outcome
 * through Schedule into answers_, which the poller added in the constructor drains. The flags
 * loading_, available_ and showing_ link the calls to their later answers: a finished load sets
 * available_, a show takes it, and the close clears showing_. A load can only succeed once an
 * initialisation has answered true.
 */
#include "sandbox/ads/RecordingAdverts.h"

#include "engine/Engine.h"
#include "engine/Journal.h"

#include <utility>

namespace sandbox {

namespace {

// A "type" key inside fields would replace the type given here, since update overwrites keys that
// already exist.
void Record(const char* type, engine::Json fields = engine::Json::object()) {
    engine::Json line = {{"type", type}};
    line.update(fields);
    engine::Journal::Write("adverts", line);
}

} // namespace

RecordingAdverts::RecordingAdverts(engine::Engine& engine) : engine_(engine), answers_(engine.clock()) {
    poller_ = engine_.pollers.Add([this] { answers_.Poll(); });
}

RecordingAdverts::~RecordingAdverts() {
    engine_.pollers.Remove(poller_);
    if (platform::ads::CurrentAdverts() == this)
        platform::ads::SetCurrentAdverts(nullptr);
}

void RecordingAdverts::Initialize(std::string gameId, bool testMode,
                                  std::function<void(bool ok)> onInitialized) {
    // The outcome is settled at the call, so FailNextInitialize set afterwards does not touch an
    // answer already queued. An empty id still uses up one scripted failure.
    bool ok = !gameId.empty();
    if (failNextInitialize_ > 0) {
        --failNextInitialize_;
        ok = false;
    }
    // Must come before the push_back below, which moves gameId away.
    Record("initialize", {{"gameId", gameId}, {"testMode", testMode}});
    initializeCalls_.push_back(
        InitializeCall{std::move(gameId), testMode, engine_.clock().realtimeSinceStartup()});
    Schedule(latency_, [this, ok, onInitialized = std::move(onInitialized)] {
        // Set before the callback runs, so that a load requested inside it is accepted. A failed
        // answer leaves an earlier success standing.
        if (ok)
            initialized_ = true;
        Record("initialized", {{"ok", ok}});
        if (onInitialized)
            onInitialized(ok);
    });
}

void RecordingAdverts::SetPaused(bool paused) {
    paused_ = paused;
    pauseCalls_.push_back(paused);
    Record("pause", {{"paused", paused}});
}

void RecordingAdverts::LoadRewardedVideo() {
    loadCalls_.push_back(engine_.clock().realtimeSinceStartup());
    Record("load");
    if (loading_)
        return; // the load in flight answers for this one too
    if (!initialized_) {
        Schedule(0, [this] {
            Record("unavailable", {{"reason", "not initialised"}});
            rewardedVideoUnavailable.Raise();
        });
        return;
    }
    if (available_) {
        Schedule(0, [this] {
            if (!available_)
                return; // shown in the meantime
            Record("available");
            rewardedVideoAvailable.Raise(info_);
        });
        return;
    }
    loading_ = true;
    // Taken only when a load really starts: merged, refused and already-loaded calls return above
    // and leave the scripted failure for a later load.
    const bool fail = std::exchange(failNextLoad_, false);
    Schedule(kLoadSeconds, [this, fail] {
        // Cleared before the events are raised; otherwise a handler that loads again would be
        // merged into this finished load and get no answer.
        loading_ = false;
        if (fail) {
            Record("unavailable", {{"reason", "no fill"}});
            rewardedVideoUnavailable.Raise();
            return;
        }
        available_ = true;
        Record("available");
        rewardedVideoAvailable.Raise(info_);
    });
}

void RecordingAdverts::ShowRewardedVideo() {
    showCalls_.push_back(engine_.clock().realtimeSinceStartup());
    Record("show");
    if (showing_)
        return FailShow(kAlreadyShowing, "A rewarded video is already showing");
    if (!available_)
        return FailShow(kNoVideoLoaded, "No rewarded video is loaded");
    // The video is spent before the scripted failure is checked, so a failed show needs a new
    // load. The two refusals above keep both the video and the script.
    available_ = false;
    if (std::exchange(failNextShow_, false))
        return FailShow(kShowFailed, "The rewarded video could not be shown");
    showing_ = true;
    Schedule(0, [this] {
        Record("opened");
        rewardedVideoOpened.Raise(info_);
    });
    // Read at the show, so a request made during playback applies to the following video. With a
    // show at 10 s, the reward and close come at 15 s; a load at 11 s is ready at 12 s, while this
    // one still plays.
    const bool rewarded = !std::exchange(closeNextWithoutReward_, false);
    Schedule(kWatchSeconds, [this, rewarded] {
        if (rewarded) {
            Record("rewarded", {{"placement", placement_.name},
                                {"rewardName", placement_.rewardName},
                                {"rewardAmount", placement_.rewardAmount}});
            rewardedVideoRewarded.Raise(placement_, info_);
        }
        // Still set while the reward handlers run, so a show from one of them fails as already
        // showing; a show from a close handler does not.
        showing_ = false;
        Record("closed");
        rewardedVideoClosed.Raise(info_);
    });
}

bool RecordingAdverts::ClickVideo() {
    if (!showing_)
        return false;
    Schedule(0, [this] {
        Record("clicked");
        rewardedVideoClicked.Raise(placement_, info_);
    });
    return true;
}

void RecordingAdverts::FailShow(int code, std::string description) {
    Schedule(0, [this, error = platform::ads::AdError{code, std::move(description)}] {
        Record("showFailed", {{"code", error.code}, {"description", error.description}});
        rewardedVideoShowFailed.Raise(error, info_);
    });
}

void RecordingAdverts::Schedule(double delay, std::function<void()> deliver) {
    answers_.Schedule(delay, std::move(deliver));
}

} // namespace sandbox
