/*
 * Stores a clamped fill amount and counts a change, even for an equal value.
 */
#include "engine/Image.h"

#include "engine/Changes.h"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount = amount >= 0 ? std::min(amount, 1.0f) : 0.0f;
    NoteChange();
}

} // namespace engine
