/*
 * Turns one toggle into a level entry whose look and tap depend on the progress held by
 * PuzzleMaster. Setup derives the state and registers one matching listener through OnSwitchedOn;
 * UnlockLevel later moves the same button from sale to bought without a new Setup. Both paths hand
 * the level's record from InMemoryDataBase to the screen's callbacks, so the button itself neither
 * buys nor opens anything.
 */
#include "world/PuzzleButton.h"

#include "core/InMemoryDataBase.h"
#include "core/SoundManager.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "world/PuzzleMaster.h"

namespace game {

void PuzzleButton::Setup(std::int32_t level, engine::ToggleGroup* toggleGroup, OnClick onClick,
                         OnUnlock unlockedLevel) {
    puzzleLevel = level;
    engine::Write(puzzleLevelText, std::to_string(level));
    engine::Toggle* toggle = puzzleButton.Get();
    // Without a toggle only the number is written, and state_ keeps its earlier value.
    if (!toggle)
        return;
    toggle->SetGroup(toggleGroup);
    // Setup may run again on the same button; a listener left over would fire along with the new
    // one.
    toggle->onValueChanged.RemoveAllListeners();
    const PuzzleMaster* master = PuzzleMaster::instance();
    const std::int32_t process = master ? master->GetLastPuzzleLevel() : 0;
    const bool bought = master && master->GetLevelUnlockedState();
    // With progress 3, levels 1 to 3 are cleared, level 4 is bought or for sale, and 5 onwards are
    // out of reach. Without a PuzzleMaster progress counts as 0, so level 1 is for sale.
    if (level <= process)
        state_ = State::Cleared;
    else if (level == process + 1)
        state_ = bought ? State::Bought : State::ForSale;
    else
        state_ = State::OutOfReach;

    const bool open = state_ == State::Cleared || state_ == State::Bought;
    engine::Show(underworldLevelLocked, !open);
    engine::Show(key, state_ == State::ForSale);
    engine::Show(cage, state_ == State::OutOfReach);
    toggle->interactable = state_ != State::OutOfReach;
    switch (state_) {
    case State::Cleared:
    case State::Bought: {
        const bool activeRewards = state_ == State::Bought;
        OnSwitchedOn([this, onClick, activeRewards] { Choose(onClick, activeRewards); });
        break;
    }
    case State::ForSale:
        OnSwitchedOn([this, unlockedLevel] {
            if (!unlockedLevel)
                return;
            // Looked up at the tap, not in Setup; a level without a record is offered at cost 0.
            const auto info = InMemoryDataBase::GetUnderworldLevelInfo(puzzleLevel);
            unlockedLevel(puzzleLevel, info ? info->levelCost : 0, this);
        });
        break;
    case State::OutOfReach:
        break;
    }
}

// The cage needs no change here, since Setup has already hidden it for a level that is for sale.
void PuzzleButton::UnlockLevel(OnClick onClick) {
    state_ = State::Bought;
    engine::Show(underworldLevelLocked, false);
    engine::Show(key, false);
    if (engine::Toggle* toggle = puzzleButton.Get()) {
        toggle->interactable = true;
        // Drops the sale listener, which would otherwise open the buy window again on the next
        // tap.
        toggle->onValueChanged.RemoveAllListeners();
    }
    OnSwitchedOn([this, onClick] { Choose(onClick, true); });
    if (onClick) {
        const auto info = InMemoryDataBase::GetUnderworldLevelInfo(puzzleLevel);
        onClick(puzzleLevel, info ? info->levelCost : 0, info ? info->levelName : "",
                info ? info->levelDescription : "", true, this);
    }
}

void PuzzleButton::Choose(const OnClick& onClick, bool activeRewards) {
    if (!onClick)
        return;
    const auto info = InMemoryDataBase::GetUnderworldLevelInfo(puzzleLevel);
    onClick(puzzleLevel, info ? info->levelCost : 0, info ? info->levelName : "",
            info ? info->levelDescription : "", activeRewards, this);
}

void PuzzleButton::OnSwitchedOn(std::function<void()> action) {
    engine::Toggle* toggle = puzzleButton.Get();
    if (!toggle)
        return;
    // The toggle also reports being switched off, as when another toggle of its group takes over;
    // that must neither play the sound nor choose the level.
    toggle->onValueChanged.AddListener([action](bool on) {
        if (!on)
            return;
        SoundManager::PlayEffect("Select");
        action();
    });
}

void PuzzleButton::BuildTemplate(engine::Object& root) {
    auto& button = root.AddComponent<PuzzleButton>();
    engine::Toggle& toggle = engine::MakeToggle(root, "Level", "0", false);
    button.puzzleButton = &toggle;
    if (engine::Object* label = toggle.gameObject().Find("Label"))
        button.puzzleLevelText = label->GetComponent<engine::Text>();
    // Key and cage sit under the lock object, so hiding the lock hides whichever of them is on.
    engine::Object& lock = root.AddChild("Lock");
    button.underworldLevelLocked = &lock;
    button.key = &engine::MakeImage(lock, "Key", "Key").gameObject();
    button.cage = &engine::MakeImage(lock, "Cage", "Cage").gameObject();
}

} // namespace game
