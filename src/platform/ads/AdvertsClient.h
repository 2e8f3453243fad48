#pragma once

#include <functional>
#include <string>

namespace platform::ads {

// The rewarded-video advert network as the client sees it. Initialize answers exactly once, later, on
// the main thread (never inside the call). The implementation used by a run and by tests is
// sandbox::RecordingAdverts; the composition root owns it, and a client destroyed with an answer
// pending never calls back.
class AdvertsClient {
public:
    virtual ~AdvertsClient() = default;

    // Starts the network for this app; onInitialized(true) once it is ready to load adverts.
    virtual void Initialize(std::string gameId, bool testMode,
                            std::function<void(bool ok)> onInitialized) = 0;
    // The app was paused (true) or resumed (false).
    virtual void SetPaused(bool paused) = 0;
};

// The advert client of the current run (set by the composition root; null when none).
AdvertsClient* CurrentAdverts();
void SetCurrentAdverts(AdvertsClient* client);

} // namespace platform::ads
