/*
 * Keeps a non-owning pointer to the run's advert client; setting another does not delete the
 * previous one.
 */
#include "platform/ads/AdvertsClient.h"

#include "engine/Statics.h"

namespace platform::ads {

namespace {
engine::Static<AdvertsClient*> current{nullptr};
}

AdvertsClient* CurrentAdverts() {
    return *current;
}

void SetCurrentAdverts(AdvertsClient* client) {
    *current = client;
}

} // namespace platform::ads
