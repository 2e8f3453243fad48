#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The rock-paper-scissors overlay that decides who moves first in an arena game: the pick state with
// its buttons and timer bar, and the result state with both picks and whose turn comes first. The
// battle interface binds the picks to the game-server command and runs its timers.
class PickOrderView : public engine::Behaviour {
public:
    static constexpr const char* kFirstTurn = "First_Turn";
    static constexpr const char* kSecondTurn = "Second_Turn";
    static constexpr const char* kDraw = "Draw";

    // The pick sent is a button's position here, and the server's picks choose sprites by position.
    std::vector<engine::Handle<engine::Button>> rockPaperScissorsButtons;
    engine::Handle<engine::Object> rockPaperScissorsView;
    engine::Handle<engine::Object> rockPaperScissorsPickView;
    engine::Handle<engine::Object> rockPaperScissorsResultView;
    engine::Handle<engine::Text> rockPaperScissorsResultText; // shows the translation of ResultTerm()
    engine::Handle<engine::Image> rockPaperScissorsResultSlot1;
    engine::Handle<engine::Image> rockPaperScissorsResultSlot2;
    std::vector<std::string> rockPaperScissorsResultSprites;
    engine::Handle<engine::Image> timerBar;

    // Shows or hides the overlay, always in the pick state.
    void DisplayRockPaperScissors(bool state);
    // Pick button i plays "Click" and, in the game modes Arena and Lobby only, runs action(i).
    void AssignChooseRockPaperScissors(std::function<void(int)> action);
    // The picks must be positions of rockPaperScissorsResultSprites (IsPick).
    void DisplayRockPaperScissorsResults(int firstIndex, int secondIndex, bool winner, bool draw);
    void UpdateTimerBar(float fillAmount);

    bool IsPick(int index) const;
    const std::string& ResultTerm() const { return resultTerm; }

    // The overlay under parent, hidden, with the pick buttons Rock, Paper and Scissors in that order.
    static PickOrderView& Build(engine::Object& parent);

private:
    std::string resultTerm;
};

} // namespace game
