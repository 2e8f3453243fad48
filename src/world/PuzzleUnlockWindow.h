#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <functional>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// The window that sells the next underworld level for orbs.
class PuzzleUnlockWindow : public engine::Behaviour {
public:
    static constexpr const char* kNotEnoughOrbs = "Not Enough Orbs! You can find orbs in arena chests";

    engine::Handle<engine::Text> requiredOrbsText;
    std::int32_t level = 0;
    std::int32_t cost = 0;
    std::function<void()> onUnlock; // what follows an accepted purchase

    void Setup(std::int32_t level, std::int32_t cost, std::function<void()> onUnlock);
    // The buy button: too few orbs is a pop-up and nothing is sent; an accepted purchase closes the
    // window and runs onUnlock; a refused or failed one leaves the window open.
    void UnlockLevel();
    void Close();

    // The hidden window under parent.
    static PuzzleUnlockWindow& Build(engine::Object& parent);
};

} // namespace game
