#pragma once

#include "engine/Selectable.h"
#include "engine/UiEvent.h"

#include <string>
#include <vector>

namespace engine {

// A choice of one option out of a list; value is the index of the chosen option.
class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        std::string image; // sprite name, "" for none
    };

    std::vector<OptionData> options;
    // Raised once per change of the chosen index, with the new index.
    UiEvent<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options (0 when there are none).
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }

    // Appends options with these texts; the chosen index stays.
    void AddOptions(std::vector<std::string> texts);
    // Removes every option and goes back to index 0, quietly.
    void ClearOptions();

    // The text of the chosen option, "" when there is none.
    std::string captionText() const;

private:
    void Set(int value, bool notify);
    int value_ = 0;
};

} // namespace engine
