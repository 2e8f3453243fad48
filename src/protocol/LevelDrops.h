#pragma once

#include "engine/Json.h"
#include "protocol/DroppedRewards.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// A stage's reward: experience, gold, magic runes and the drops beyond them.
struct RewardBody {
    std::int32_t exp = 0;
    std::int32_t goldDrop = 0;
    std::int32_t magicRunceDrop = 0;
    std::vector<DroppedRewards> extraDrops;
};
RECORD_JSON(RewardBody, exp, goldDrop, magicRunceDrop, extraDrops)

// A reply that lists the rewards of stages, or refuses with its message.
struct LevelDrops {
    std::vector<RewardBody> drops;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(LevelDrops, drops, error, errorMessage)

} // namespace protocol
