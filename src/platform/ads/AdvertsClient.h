#pragma once

#include "engine/Event.h"

#include <functional>
#include <string>

namespace platform::ads {

// A rewarded placement as configured at the network: where the video plays and what it is worth.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

// The network's description of the video it played or tried to play.
struct AdInfo {
    std::string adUnit;
    std::string network;
};

// Why a video could not be shown.
struct AdError {
    int code = 0;
    std::string description;
};

// The rewarded-video advert network as the client sees it. Every answer (Initialize's callback and each
// event below) comes later, on the main thread, never inside the call that caused it. The implementation
// used by a run and by tests is sandbox::RecordingAdverts; the composition root owns it, and a client
// destroyed with an answer pending never calls back. Listeners are added and removed through the events'
// tokens; the events hold no listener's owner alive.
class AdvertsClient {
public:
    virtual ~AdvertsClient() = default;

    // Starts the network for this app; onInitialized(true) once it is ready to load adverts.
    virtual void Initialize(std::string gameId, bool testMode,
                            std::function<void(bool ok)> onInitialized) = 0;
    // The app was paused (true) or resumed (false).
    virtual void SetPaused(bool paused) = 0;

    // Asks for a rewarded video; answered by rewardedVideoAvailable or rewardedVideoUnavailable.
    virtual void LoadRewardedVideo() = 0;
    // A loaded video is ready to be shown now.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Shows the loaded video: opened, then rewarded (when watched to the end) and closed; or show failed.
    virtual void ShowRewardedVideo() = 0;

    engine::Event<const AdInfo&> rewardedVideoAvailable;
    engine::Event<> rewardedVideoUnavailable;
    engine::Event<const AdInfo&> rewardedVideoOpened;
    engine::Event<const AdPlacement&, const AdInfo&> rewardedVideoClicked;
    engine::Event<const AdInfo&> rewardedVideoClosed;
    // The player has earned the placement's reward.
    engine::Event<const AdPlacement&, const AdInfo&> rewardedVideoRewarded;
    // The video could not be shown; neither a reward nor a close follows.
    engine::Event<const AdError&, const AdInfo&> rewardedVideoShowFailed;
};

// The advert client of the current run (set by the composition root; null when none).
AdvertsClient* CurrentAdverts();
void SetCurrentAdverts(AdvertsClient* client);

} // namespace platform::ads
