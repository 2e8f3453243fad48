/*
 * Offers one level at a price in orbs and passes the purchase on to PuzzleMaster. Setup must come
 * first, as it stores the level, the price and the follow-up that UnlockLevel uses; it does not
 * show the window, which is left to the caller.
 */
#include "world/PuzzleUnlockWindow.h"

#include "backend/PlayfabManager.h"
#include "engine/Button.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/PuzzleMaster.h"

namespace game {

void PuzzleUnlockWindow::Setup(std::int32_t levelToBuy, std::int32_t levelCost,
                               std::function<void()> afterUnlock) {
    level = levelToBuy;
    cost = levelCost;
    onUnlock = std::move(afterUnlock);
    engine::Write(requiredOrbsText, std::to_string(cost));
}

void PuzzleUnlockWindow::UnlockLevel() {
    // An exact match is enough: at cost 5, 5 orbs go on to the request and 4 bring the pop-up.
    if (PuzzleMaster::GetPlayerOrbsCount() < cost) {
        PlayfabManager::ShowPopup(kNotEnoughOrbs);
        return;
    }
    PuzzleMaster* master = PuzzleMaster::instance();
    if (!master)
        return;
    // The answer comes later, so the callback holds a handle; if the window is gone by then,
    // onUnlock is not run either.
    const engine::Handle<PuzzleUnlockWindow> self(this);
    master->UnlockPuzzleLevel(level, [self] {
        PuzzleUnlockWindow* window = self.Get();
        if (!window)
            return;
        // Hidden before onUnlock runs, so whatever the follow-up shows is not undone by this call.
        window->gameObject().SetActive(false);
        if (window->onUnlock)
            window->onUnlock();
    });
}

void PuzzleUnlockWindow::Close() {
    gameObject().SetActive(false);
}

PuzzleUnlockWindow& PuzzleUnlockWindow::Build(engine::Object& parent) {
    engine::Object& root = engine::MakePanel(parent, "UnlockLevelWindow");
    auto& window = root.AddComponent<PuzzleUnlockWindow>();
    engine::MakeText(root, "Title", "Open the next level for orbs");
    window.requiredOrbsText = &engine::MakeText(root, "RequiredOrbs", "0");
    engine::MakeButton(root, "BuyButton", "Buy")
        .onClick.AddPersistentListener(engine::Wire(&window, &PuzzleUnlockWindow::UnlockLevel));
    engine::MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&window, &PuzzleUnlockWindow::Close));
    root.SetActive(false);
    return window;
}

} // namespace game
