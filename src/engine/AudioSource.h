#pragma once

#include "engine/Behaviour.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

struct AudioClip;

// Plays clips into the engine's audio record (engine.audio()).
class AudioSource : public Behaviour {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    // Plays each time it is enabled on an active object.
    bool playOnAwake = false;

    ~AudioSource() override;

    // Records a play of clip with the current volume (0 when muted) and loop, cutting the one this
    // source played before. On a disabled source or an inactive object it logs a warning instead.
    void Play();
    // A play of another clip, once, at volume * volumeScale, beside the current one; Stop cuts it too.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
    // Cuts every play of this source.
    void Stop();
    // Some play of this source still sounds.
    bool isPlaying() const;
    // Clamped to 0..1; plays already started keep the volume they started with.
    void SetVolume(float value);

    void OnEnable() override;
    void OnDisable() override { Stop(); }

private:
    bool CanPlay() const;
    float EffectiveVolume(float scale) const;

    std::optional<std::size_t> play_;
    std::vector<std::size_t> oneShots_;
};

} // namespace engine
