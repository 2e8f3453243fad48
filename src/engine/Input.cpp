/*
 * Gathers key presses, buttons and touches as pending input, which BeginFrame turns into what the
 * getters report for one frame.
 */
#include "engine/Input.h"

#include "engine/Log.h"

#include <utility>

namespace engine {

void Input::PressKey(KeyCode key) {
    if (Known(key))
        pressed_[static_cast<std::size_t>(key)] = true;
}

bool Input::GetKeyDown(KeyCode key) const {
    return Known(key) && down_[static_cast<std::size_t>(key)];
}

void Input::PressButton(std::string name) {
    pressedButtons_.insert(std::move(name));
}

bool Input::GetButtonDown(std::string_view name) const {
    return downButtons_.find(name) != downButtons_.end();
}

void Input::SetTouches(std::vector<Touch> touches) {
    // Replaces touches still pending, unlike presses, which add up until the next frame.
    pendingTouches_ = std::move(touches);
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        Log::Error("Input.GetTouch: no touch at index {} ({} this frame)", index, touchCount());
        return {};
    }
    return touches_[static_cast<std::size_t>(index)];
}

void Input::BeginFrame() {
    // The exchange empties the pending side, so a press made during a frame shows in the next one
    // and then lapses.
    down_ = std::exchange(pressed_, {});
    downButtons_ = std::exchange(pressedButtons_, {});
    touches_ = std::exchange(pendingTouches_, {});
}

} // namespace engine
