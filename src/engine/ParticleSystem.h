#pragma once

#include "engine/Behaviour.h"

namespace engine {

// An effect that plays or not; headless, so only whether and how often it played is kept.
class ParticleSystem : public Behaviour {
public:
    // Plays each time it is enabled on an active object.
    bool playOnAwake = true;

    void Play();
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Calls of Play so far, counting those of playOnAwake.
    int playCount() const { return playCount_; }

    void OnEnable() override;
    // An effect on a hidden object stops, as a deactivated one does.
    void OnDisable() override { Stop(); }

private:
    bool playing_ = false;
    int playCount_ = 0;
};

} // namespace engine
