#pragma once

#include "engine/Selectable.h"
#include "engine/UiEvent.h"

namespace engine {

// A value between minValue and maxValue.
class Slider : public Selectable {
public:
    // Set directly by scene builders before a value; afterwards use SetRange so the value follows.
    float minValue = 0;
    float maxValue = 1;
    // Values are rounded to whole numbers (from the next set on).
    bool wholeNumbers = false;

    // Raised once when the stored value changes, with the new value.
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (NaN counts as its low end), rounded when wholeNumbers.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // The value's place in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Sets the range and clamps the value into it, raising a change when it moved.
    void SetRange(float min, float max);

    // Brings a value left outside the range the builder set back into it, quietly.
    void Awake() override { SetValueWithoutNotify(value_); }

private:
    void Set(float value, bool notify);
    float value_ = 0;
};

} // namespace engine
