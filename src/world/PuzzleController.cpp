/*
 * Runs one drag-puzzle round from its first frame to its reward. Start counts the DragPuzzle
 * components under the scene's roots, AddScore raises countMatch, and Update advances the clock
 * and compares the two. When they meet, OnGameEnd sends the time to the backend and the state
 * turns to GAME_OVER, which stops further updates. The reply arrives through a callback and
 * reaches OnReward only when it reads as a reward, carries no refusal and the controller still
 * exists.
 */
#include "world/PuzzleController.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "protocol/ResponseBody.h"
#include "world/DragPuzzle.h"
#include "world/HubScenes.h"
#include "world/MiniGameScoreScreen.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

using engine::Log;

void PuzzleController::Start() {
    gamePuzzleController = std::make_unique<GamePuzzleController>();
    std::size_t pieces = 0;
    const engine::Scene& scene = gameObject().scene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        pieces += scene.root(i).GetComponentsInChildren<DragPuzzle>(true).size();
    amountOfPuzzlesToMatch = static_cast<float>(pieces);
    engine::Prefs& prefs = engine::Engine::Current().prefs();
    if (prefs.GetInt(kFirstTimeKey, 0) == 0) {
        engine::Show(gameInfoPanel, true);
        prefs.SetInt(kFirstTimeKey, 1);
    }
}

// Both casts cut the fraction off, so 1 minute and 5.9 seconds reads "01:05".
std::string PuzzleController::ClockText(float minutes, float seconds) {
    return fmt::format("{:02}:{:02}", static_cast<int>(minutes), static_cast<int>(seconds));
}

void PuzzleController::Update() {
    // Guards against a call before Start has made the state object, and keeps the end from being
    // reported again on later frames.
    if (!gamePuzzleController || gamePuzzleController->currentGameState != PuzzleGameState::PUZZLE)
        return;
    if (canStartTime) {
        countSeconds += static_cast<float>(engine::Engine::Current().clock().deltaTime());
        // Keeps countSeconds below 60 after each step, so the text does not show ":60".
        if (countSeconds >= 60) {
            countSeconds = 0;
            countMinutes += 1;
        }
    }
    engine::Write(gameTime, ClockText(countMinutes, countSeconds));
    // A board without pieces has nothing to finish.
    if (amountOfPuzzlesToMatch > 0 && static_cast<float>(countMatch) >= amountOfPuzzlesToMatch) {
        // Minutes and seconds are joined again here: 2 minutes and 5.7 seconds give 125.7, which
        // OnGameEnd cuts to 125.
        OnGameEnd(countMinutes * 60 + countSeconds);
        gamePuzzleController->currentGameState = PuzzleGameState::GAME_OVER;
    }
}

// Does not end the game itself: the last piece is noticed by the next Update. Three pieces at the
// default 100 make a score of 300.
void PuzzleController::AddScore() {
    ++countMatch;
    score += amountOfScoresToAdd;
    engine::Write(gameScore, std::to_string(score));
}

void PuzzleController::LeaveGame() {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->LoadScene(std::string(kTownScene), true);
    else
        engine::Engine::Current().scenes().LoadScene(kTownScene);
}

void PuzzleController::OnGameEnd(float currentTime) {
    const int wholeSeconds = static_cast<int>(std::floor(currentTime));
    auto* backend = PlayfabManager::Backend();
    // Without a backend the round still ends, but no request goes out and the score screen is not
    // filled.
    if (!backend)
        return;
    platform::backend::ExecuteFunctionRequest request;
    request.FunctionName = kRewardMiniGame;
    request.FunctionParameter = engine::Json(wholeSeconds);
    request.GeneratePlayStreamEvent = true;
    // The player may leave the scene before the answer comes; the handle then yields null, where a
    // captured this would dangle.
    const engine::Handle<PuzzleController> self(this);
    backend->ExecuteFunction(
        request,
        [self, wholeSeconds](const platform::backend::ExecuteFunctionResult& result) {
            if (!result.FunctionResult) {
                Log::Error("\"{}\" answered without a result", kRewardMiniGame);
                return;
            }
            const std::string text = PlayfabManager::ValueText(*result.FunctionResult);
            // The refusal is tested first because the same text is read as two different records;
            // an error shows its message and ends here, before the reward is tried.
            if (auto refusal = engine::ReadRecord<protocol::ResponseBody>(text); refusal && refusal->error) {
                PlayfabManager::ShowPopup(refusal->errorMessage);
                return;
            }
            auto reward = engine::ReadRecord<protocol::RewardMiniGameResponse>(text);
            if (!reward) {
                Log::Error("\"{}\" answered {}, which does not read: {}", kRewardMiniGame, text,
                           reward.error());
                return;
            }
            if (PuzzleController* controller = self.Get())
                controller->OnReward(*reward, wholeSeconds);
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("\"{}\" failed: {} ({} {})", kRewardMiniGame, error.message, error.code, error.name);
        });
}

void PuzzleController::OnReward(const protocol::RewardMiniGameResponse& reward, int wholeSeconds) {
    if (MiniGameScoreScreen* screen = scoreScreen.Get())
        screen->Setup(wholeSeconds, score, reward);
    // The rewards are items now; the screens that list items read them again.
    if (PlayfabManager* manager = PlayfabManager::Instance())
        manager->UpdatePlayerInventory();
}

} // namespace game
