#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::netlib {

// Names a networked object on both ends; 0 is none.
using NetId = std::uint32_t;
// Names one client connection on the server; 0 is none.
using ConnectionId = std::uint32_t;

using Bytes = std::vector<std::uint8_t>;
// Bytes of a received message; valid only during the handler's call.
using Payload = std::span<const std::uint8_t>;

// A handler's answer to a message: nothing when it was applied, else why it was refused. A handler must
// read the whole message before it changes anything, so a refused message leaves no trace; the layer
// logs the reason and closes the link to the peer that sent it.
using Refusal = std::optional<std::string>;

using ClientMessageHandler = std::function<Refusal(Payload body)>;
using ServerMessageHandler = std::function<Refusal(ConnectionId from, Payload body)>;
// A command's handler on the server: the sender (who owns the object) and the call's payload.
using CommandHandler = std::function<Refusal(ConnectionId from, Payload payload)>;
// A targeted call's handler on a client's behaviour.
using TargetCallHandler = std::function<Refusal(Payload payload)>;

// The link's one state on the client.
enum class ClientState {
    Idle,           // not started, or stopped
    Connecting,     // waiting for the transport to connect
    Authenticating, // connected; the authenticator has not answered yet
    LoadingScene,   // authenticated; loading the scene the server chose
    Ready,          // authenticated, the server's scene is loaded and the server was told so
};

// The first reason the link ended; later ones are not reported.
enum class DisconnectCause {
    ClosedByUs,     // Stop was called
    ClosedByServer, // the server closed the link (also after refusing a message of ours)
    Refused,        // authentication was refused, by our authenticator or by the server
    TimedOut,       // no connection or no authentication answer in time, or the transport timed out
    BadMessage,     // a message from the server failed to decode or could not be applied
};

std::string_view ToString(ClientState state);
std::string_view ToString(DisconnectCause cause);

} // namespace platform::netlib
