#pragma once

#include "engine/Json.h"

#include <string>

namespace game {

// A status message of the town's news, held as JSON text in a news item's body: the name of its row's
// icon sprite, the line under its title and its whole text.
struct StatusMessage {
    std::string messageType;
    std::string messageHint;
    std::string messageBody;
    bool operator==(const StatusMessage&) const = default;
};
RECORD_JSON(StatusMessage, messageType, messageHint, messageBody)

} // namespace game
