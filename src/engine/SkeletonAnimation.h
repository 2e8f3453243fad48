#pragma once

#include "engine/Behaviour.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

// A skeletal animation player standing for the runtime that animates a skeleton model: a skeleton
// asset, the skin it wears and one animation per track. Headless: it records what plays so tests and the
// front end can read it.
class SkeletonAnimation : public Behaviour {
public:
    struct Entry {
        int track = 0;
        std::string animation;
        bool loop = false;
        bool operator==(const Entry&) const = default;
    };

    // Name of the skeleton asset it animates.
    std::string skeletonData;
    // The skeleton's animations; an empty list accepts any name.
    std::vector<std::string> animations;
    // Played on track 0 when the component wakes, if set.
    std::string startingAnimation;
    bool startingLoop = true;

    void Awake() override;

    // Replaces what plays on track. An animation the skeleton does not have is refused (logged) and the
    // track keeps what it played.
    bool SetAnimation(int track, std::string animation, bool loop);
    // Empties track.
    void ClearTrack(int track);
    // The animation on track, or "" when it is empty.
    const std::string& CurrentAnimation(int track = 0) const;
    bool IsLooping(int track = 0) const;

    const std::string& skin() const { return skin_; }
    void SetSkin(std::string skin) { skin_ = std::move(skin); }

    // Every accepted SetAnimation, in order.
    const std::vector<Entry>& played() const { return played_; }

private:
    std::map<int, Entry> tracks_;
    std::vector<Entry> played_;
    std::string skin_;
};

} // namespace engine
