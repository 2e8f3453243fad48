#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/MiniGameRecords.h"
#include "world/GamePuzzleController.h"

#include <memory>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

class MiniGameScoreScreen;

// The drag-puzzle game of its scene: the clock that runs from the first frame, the score of the placed
// pieces, the help panel of a player's first game, and the end once every piece is placed: the whole
// seconds go to the backend ("RewardMiniGame"), whose stars and rewards the score screen shows.
class PuzzleController : public engine::Behaviour {
public:
    static constexpr const char* kFirstTimeKey = "FirstTime";
    static constexpr const char* kRewardMiniGame = "RewardMiniGame";

    engine::Handle<MiniGameScoreScreen> scoreScreen;
    int amountOfScoresToAdd = 100; // score per placed piece
    engine::Handle<engine::Text> gameTime;
    engine::Handle<engine::Text> gameScore;
    engine::Handle<engine::Object> gameInfoPanel; // the help panel
    float amountOfPuzzlesToMatch = 0;
    bool canStartTime = true;
    float countSeconds = 0;
    float countMinutes = 0;
    int countMatch = 0; // pieces placed
    int score = 0;
    std::unique_ptr<GamePuzzleController> gamePuzzleController;

    void Start() override;
    void Update() override;

    // A piece was placed.
    void AddScore();
    // Back to the town with the loading bar.
    void LeaveGame();
    // Asks the backend for the reward of a game of currentTime seconds, cut to whole seconds.
    void OnGameEnd(float currentTime);

    // The clock's text: two-digit minutes, ":", two-digit whole seconds.
    static std::string ClockText(float minutes, float seconds);

private:
    void OnReward(const protocol::RewardMiniGameResponse& reward, int wholeSeconds);
};

} // namespace game
