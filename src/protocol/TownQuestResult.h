#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// The reply of the town-quest scripts: the active quest's index (-1: none), when its reward can be claimed
// (an invariant date text in UTC, "" without an active quest), whether its advert was used, and whether
// the reward is due now. error with errorMessage is a refusal.
struct TownQuestResult {
    std::string endTimeReward;
    std::int32_t activeQuest = -1;
    bool watchAd = false;
    bool reward = false;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(TownQuestResult, endTimeReward, activeQuest, watchAd, reward, error, errorMessage)

} // namespace protocol
