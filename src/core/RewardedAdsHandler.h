#pragma once

namespace game {

// The one wrapper around the rewarded-video advert network (platform::ads). Static, for the whole run.
// For now it starts the network once and passes pause and resume on; showing adverts, with the
// callers' reward and failure handlers, comes with the first screen that offers one.
class RewardedAdsHandler {
public:
    // The network's key of this app.
    static constexpr const char* kAppKey = "1d4f7a2c9";
    static constexpr bool kTestMode = false;

    // Starts the network with kAppKey; the first call of a run does, later ones are ignored.
    static void InitServices();
    // The network has answered that it is ready.
    static bool IsInitialized();
    static void SetPaused(bool paused);
};

} // namespace game
