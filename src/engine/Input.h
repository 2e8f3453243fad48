#pragma once

#include "engine/Vector.h"

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyCode { Escape, Return, Space, Backspace };

// One finger on the screen during a frame.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };

    int fingerId = 0;
    Vector2 position;
    Phase phase = Phase::Began;
    // How far the finger moved since the last frame.
    Vector2 deltaPosition;
    // Taps in quick succession at this spot, this one included (2 for the second tap of a double tap).
    int tapCount = 1;
};

// The keys and touches of the device as the game reads them in a frame. The platform (or a test, or the
// front end's `back` command) reports what happened between frames; BeginFrame makes it the input of
// the frame that starts, so every behaviour of that frame sees the same keys and touches.
class Input {
public:
    // A key went down since the last frame. Two presses before a frame are one press.
    void PressKey(KeyCode key);
    // The key went down just before this frame; true for that one frame only.
    bool GetKeyDown(KeyCode key) const;

    // The same for the named virtual buttons of the input settings ("Fire1" is the primary tap or click).
    void PressButton(std::string name);
    bool GetButtonDown(std::string_view name) const;

    // The fingers of the next frame (replaced, not added to; none unless reported again).
    void SetTouches(std::vector<Touch> touches);
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The touch at index of this frame; a bad index is logged and gives a default Touch.
    Touch GetTouch(int index) const;

    Vector2 mousePosition;

    // Called by the engine at the start of every frame.
    void BeginFrame();

private:
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Backspace) + 1;
    static bool Known(KeyCode key) { return static_cast<std::size_t>(key) < kKeyCount; }

    std::array<bool, kKeyCount> pressed_{}; // since the last frame
    std::array<bool, kKeyCount> down_{};    // in this frame
    std::set<std::string, std::less<>> pressedButtons_;
    std::set<std::string, std::less<>> downButtons_;
    std::vector<Touch> pendingTouches_;
    std::vector<Touch> touches_;
};

} // namespace engine
