#pragma once

#include "engine/Json.h"

#include <cstdint>

namespace protocol {

// The reply of the hosted function "RewardMiniGame" (argument: the whole seconds a finished puzzle
// took, as a JSON number): the stars earned and the reward items granted for them. A refusal answers
// the ResponseBody shape {error true, errorMessage} instead.
struct RewardMiniGameResponse {
    std::int32_t stars = 0;
    std::int32_t silverBullets = 0;
    std::int32_t woodenStakes = 0;
};
RECORD_JSON(RewardMiniGameResponse, stars, silverBullets, woodenStakes)

} // namespace protocol
