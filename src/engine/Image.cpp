#include "engine/Image.h"

#include <algorithm>

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount = amount >= 0 ? std::min(amount, 1.0f) : 0.0f;
}

} // namespace engine
