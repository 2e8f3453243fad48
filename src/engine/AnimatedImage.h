#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace engine {

// A player of an animated picture (a GIF), known by the address it plays. While it plays nothing it
// shows its still surface, texture. Like the other widgets it only holds the names of what it draws.
class AnimatedImage : public Behaviour {
public:
    std::string address; // what it plays; empty when none
    std::string texture; // the still surface shown while it plays nothing (e.g. a blank "EmptyBG")
    bool playing = false;

    // Plays address from its first frame, in place of whatever played before.
    void Play(std::string address);
    // Plays nothing; the still surface shows again.
    void Stop();
};

} // namespace engine
