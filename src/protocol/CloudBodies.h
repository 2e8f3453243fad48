#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// Arguments and replies of the request layer's named scripts, sent and read as JSON text with the fields
// in this order.

// The argument of "RedeemCode".
struct CodeBody {
    std::string redeemCode;
};
RECORD_JSON(CodeBody, redeemCode)

// The item a redeemed code granted.
struct CodeResultMessage {
    std::string itemId;
    std::int32_t amount = 0;
    std::string itemName;
};
RECORD_JSON(CodeResultMessage, itemId, amount, itemName)

// The reply of "RedeemCode".
struct ResultBody {
    bool error = false;
    std::string errorMessage;
    CodeResultMessage message;
};
RECORD_JSON(ResultBody, error, errorMessage, message)

// The argument of "SubstractCurrency": currenyKey is a currency's two-letter code ("GD").
struct SubtractCurrenyBody {
    std::int32_t amount = 0;
    std::string currenyKey;
};
RECORD_JSON(SubtractCurrenyBody, amount, currenyKey)

// The argument of "MutePlayer".
struct BanBody {
    std::string playerId;
    std::int32_t hours = 0;
    std::string reason;
};
RECORD_JSON(BanBody, playerId, hours, reason)

// The argument of "StartChapter" (progress empty) and "UpdateCampaign" (progress "1").
struct ChapterBody {
    std::string name;
    std::string progress;
};
RECORD_JSON(ChapterBody, name, progress)

} // namespace protocol
