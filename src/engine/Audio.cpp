/*
 * Keeps a registry of clips and a log of plays, and works out from the clock which plays still
 * sound. Start appends an entry and returns its index, which stays valid because entries are never
 * removed; Stop and IsPlaying take that index. Nothing marks a natural end: it is computed on each
 * query.
 */
#include "engine/Audio.h"

#include "engine/Clock.h"

#include <algorithm>

namespace engine {

const AudioClip* Audio::Clip(std::string_view name) {
    if (name.empty())
        return nullptr;
    auto it = clips_.find(name);
    if (it == clips_.end())
        it = clips_
                 .emplace(std::string(name),
                          std::make_unique<AudioClip>(AudioClip{std::string(name), kDefaultClipLength}))
                 .first;
    return it->second.get();
}

void Audio::SetClipLength(std::string_view name, double seconds) {
    if (name.empty())
        return;
    // Registers the clip first, so the find below cannot miss.
    Clip(name);
    clips_.find(name)->second->length = std::max(seconds, 0.0);
}

std::vector<Audio::PlayRecord> Audio::Playing() const {
    std::vector<PlayRecord> playing;
    for (std::size_t i = 0; i < plays_.size(); ++i)
        if (IsPlaying(i))
            playing.push_back(plays_[i]);
    return playing;
}

std::size_t Audio::Start(std::string source, const AudioClip* clip, float volume, bool loop) {
    PlayRecord record;
    record.source = std::move(source);
    record.clip = clip ? clip->name : std::string();
    record.volume = volume;
    record.loop = loop;
    record.startTime = Now();
    plays_.push_back(std::move(record));
    // Kept in step with plays_, one length per entry, because both are read by the same index.
    lengths_.push_back(clip ? clip->length : 0.0);
    return plays_.size() - 1;
}

void Audio::Stop(std::size_t index) {
    // A play that already ended keeps an empty stopTime.
    if (IsPlaying(index))
        plays_[index].stopTime = Now();
}

bool Audio::IsPlaying(std::size_t index) const {
    if (index >= plays_.size())
        return false;
    const PlayRecord& record = plays_[index];
    if (record.stopTime || record.clip.empty())
        return false;
    // The epsilon: a clip of 1 s has ended after 60 frames of 1/60 s, whatever their rounding.
    return record.loop || Now() + kTimeEpsilon < record.startTime + lengths_[index];
}

double Audio::Now() const {
    return clock_.realtimeSinceStartup();
}

} // namespace engine
