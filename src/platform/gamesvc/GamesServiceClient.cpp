/*
 * Keeps the run's games-service client as a plain pointer, which this code neither owns nor
 * deletes.
 */
#include "platform/gamesvc/GamesServiceClient.h"

#include "engine/Statics.h"

namespace platform::gamesvc {

namespace {
engine::Static<GamesServiceClient*> current{nullptr};
}

GamesServiceClient* CurrentGamesService() {
    return *current;
}

void SetCurrentGamesService(GamesServiceClient* client) {
    *current = client;
}

} // namespace platform::gamesvc
