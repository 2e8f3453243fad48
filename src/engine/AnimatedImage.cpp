#include "engine/AnimatedImage.h"

#include <utility>

namespace engine {

void AnimatedImage::Play(std::string what) {
    address = std::move(what);
    playing = !address.empty();
}

void AnimatedImage::Stop() {
    address.clear();
    playing = false;
}

} // namespace engine
