/*
 * Plays music and short effects through two audio sources wired in by Build: the music source is
 * reused for each track, the effect source only serves as a template. Both PlayVFXSound overloads
 * end in Play, which queues a handle to each new copy in vfxPlaying. CleanUp, started by Start,
 * takes handles off that queue, while KillVFX destroys a copy early and leaves its entry there.
 * The settings methods write the preferences first and then the sources; the getters read the
 * preferences alone.
 */
#include "core/SoundManager.h"

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace game {

using engine::AudioClip;
using engine::AudioSource;
using engine::Handle;
using engine::Log;

namespace {
engine::Prefs& Preferences() {
    return engine::Engine::Current().prefs();
}
} // namespace

void SoundManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, true);
}

void SoundManager::Start() {
    // Each of these calls writes back the value it has just read, so on a first run the defaults,
    // sound on and both volumes at 1, become stored settings.
    UpdateSetting(Preferences().GetInt(kSoundSetting, 1) == 1);
    UpdateBackgroundVolume(Preferences().GetFloat(kBackgroundSetting, 1));
    UpdateSFXVolume(Preferences().GetFloat(kSfxSetting, 1));
    StartRoutine(CleanUp());
}

void SoundManager::PlayEffect(const std::string& clipName) {
    if (SoundManager* sound = Instance())
        sound->PlayVFXSound(clipName, false);
}

SoundManager::StopAction SoundManager::PlayVFXSound(const std::string& clipName, bool loop) {
    const AudioClip* clip = nullptr;
    for (const VFXClip& entry : vFXClips) {
        if (entry.clipName == clipName) {
            clip = entry.audioClip;
            break;
        }
    }
    // A name without a clip still gets its silent source, queued and cleaned up like any other.
    StopAction stop = Play(clip, loop);
    if (!stop) {
        Log::Error("Couldn't find the sound clip of name {}", clipName);
        return [] {};
    }
    return stop;
}

SoundManager::StopAction SoundManager::PlayVFXSound(const AudioClip* clip, bool loop) {
    // Unlike the overload that takes a name, this one refuses a null clip before a source is
    // created.
    StopAction stop = clip ? Play(clip, loop) : StopAction{};
    if (!stop) {
        Log::Error("{} vfx clip was null", clip ? clip->name : std::string());
        // The caller still gets an action it can call without testing it first.
        return [] {};
    }
    return stop;
}

SoundManager::StopAction SoundManager::Play(const AudioClip* clip, bool loop) {
    // An empty action is the sign of failure that both PlayVFXSound overloads test for; it is
    // returned only when the template is gone.
    AudioSource* effectTemplate = vfxAudioSource.Get();
    if (!effectTemplate)
        return {};
    engine::Object& copy = gameObject().AddChild(effectTemplate->gameObject().name());
    copy.transform().localPosition = {};
    copy.transform().localEulerAngles = {};
    auto& source = copy.AddComponent<AudioSource>();
    // The volume is taken once, here, so a later settings change reaches new effects but not the
    // copies already playing.
    source.SetVolume(effectTemplate->volume);
    source.clip = clip;
    source.loop = loop;
    source.Play();
    Handle<AudioSource> handle(&source);
    vfxPlaying.push_back(handle);
    // The action captures handles, not pointers, because a caller may keep it after the copy or
    // the manager has been destroyed.
    Handle<SoundManager> self(this);
    return [self, handle] {
        if (SoundManager* manager = self.Get())
            manager->KillVFX(handle);
    };
}

void SoundManager::KillVFX(Handle<AudioSource> source) {
    AudioSource* alive = source.Get();
    // A copy already marked for destruction counts as gone, so calling a stop action twice, or
    // after the clean-up, logs an error and changes nothing.
    if (!alive || alive->gameObject().IsDestroying()) {
        Log::Error(
            "Couldn't find the audiosource to kill due to the object of type AudioSource has been destroyed");
        return;
    }
    engine::Destroy(alive->gameObject());
}

void SoundManager::ChangeBackgoundMusic(const AudioClip* clip) {
    AudioSource* music = backgroundAudioSource.Get();
    if (!clip || !music) {
        Log::Error("{} background clip was null", clip ? clip->name : std::string());
        return;
    }
    music->clip = clip;
    music->Play();
}

void SoundManager::UpdateSetting(bool active) {
    Preferences().SetInt(kSoundSetting, active ? 1 : 0);
    if (AudioSource* music = backgroundAudioSource.Get())
        music->SetVolume(active ? 0.5f : 0.0f);
    if (AudioSource* effects = vfxAudioSource.Get())
        effects->SetVolume(active ? 1.0f : 0.0f);
}

void SoundManager::UpdateBackgroundVolume(float volume) {
    Preferences().SetFloat(kBackgroundSetting, volume);
    // Full music volume is half of the source's scale: a setting of 0.8 is stored as 0.8 and plays
    // at 0.4.
    if (AudioSource* music = backgroundAudioSource.Get())
        music->SetVolume(volume * 0.5f);
}

void SoundManager::UpdateSFXVolume(float volume) {
    Preferences().SetFloat(kSfxSetting, volume);
    if (AudioSource* effects = vfxAudioSource.Get())
        effects->SetVolume(volume);
}

bool SoundManager::GetSoundState() const {
    return Preferences().GetInt(kSoundSetting, 1) == 1;
}

float SoundManager::GetMusicValue() const {
    return Preferences().GetFloat(kBackgroundSetting, 0);
}

float SoundManager::GetSFXValue() const {
    return Preferences().GetFloat(kSfxSetting, 0);
}

engine::Routine SoundManager::CleanUp() {
    for (;;) {
        // Each pass removes one entry, so three effects started together on an empty queue go
        // after about 0.5, 1.0 and 1.5 seconds. An entry whose copy was stopped early still uses
        // up a pass.
        co_await engine::WaitWhile{[this] { return vfxPlaying.empty(); }};
        co_await engine::WaitForSecondsRealtime{0.5};
        co_await engine::EndOfFrame{};
        if (vfxPlaying.empty())
            continue;
        Handle<AudioSource> oldest = vfxPlaying.front();
        vfxPlaying.pop_front();
        if (AudioSource* source = oldest.Get(); source && !source->gameObject().IsDestroying())
            engine::Destroy(source->gameObject());
    }
}

const std::vector<std::string>& SoundManager::EffectNames() {
    static const std::vector<std::string> names{
        "Click", "Popup",        "Buy",        "Select",    "Error",        "Win",
        "Lose",  "CurrencyGain", "LevelingUp", "ChestOpen", "Notification", "CardSelect",
        "Emote", "Skill",        "Equip",      "UnEquip",   "Spin",         "RewardSpin"};
    return names;
}

SoundManager& SoundManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("SoundManager");
    auto& manager = root.AddComponent<SoundManager>();
    auto& music = root.AddChild("BackgroundMusic").AddComponent<AudioSource>();
    music.loop = true;
    engine::Object& effectObject = root.AddChild("VFXSource");
    auto& effect = effectObject.AddComponent<AudioSource>();
    effectObject.SetActive(false); // a template: copies play, it does not
    manager.backgroundAudioSource = Handle<AudioSource>(&music);
    manager.vfxAudioSource = Handle<AudioSource>(&effect);
    engine::Audio& audio = engine::Engine::Current().audio();
    // Each clip is stored under the name it is fetched by, so a name added to EffectNames can be
    // looked up by PlayVFXSound with no other change here.
    for (const std::string& name : EffectNames())
        manager.vFXClips.push_back({audio.Clip(name), name});
    return manager;
}

} // namespace game
