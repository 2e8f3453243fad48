#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Object;
class Text;
class Toggle;
class ToggleGroup;
} // namespace engine

namespace game {

// One underworld level in the screen's row of toggles. Its look and tap follow the player's progress:
// a cleared or bought level is chosen by a tap, the next level is for sale (the tap opens the buy
// window), a level further on is caged and cannot be tapped.
class PuzzleButton : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/PuzzleButton";

    enum class State { Cleared, Bought, ForSale, OutOfReach };

    // (level, cost, levelName, levelDescription, activeRewards, button): activeRewards is false for a
    // cleared level and true for a bought one.
    using OnClick = std::function<void(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                       bool, PuzzleButton*)>;
    // (level, cost, button) of the level for sale.
    using OnUnlock = std::function<void(std::int32_t, std::int32_t, PuzzleButton*)>;

    std::int32_t puzzleLevel = 0; // from 1
    engine::Handle<engine::Object> underworldLevelLocked;
    engine::Handle<engine::Object> key;
    engine::Handle<engine::Object> cage;
    engine::Handle<engine::Toggle> puzzleButton;
    engine::Handle<engine::Text> puzzleLevelText;

    // Joins the group and takes the look and tap of the level's state (an earlier tap action goes).
    void Setup(std::int32_t level, engine::ToggleGroup* toggleGroup, OnClick onClick, OnUnlock unlockedLevel);
    // After a purchase: open, tappable, chosen at once through onClick, and chosen again on every tap.
    void UnlockLevel(OnClick onClick);

    State state() const { return state_; }

    static void BuildTemplate(engine::Object& root);

private:
    void Choose(const OnClick& onClick, bool activeRewards);
    void OnSwitchedOn(std::function<void()> action);

    State state_ = State::OutOfReach;
};

} // namespace game
