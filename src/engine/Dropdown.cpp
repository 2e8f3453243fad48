/*
 * Keeps the chosen index consistent with the option list: both public setters meet in Set, and a
 * change is counted for the scene before listeners hear of it.
 */
#include "engine/Dropdown.h"

#include "engine/Changes.h"

#include <algorithm>

namespace engine {

void Dropdown::Set(int value, bool notify) {
    const int last = static_cast<int>(options.size()) - 1;
    // With no options last is -1, and the inner max keeps the bounds valid at 0..0. With three
    // options, 7 becomes 2.
    const int next = std::clamp(value, 0, std::max(last, 0));
    if (next == value_)
        return;
    value_ = next;
    NoteChange();
    if (notify)
        onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(std::vector<std::string> texts) {
    options.reserve(options.size() + texts.size());
    for (auto& text : texts)
        options.push_back({std::move(text), {}});
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
}

std::string Dropdown::captionText() const {
    // options is public and may have shrunk since the index was set.
    if (value_ < 0 || static_cast<std::size_t>(value_) >= options.size())
        return {};
    return options[static_cast<std::size_t>(value_)].text;
}

} // namespace engine
