#include "core/RewardedAdsHandler.h"

#include "engine/Log.h"
#include "engine/Statics.h"
#include "platform/ads/AdvertsClient.h"

namespace game {

namespace {

struct State {
    bool started = false;
    bool initialized = false;
};
engine::Static<State> state;

} // namespace

void RewardedAdsHandler::InitServices() {
    if (state->started)
        return;
    platform::ads::AdvertsClient* adverts = platform::ads::CurrentAdverts();
    if (!adverts) {
        engine::Log::Warning("No advert network is set up; rewarded adverts are off for this run");
        return;
    }
    state->started = true;
    adverts->Initialize(kAppKey, kTestMode, [](bool ok) {
        state->initialized = ok;
        if (!ok)
            engine::Log::Failure("The advert network could not be initialised; rewarded adverts are off");
    });
}

bool RewardedAdsHandler::IsInitialized() {
    return state->initialized;
}

void RewardedAdsHandler::SetPaused(bool paused) {
    if (platform::ads::AdvertsClient* adverts = platform::ads::CurrentAdverts())
        adverts->SetPaused(paused);
}

} // namespace game
