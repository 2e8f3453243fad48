#pragma once

#include "engine/Json.h"

#include <string>

namespace protocol {

// The argument of the hosted function "MintItem": the linked address, the item's catalogue id and its
// chain id.
struct MintRequest {
    std::string walletAddress;
    std::string itemId;
    std::string cryptoId;
};
RECORD_JSON(MintRequest, walletAddress, itemId, cryptoId)

// The reply of "MintItem": result is the localisation term of the success message.
struct MintResult {
    std::string result;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(MintResult, result, error, errorMessage)

// One past mint of the read-only player data "TransactionHistory" ({"Items":[...]}); status "1" is a
// success, anything else a failure; cryptoId is an item id of the item database.
struct TransactionHistory {
    std::string hash;
    std::string timeStamp;
    std::string status;
    std::string address;
    std::string cryptoId;
};
RECORD_JSON(TransactionHistory, hash, timeStamp, status, address, cryptoId)

} // namespace protocol
