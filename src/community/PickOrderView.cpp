/*
 * Switches the overlay between its pick and result states and passes on the player's pick. Build
 * creates it hidden, AssignChooseRockPaperScissors binds the buttons, DisplayRockPaperScissors
 * opens the pick state and DisplayRockPaperScissorsResults replaces the buttons with both picks
 * and the outcome. A pick is a list position throughout, so the buttons and the result sprites
 * must keep the same order.
 */
#include "community/PickOrderView.h"

#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"

namespace game {

using engine::Handle;
using engine::Object;
using protocol::GameMode;

using engine::Show;

// The inner views are reset even when hiding, so the overlay does not reopen on an old result.
void PickOrderView::DisplayRockPaperScissors(bool state) {
    Show(rockPaperScissorsView, state);
    Show(rockPaperScissorsPickView, true);
    Show(rockPaperScissorsResultView, false);
}

void PickOrderView::AssignChooseRockPaperScissors(std::function<void(int)> action) {
    for (std::size_t i = 0; i < rockPaperScissorsButtons.size(); ++i) {
        engine::Button* button = rockPaperScissorsButtons[i].Get();
        if (!button)
            continue;
        // Binding again replaces the earlier action; without this line one click would run both.
        button->onClick.RemoveAllListeners();
        // The position is captured by value, so the second button, Paper, reports 1.
        button->onClick.AddListener([action, index = static_cast<int>(i)] {
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlayVFXSound("Click", false);
            // The mode is read at the click and not at the binding, so a mode set in between
            // counts.
            const GameMode mode = *MainNetworkManager::gameMode;
            if ((mode == GameMode::Arena || mode == GameMode::Lobby) && action)
                action(index);
        });
    }
}

// The sign is tested first, because a negative index cast to size_t becomes a huge number. With
// three sprites 0 to 2 are accepted, while -1 and 3 are not.
bool PickOrderView::IsPick(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < rockPaperScissorsResultSprites.size();
}

void PickOrderView::DisplayRockPaperScissorsResults(int firstIndex, int secondIndex, bool winner, bool draw) {
    // A position outside the list leaves the slot's picture as it was instead of reading past the
    // vector.
    if (engine::Image* slot = rockPaperScissorsResultSlot1.Get(); slot && IsPick(firstIndex))
        slot->sprite = rockPaperScissorsResultSprites[firstIndex];
    if (engine::Image* slot = rockPaperScissorsResultSlot2.Get(); slot && IsPick(secondIndex))
        slot->sprite = rockPaperScissorsResultSprites[secondIndex];
    // A draw outranks winner: with both true the term is kDraw. The term is stored even when there
    // is no text widget to show it.
    resultTerm = draw ? kDraw : winner ? kFirstTurn : kSecondTurn;
    if (engine::Text* text = rockPaperScissorsResultText.Get())
        text->text = engine::Engine::Current().localization().Translate(resultTerm);
    Show(rockPaperScissorsView, true);
    Show(rockPaperScissorsPickView, false);
    Show(rockPaperScissorsResultView, true);
}

void PickOrderView::UpdateTimerBar(float fillAmount) {
    if (engine::Image* bar = timerBar.Get())
        bar->SetFillAmount(fillAmount);
}

PickOrderView& PickOrderView::Build(Object& parent) {
    Object& root = parent.AddChild("PickOrderView");
    auto& view = root.AddComponent<PickOrderView>();
    Object& overlay = engine::MakePanel(root, "RockPaperScissorsView");
    Object& pick = overlay.AddChild("PickView");
    engine::MakeText(pick, "Title", "Pick to decide who moves first");
    for (const char* name : {"Rock", "Paper", "Scissors"})
        view.rockPaperScissorsButtons.emplace_back(&engine::MakeButton(pick, name, name));
    view.timerBar = Handle<engine::Image>(&engine::MakeBar(pick, "TimerBar", 1));
    Object& result = overlay.AddChild("ResultView");
    view.rockPaperScissorsResultSlot1 = Handle<engine::Image>(&engine::MakeImage(result, "Slot1", ""));
    view.rockPaperScissorsResultSlot1->described = true;
    view.rockPaperScissorsResultSlot2 = Handle<engine::Image>(&engine::MakeImage(result, "Slot2", ""));
    view.rockPaperScissorsResultSlot2->described = true;
    view.rockPaperScissorsResultText = Handle<engine::Text>(&engine::MakeText(result, "ResultText", ""));
    view.rockPaperScissorsResultSprites = {"Rock", "Paper", "Scissors"};
    // With the result view off inside the hidden overlay, showing the overlay alone already gives
    // the pick state.
    result.SetActive(false);
    overlay.SetActive(false);
    view.rockPaperScissorsView = Handle<Object>(&overlay);
    view.rockPaperScissorsPickView = Handle<Object>(&pick);
    view.rockPaperScissorsResultView = Handle<Object>(&result);
    return view;
}

} // namespace game
