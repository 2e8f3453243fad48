#pragma once

#include "platform/ads/AdvertsClient.h"

#include <functional>

namespace game {

// The one wrapper around the rewarded-video advert network (platform::ads). Static, for the whole run.
// It starts the network once with the settings' adsAppKey, keeps one rewarded video loaded (the first
// when the network is ready, the next after each close), shows it on request and hands the reward or
// the show failure to the handlers of the latest ShowAd caller. The reward itself is the caller's to
// grant. Main thread only; the network's events arrive there.
class RewardedAdsHandler {
public:
    using RewardHandler =
        std::function<void(const platform::ads::AdPlacement&, const platform::ads::AdInfo&)>;
    using FailureHandler = std::function<void(const platform::ads::AdError&, const platform::ads::AdInfo&)>;

    static constexpr bool kTestMode = false;

    // Starts the network with Settings::adsAppKey and loads a video once it is ready; the first call of
    // a run does, later ones are ignored.
    static void InitServices();
    // The network has answered that it is ready.
    static bool IsInitialized();
    static void SetPaused(bool paused);

    // Makes onReward and onFailed the handlers of the network's reward and show failure, in place of the
    // previous caller's, and shows the loaded video. True when a video was available and is being shown;
    // false when none was (nothing is shown and neither handler runs now). Either handler may be empty.
    static bool ShowAd(RewardHandler onReward, FailureHandler onFailed);
};

} // namespace game
