#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <cstdint>
#include <functional>

namespace engine {
class Scene;
}

namespace game {

// The player's underworld progress as the player data keeps it: how far the underworld levels have been
// played ("PuzzleProcess") and whether the underworld is open ("PuzzleUnlock"). Despite its name it is
// not the drag-puzzle mini-game, which keeps its own state. Built with the login scene and kept across
// scenes; the player-data load and every refresh write it.
class PuzzleMaster : public engine::Behaviour, public engine::SingleInstance<PuzzleMaster> {
public:
    bool levelUnlocked = false;     // player data "PuzzleUnlock"
    std::int32_t puzzleProcess = 0; // player data "PuzzleProcess"

    static constexpr const char* kOrbItem = "Underworld Orb";
    static constexpr const char* kUnlockScript = "UnlockPuzzleLevelDebug";
    static constexpr const char* kUnlockFailed = "Couldn't unlock Puzzle level";

    static PuzzleMaster* instance() { return Instance(); }

    std::int32_t GetLastPuzzleLevel() const { return puzzleProcess; }
    void UpdatePuzzleProgress(std::int32_t level) { puzzleProcess = level; }
    bool GetLevelUnlockedState() const { return levelUnlocked; }
    void UpdatePuzzleUnlock(bool unlocked) { levelUnlocked = unlocked; }
    // The remaining uses of the player's first "Underworld Orb" item; 0 without one.
    static std::int32_t GetPlayerOrbsCount();
    // Buys level puzzleLevel with orbs. On an accepted purchase the level counts as bought and onSuccess
    // runs; a refusal shows its message in the pop-up, a failure is logged, and neither changes anything.
    void UnlockPuzzleLevel(std::int32_t puzzleLevel, std::function<void()> onSuccess);

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // The service, as the first scene holds it.
    static PuzzleMaster& Build(engine::Scene& scene);
};

} // namespace game
