#include "backend/PlayfabManager.h"

#include "engine/Json.h"
#include "engine/Log.h"

namespace game {

void PlayfabManager::StartGame(const protocol::GameServerRequest& gameServerRequest,
                               std::function<void()> onStarted) {
    // The battle-session request is not wired to the backend yet: nothing is sent and onStarted waits
    // for a started connection that cannot come.
    (void)onStarted;
    engine::Log::Message("StartGameDev would be requested with {}", engine::WriteRecord(gameServerRequest));
}

} // namespace game
