#pragma once
#include "engine/Behaviour.h"
#include <string>
namespace engine {
class AnimatedImage : public Behaviour {
public:
    std::string address;
    std::string texture;
    bool playing = false;
    void Play(std::string a) { address = std::move(a); playing = true; }
    void Stop() { playing = false; address.clear(); }
};
} // namespace engine
