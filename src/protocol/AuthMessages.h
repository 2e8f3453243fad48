#pragma once

#include "protocol/FunctionHash.h"
#include "protocol/WireCodec.h"
#include "protocol/WireTypes.h"

#include <cstdint>

// The two network messages of the authenticator, each under the function hash of its type's full name.
namespace protocol {

// Client to server, right after the link is up.
struct AuthRequestMessage {
    static constexpr std::uint16_t kMessageId = 0x1AAF; // "AuthGameLift+AuthRequestMessage"

    Text PlayerSessionId;
    Text PlayerId;
    bool operator==(const AuthRequestMessage&) const = default;
};
// Wire order (structure): PlayerSessionId, PlayerId.
RECORD_WIRE_STRUCT(AuthRequestMessage, PlayerSessionId, PlayerId)

// Server to client: Code kAcceptedCode accepts the session; any other code refuses it, and Message is
// only for the log.
struct AuthResponseMessage {
    static constexpr std::uint16_t kMessageId = 0x4B2F; // "AuthGameLift+AuthResponseMessage"
    static constexpr std::uint8_t kAcceptedCode = 100;

    std::uint8_t Code = 0;
    Text Message;
    bool operator==(const AuthResponseMessage&) const = default;
};
// Wire order (structure): Code (byte), Message.
RECORD_WIRE_STRUCT(AuthResponseMessage, Code, Message)

} // namespace protocol
