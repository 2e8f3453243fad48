#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Scene;
struct AudioClip;
} // namespace engine

namespace game {

// A named effect clip.
struct VFXClip {
    const engine::AudioClip* audioClip = nullptr;
    std::string clipName;
};

// The client's one sound service: the background music on one source, and short effects, each on its
// own copy of the effect source, by name or from a clip the caller brings. Every effect call returns a
// stop action. A clean-up routine removes the oldest effect source every half second of real time, so
// an effect lasts about half a second unless stopped before. The three sound settings live in local
// preferences. Kept across scenes.
class SoundManager : public engine::Behaviour, public engine::SingleInstance<SoundManager> {
public:
    using StopAction = std::function<void()>;

    static constexpr const char* kSoundSetting = "SoundSetting";
    static constexpr const char* kBackgroundSetting = "SoundBackgroundSetting";
    static constexpr const char* kSfxSetting = "SoundSFXSetting";

    engine::Handle<engine::AudioSource> backgroundAudioSource;
    engine::Handle<engine::AudioSource> vfxAudioSource; // template of every effect source
    std::vector<VFXClip> vFXClips;

    void Awake() override;
    void Start() override;

    StopAction PlayVFXSound(const std::string& clipName, bool loop);
    // Plays the named effect once through the running sound service; nothing while there is none.
    static void PlayEffect(const std::string& clipName);
    StopAction PlayVFXSound(const engine::AudioClip* clip, bool loop);
    void KillVFX(engine::Handle<engine::AudioSource> source);
    void ChangeBackgoundMusic(const engine::AudioClip* clip);

    void UpdateSetting(bool active);
    void UpdateBackgroundVolume(float volume);
    void UpdateSFXVolume(float volume);
    bool GetSoundState() const;
    float GetMusicValue() const;
    float GetSFXValue() const;

    // Effect sources not yet removed, oldest first (destroyed ones included until the clean-up).
    std::size_t PlayingCount() const { return vfxPlaying.size(); }

    // The service's object tree, with the named clips, as the first scene holds it.
    static SoundManager& Build(engine::Scene& scene);
    // The names of the effects the client plays.
    static const std::vector<std::string>& EffectNames();

private:
    StopAction Play(const engine::AudioClip* clip, bool loop);
    engine::Routine CleanUp();

    std::deque<engine::Handle<engine::AudioSource>> vfxPlaying;
};

} // namespace game
