/*
 * Keeps the current entry of each track in a map and appends accepted requests to a separate log.
 * The starting animation passes through the same checks as later calls, and clearing a track
 * leaves the log untouched.
 */
#include "engine/SkeletonAnimation.h"

#include "engine/Log.h"

#include <algorithm>

namespace engine {

void SkeletonAnimation::Awake() {
    if (!startingAnimation.empty())
        SetAnimation(0, startingAnimation, startingLoop);
}

bool SkeletonAnimation::SetAnimation(int track, std::string animation, bool loop) {
    if (animation.empty() || track < 0) {
        Log::Error("SkeletonAnimation: no animation named \"{}\" on track {}", animation, track);
        return false;
    }
    if (!animations.empty() &&
        std::find(animations.begin(), animations.end(), animation) == animations.end()) {
        Log::Error("SkeletonAnimation: skeleton \"{}\" has no animation \"{}\"", skeletonData, animation);
        return false;
    }
    Entry entry{track, std::move(animation), loop};
    // Copied here because the log takes the entry by move next.
    tracks_[track] = entry;
    played_.push_back(std::move(entry));
    return true;
}

void SkeletonAnimation::ClearTrack(int track) {
    tracks_.erase(track);
}

const std::string& SkeletonAnimation::CurrentAnimation(int track) const {
    // Static, so the returned reference outlives the call when the track is empty. For a filled
    // track it refers into the map and is valid until ClearTrack.
    static const std::string kNone;
    auto found = tracks_.find(track);
    return found == tracks_.end() ? kNone : found->second.animation;
}

bool SkeletonAnimation::IsLooping(int track) const {
    auto found = tracks_.find(track);
    return found != tracks_.end() && found->second.loop;
}

} // namespace engine
