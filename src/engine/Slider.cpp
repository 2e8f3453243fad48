/*
 * Funnels every value change through Set, which orders the limits, clamps, rounds and notifies
 * only on a real change.
 */
#include "engine/Slider.h"

#include "engine/Changes.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::Set(float value, bool notify) {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float next = std::isnan(value) ? low : std::clamp(value, low, high);
    // Rounding could leave the range, so limits shrink to whole numbers: in 0.5..3.5, 3.5 rounds
    // to 4 and is clamped to 3. The max keeps the bounds ordered when no whole number fits.
    if (wholeNumbers)
        next = std::clamp(std::round(next), std::ceil(low), std::max(std::ceil(low), std::floor(high)));
    if (next == value_)
        return;
    value_ = next;
    NoteChange();
    if (notify)
        onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue)
        return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    const float t = std::isnan(normalized) ? 0.0f : std::clamp(normalized, 0.0f, 1.0f);
    // Works for reversed limits too: from 10 to 0, 0.25 gives 7.5.
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::SetRange(float min, float max) {
    minValue = min;
    maxValue = max;
    SetValue(value_);
}

} // namespace engine
