#pragma once

#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// The caps a hosted backend puts on what a client may write into a player's data, and the check of the
// texts a request carries. Every figure here is the sandbox's own choice (the README names them):
//
// - at most kMaxKeysPerCall keys in one write ("InvalidParams");
// - at most kMaxValueBytes bytes in one value ("DataLengthExceeded");
// - at most kMaxBytesPerOwner bytes of keys and values in all the data of one kind that one player (or
//   one character) holds ("DataLengthExceeded"); a write that shrinks data already past it is let
//   through, so a player can always make room.
//
// Keys and values must be valid UTF-8 ("InvalidParams"): no hosted service's JSON request can carry
// anything else. A refused write changes nothing. Pure functions, safe from any thread.
class DataLimits {
public:
    static constexpr std::size_t kMaxKeysPerCall = 10;
    static constexpr std::size_t kMaxValueBytes = 32 * 1024;
    static constexpr std::size_t kMaxBytesPerOwner = 512 * 1024;

    using Write = std::vector<std::pair<std::string, std::string>>;

    // Why writing data over stored is refused, or nothing when it may be written. emptyRemoves: an
    // empty value removes its key (player data) instead of being kept as an empty text (character data).
    static std::optional<platform::backend::BackendError>
    CheckWrite(const platform::backend::UserData& stored, const Write& data, bool emptyRemoves);

    // Every text of value (strings and member names, at any depth) is valid UTF-8.
    static bool ValidTexts(const engine::Json& value);
};

} // namespace sandbox
