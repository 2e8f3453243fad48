/*
 * Keeps one process-wide pointer to the newest controller, set by the constructor and read through
 * the static methods, which work with no controller at all.
 */
#include "world/GamePuzzleController.h"

#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<GamePuzzleController*> gameControllerInstance{nullptr};
}

GamePuzzleController::GamePuzzleController() {
    *gameControllerInstance = this;
}

GamePuzzleController::~GamePuzzleController() {
    // Another controller may have registered since, and its entry has to survive this one's end.
    if (*gameControllerInstance == this)
        *gameControllerInstance = nullptr;
}

GamePuzzleController* GamePuzzleController::Instance() {
    return *gameControllerInstance;
}

bool GamePuzzleController::Playing() {
    const GamePuzzleController* game = Instance();
    return game && game->currentGameState == PuzzleGameState::PUZZLE;
}

} // namespace game
