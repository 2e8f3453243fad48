/*
 * Plays clips by opening entries in the engine's audio record and keeping their indexes. One index
 * stands for the main play, which a new Play replaces, and a list holds the one-shots, which may
 * overlap. Being disabled or destroyed closes whatever is still open.
 */
#include "engine/AudioSource.h"

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"

#include <algorithm>

namespace engine {

AudioSource::~AudioSource() {
    // A source that never got OnDisable (destroyed before its object woke) still leaves no play open.
    if (Engine::CurrentOrNull() && (play_ || !oneShots_.empty()))
        Stop();
}

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled())
        return true;
    Log::Warning("Can't play the audio source on '{}': it is disabled or its object inactive",
                 gameObject().name());
    return false;
}

float AudioSource::EffectiveVolume(float scale) const {
    // Volume 0.5 at scale 3 gives 1.5, held to 1.
    return mute ? 0.0f : std::clamp(volume * scale, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!CanPlay())
        return;
    Audio& audio = Engine::Current().audio();
    // play_ stays set after a clip ends by itself; Audio::Stop ignores such a play.
    if (play_)
        audio.Stop(*play_);
    play_ = audio.Start(gameObject().name(), clip, EffectiveVolume(1), loop);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !CanPlay())
        return;
    Audio& audio = Engine::Current().audio();
    // Drops ended one-shots here, so the list does not grow with each one played.
    std::erase_if(oneShots_, [&audio](std::size_t index) { return !audio.IsPlaying(index); });
    oneShots_.push_back(audio.Start(gameObject().name(), oneShot, EffectiveVolume(volumeScale), false));
}

void AudioSource::Stop() {
    Audio& audio = Engine::Current().audio();
    if (play_)
        audio.Stop(*play_);
    for (std::size_t index : oneShots_)
        audio.Stop(index);
    play_.reset();
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const Audio& audio = Engine::Current().audio();
    if (play_ && audio.IsPlaying(*play_))
        return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&audio](std::size_t index) { return audio.IsPlaying(index); });
}

void AudioSource::SetVolume(float value) {
    // Written so that NaN fails the comparison and becomes 0.
    volume = value >= 0 ? std::min(value, 1.0f) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

} // namespace engine
