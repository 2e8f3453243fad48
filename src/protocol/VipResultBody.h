#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// The reply of "GetClaimVipTimeWindow" and "ClaimWithdraw": the player's withdrawal window. remainTime
// is the backend's own text of the time left; error with errorMessage is a refusal.
struct VipResultBody {
    std::int32_t vipLevel = 0;
    std::string remainTime;
    std::int32_t withdrawal = 0;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(VipResultBody, vipLevel, remainTime, withdrawal, error, errorMessage)

} // namespace protocol
