/*
 * Holds the underworld progress in memory and sends the purchase of a level to the backend. A
 * purchase sets only levelUnlocked; puzzleProcess stays as it was, and PuzzleButton combines the
 * two to tell a bought level from one for sale.
 */
#include "world/PuzzleMaster.h"

#include "backend/PlayfabManager.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "heroes/PlayerInventory.h"

namespace game {

PuzzleMaster& PuzzleMaster::Build(engine::Scene& scene) {
    return scene.CreateObject("PuzzleMaster").AddComponent<PuzzleMaster>();
}

std::int32_t PuzzleMaster::GetPlayerOrbsCount() {
    const auto orbs = PlayerInventory::GetPlayfabOwnedItem(kOrbItem);
    // An orb item that carries no count of uses counts as 0, the same as having no item.
    return orbs ? orbs->RemainingUses.value_or(0) : 0;
}

void PuzzleMaster::UnlockPuzzleLevel(std::int32_t puzzleLevel, std::function<void()> onSuccess) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager) {
        engine::Log::Error("{}: no backend service", kUnlockFailed);
        return;
    }
    const engine::Handle<PuzzleMaster> self(this);
    // The reply is a ResponseBody: a refusal must leave the level for sale, not show it bought.
    manager->ExecuteCloudScript(
        kUnlockScript, engine::Json(puzzleLevel),
        [self, onSuccess](const engine::Json& value) {
            if (!PlayfabManager::ReadResponse(value))
                return;
            // The flag is set before onSuccess runs, so a callback that reads
            // GetLevelUnlockedState already sees the level as bought.
            if (PuzzleMaster* master = self.Get())
                master->UpdatePuzzleUnlock(true);
            if (onSuccess)
                onSuccess();
        },
        [] { engine::Log::Error(kUnlockFailed); }, [] { engine::Log::Error(kUnlockFailed); });
}

} // namespace game
