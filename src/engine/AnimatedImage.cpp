/*
 * Records which picture plays and reports each call through NoteChange; playing an empty address
 * counts as stopped.
 */
#include "engine/AnimatedImage.h"

#include "engine/Changes.h"

#include <utility>

namespace engine {

void AnimatedImage::Play(std::string what) {
    address = std::move(what);
    playing = !address.empty();
    NoteChange();
}

void AnimatedImage::Stop() {
    address.clear();
    playing = false;
    NoteChange();
}

} // namespace engine
