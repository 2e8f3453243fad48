#pragma once

#include "protocol/Enumerations.h"

#include <string>

namespace protocol {

// The enumeration's own name of a game mode ("Stage"), or its number for a value this build does not
// list.
std::string GameModeName(GameMode mode);

} // namespace protocol
