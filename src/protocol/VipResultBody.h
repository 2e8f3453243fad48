#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// The reply of "GetClaimVipTimeWindow" and "ClaimWithdraw": the player's withdrawal window. remainTime
// is the moment the window ends (or, while it is closed, the next one ends) in the invariant form
// "M/d/yyyy h:mm:ss tt", UTC (engine::ToInvariantText); error with errorMessage is a refusal.
struct VipResultBody {
    std::int32_t vipLevel = 0;
    std::string remainTime;
    std::int32_t withdrawal = 0;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(VipResultBody, vipLevel, remainTime, withdrawal, error, errorMessage)

// The reply of "CalculateWalletPoints": the points of the wallet's tradable items, of its knights, of
// play, and their total.
struct VipPointsBody {
    std::int32_t totalPoints = 0;
    std::int32_t nftPoints = 0;
    std::int32_t knightPoints = 0;
    std::int32_t inGamePoints = 0;
};
RECORD_JSON(VipPointsBody, totalPoints, nftPoints, knightPoints, inGamePoints)

} // namespace protocol
