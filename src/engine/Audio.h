#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Clock;

// A sound the client can play, known by name.
struct AudioClip {
    std::string name;
    double length = 1.0; // seconds
};

// The engine's audio: the clips by name, and a record of everything played, so tests can see what
// sounded. Headless: nothing is heard. Times are real seconds of the engine clock, since sound runs
// whatever the time scale.
class Audio {
public:
    static constexpr double kDefaultClipLength = 1.0;

    struct PlayRecord {
        std::string source; // the name of the source's object
        std::string clip;   // "" for none
        float volume = 1;   // as it started: 0 when muted
        bool loop = false;
        double startTime = 0;
        // When a Stop, a later Play, or disabling or destroying the source cut it; empty while it plays
        // and for a play that ran to its end.
        std::optional<double> stopTime;
    };

    explicit Audio(const Clock& clock) : clock_(clock) {}
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The clip of that name, registered with the default length on first use; nullptr for "". The
    // pointer stays valid for the engine's life.
    const AudioClip* Clip(std::string_view name);
    // Registers the clip if needed. Plays that already started keep the length they started with.
    void SetClipLength(std::string_view name, double seconds);

    // Every play so far, in the order they started.
    const std::vector<PlayRecord>& plays() const { return plays_; }
    // The plays still sounding: not stopped, with a clip, and looping or within the clip's length.
    std::vector<PlayRecord> Playing() const;

private:
    friend class AudioSource;
    // Records a play starting now; returns its index.
    std::size_t Start(std::string source, const AudioClip* clip, float volume, bool loop);
    // Cuts the play now, unless it already ended.
    void Stop(std::size_t index);
    bool IsPlaying(std::size_t index) const;
    double Now() const;

    const Clock& clock_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    std::vector<PlayRecord> plays_;
    std::vector<double> lengths_; // of each play's clip as it started; 0 for none
};

} // namespace engine
