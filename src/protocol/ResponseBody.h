#pragma once

#include "engine/Json.h"

#include <string>

namespace protocol {

// The usual reply of a hosted function: the payload as JSON text, or a refusal to show.
struct ResponseBody {
    std::string result;
    bool error = false;
    std::string errorMessage;
};
RECORD_JSON(ResponseBody, result, error, errorMessage)

// The argument of the access check and of the session claim.
struct AccessBody {
    std::string deviceID;
};
RECORD_JSON(AccessBody, deviceID)

} // namespace protocol
