#pragma once

namespace game {

// Whether the drag puzzle is being played or is over; pieces stop reacting once it is over.
enum class PuzzleGameState { PUZZLE = 0, GAME_OVER = 1 };

// The state of one drag-puzzle game. The copy created last is the instance the pieces read; it forgets
// itself when it goes, so no piece reads a game that has ended with its scene.
class GamePuzzleController {
public:
    GamePuzzleController();
    ~GamePuzzleController();
    GamePuzzleController(const GamePuzzleController&) = delete;
    GamePuzzleController& operator=(const GamePuzzleController&) = delete;

    PuzzleGameState currentGameState = PuzzleGameState::PUZZLE;

    // The game being played, or null.
    static GamePuzzleController* Instance();
    // Whether a game is running: an instance in PUZZLE.
    static bool Playing();
};

} // namespace game
