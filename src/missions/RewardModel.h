#pragma once

#include "core/AssetsManager.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace game {

// One line of the reward pop-up: a plain value, copied into the queue.
struct RewardModel {
    AssetsManager::Sprite reward; // the picture
    std::string name;
    std::int32_t amount = 0; // shown as "x{0}"
    bool glow = false;       // a special reward (as a rule a tradable item): glow and another sound
    bool operator==(const RewardModel&) const = default;
};

// The lines still to show, first in first out. Callers hand the pop-up their own queue, shared, and see
// it emptied as the player steps through it.
using RewardQueue = std::deque<RewardModel>;
using SharedRewardQueue = std::shared_ptr<RewardQueue>;

} // namespace game
