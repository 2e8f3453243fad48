#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <cstdint>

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

    static PuzzleMaster* instance() { return Instance(); }

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }

    // The service, as the first scene holds it.
    static PuzzleMaster& Build(engine::Scene& scene);
};

} // namespace game
