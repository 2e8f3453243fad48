#include "community/ArenaController.h"

#include "backend/PlayfabManager.h"

namespace game {

void ArenaController::DecreaseChestCooldown() {
    if (auto* requests = PlayfabManager::Instance())
        requests->ExecuteCloudFunction(kDecreaseChestCooldown, std::nullopt, {}, {}, true);
}

} // namespace game
