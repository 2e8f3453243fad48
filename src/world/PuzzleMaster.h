#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <cstdint>

namespace game {

// The puzzle mini-game service. For now it holds the player's puzzle progress, which the player-data
// load and refresh write; the puzzle screens come with the world area.
class PuzzleMaster : public engine::Behaviour, public engine::SingleInstance<PuzzleMaster> {
public:
    bool levelUnlocked = false;     // player data "PuzzleUnlock"
    std::int32_t puzzleProcess = 0; // player data "PuzzleProcess"

    static PuzzleMaster* instance() { return Instance(); }

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, true); }
};

} // namespace game
