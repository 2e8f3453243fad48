#include "core/RewardedAdsHandler.h"

#include "core/Settings.h"
#include "engine/Log.h"
#include "engine/Statics.h"

namespace game {

using platform::ads::AdError;
using platform::ads::AdInfo;
using platform::ads::AdPlacement;
using platform::ads::AdvertsClient;

namespace {

struct State {
    bool started = false;
    bool initialized = false;
    // The network the wrapper's own listeners are on. They are added once, so each event is logged once
    // and each close asks for one video however many adverts were requested.
    AdvertsClient* subscribed = nullptr;
    RewardedAdsHandler::RewardHandler cachedRewardEventHandle;
    RewardedAdsHandler::FailureHandler cachedAdFailedLoaded;
};
engine::Static<State> state;

void Subscribe(AdvertsClient& adverts) {
    if (state->subscribed == &adverts)
        return;
    state->subscribed = &adverts;
    adverts.rewardedVideoAvailable.Add([](const AdInfo&) { engine::Log::Error("Ads available"); });
    adverts.rewardedVideoUnavailable.Add([] { engine::Log::Error("Ads not available"); });
    adverts.rewardedVideoOpened.Add([](const AdInfo&) { engine::Log::Error("Showing ads"); });
    adverts.rewardedVideoClicked.Add(
        [](const AdPlacement&, const AdInfo&) { engine::Log::Error("Ads was Clicked"); });
    adverts.rewardedVideoClosed.Add([&adverts](const AdInfo&) {
        engine::Log::Error("Ads was closed");
        adverts.LoadRewardedVideo();
    });
    adverts.rewardedVideoRewarded.Add([](const AdPlacement& placement, const AdInfo& info) {
        // A copy: the handler may call ShowAd, which replaces the stored one.
        RewardedAdsHandler::RewardHandler handler = state->cachedRewardEventHandle;
        if (handler)
            handler(placement, info);
    });
    adverts.rewardedVideoShowFailed.Add([&adverts](const AdError& error, const AdInfo& info) {
        engine::Log::Warning("The rewarded video could not be shown: {} ({})", error.description, error.code);
        // A failed show spends the video and no close follows, so without this load no advert could be
        // shown for the rest of the run.
        if (!adverts.IsRewardedVideoAvailable())
            adverts.LoadRewardedVideo();
        RewardedAdsHandler::FailureHandler handler = state->cachedAdFailedLoaded;
        if (handler)
            handler(error, info);
    });
}

} // namespace

void RewardedAdsHandler::InitServices() {
    if (state->started)
        return;
    AdvertsClient* adverts = platform::ads::CurrentAdverts();
    if (!adverts) {
        engine::Log::Warning("No advert network is set up; rewarded adverts are off for this run");
        return;
    }
    state->started = true;
    Subscribe(*adverts);
    adverts->Initialize(Settings::Current().adsAppKey, kTestMode, [adverts](bool ok) {
        state->initialized = ok;
        if (!ok) {
            engine::Log::Failure("The advert network could not be initialised; rewarded adverts are off");
            return;
        }
        adverts->LoadRewardedVideo();
    });
}

bool RewardedAdsHandler::IsInitialized() {
    return state->initialized;
}

void RewardedAdsHandler::SetPaused(bool paused) {
    if (AdvertsClient* adverts = platform::ads::CurrentAdverts())
        adverts->SetPaused(paused);
}

bool RewardedAdsHandler::ShowAd(RewardHandler onReward, FailureHandler onFailed) {
    state->cachedRewardEventHandle = std::move(onReward);
    state->cachedAdFailedLoaded = std::move(onFailed);
    AdvertsClient* adverts = platform::ads::CurrentAdverts();
    if (!adverts)
        return false;
    Subscribe(*adverts);
    if (!adverts->IsRewardedVideoAvailable())
        return false;
    adverts->ShowRewardedVideo();
    return true;
}

} // namespace game
