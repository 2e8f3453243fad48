/*
 * Fills a request with level 1, the normal stage type and the caller's mode and mine type, and
 * hands it to the backend manager, or does nothing when there is none.
 */
#include "world/BattleStart.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "protocol/GameServerRecords.h"

namespace game {

void StartFirstLevelBattle(protocol::GameMode gameMode, protocol::MineType mineType) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    protocol::GameServerRequest request;
    request.level = 1;
    request.gameMode = gameMode;
    request.mineType = mineType;
    request.stageType = protocol::StageType::Normal;
    manager->StartGame(request, [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->DisplayLoadingBar(true);
    });
}

} // namespace game
