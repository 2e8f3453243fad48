#pragma once

#include "engine/Result.h"
#include "platform/netlib/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// How the networking layer frames what it carries. Everything goes on ENet channel 0, reliable and
// ordered, one message per ENet packet:
//
//     message id   unsigned 16-bit, little-endian
//     body         the rest of the packet, as the message id says
//
// The game's own messages (its authentication messages, 0x1AAF and 0x4B2F) are bodies under ids the
// game registers handlers for. The layer's own messages use the reserved block 0xFF00..0xFF0F, which no
// handler may register:
//
//     0xFF01 scene      server -> client   text scene name; empty: stay in the current scene
//     0xFF02 ready      client -> server   empty; the client has loaded the server's scene
//     0xFF03 spawn      server -> client   u32 netId, u8 kind (0 scene object, 1 template),
//                                          u8 owned (0 or 1), text path (scene object path or template)
//     0xFF04 destroy    server -> client   u32 netId
//     0xFF05 command    client -> server   call envelope
//     0xFF06 target     server -> client   call envelope
//     0xFF07 ping       client -> server   u32 sequence
//     0xFF08 pong       server -> client   u32 sequence, echoed
//
// A call envelope is the game's: u32 netId, u8 component index (the position of the behaviour among the
// object's network behaviours), u16 function hash, u32 payload length, then the payload. A text here
// is a u16 byte count and the bytes, at most kMaxNameBytes. All numbers are little-endian. A body
// with bytes left over, a count past the end or an unknown id is a malformed message.
namespace platform::netlib {

inline constexpr std::uint16_t kFirstReservedMessageId = 0xFF00;
inline constexpr std::uint16_t kLastReservedMessageId = 0xFF0F;
inline constexpr std::uint16_t kSceneMessageId = 0xFF01;
inline constexpr std::uint16_t kReadyMessageId = 0xFF02;
inline constexpr std::uint16_t kSpawnMessageId = 0xFF03;
inline constexpr std::uint16_t kDestroyMessageId = 0xFF04;
inline constexpr std::uint16_t kCommandMessageId = 0xFF05;
inline constexpr std::uint16_t kTargetCallMessageId = 0xFF06;
inline constexpr std::uint16_t kPingMessageId = 0xFF07;
inline constexpr std::uint16_t kPongMessageId = 0xFF08;

constexpr bool IsReservedMessageId(std::uint16_t id) {
    return id >= kFirstReservedMessageId && id <= kLastReservedMessageId;
}

// Logs and returns false for an id of the reserved block, which the game may not use; end names the
// side ("Client", "Server") in the log line.
bool CheckGameMessageId(std::string_view end, std::uint16_t id);

// The longest scene name or object path the layer carries.
inline constexpr std::size_t kMaxNameBytes = 1024;
// The largest message either end sends or accepts, unless its options say otherwise.
inline constexpr std::size_t kDefaultMaxMessageBytes = 64 * 1024;

// The codes an end closes the link with (ENet's disconnect data), so that the other end can tell why.
// 0 is what ENet reports when the transport timed out.
inline constexpr std::uint32_t kCloseTimedOut = 0;
inline constexpr std::uint32_t kCloseNormal = 1;
inline constexpr std::uint32_t kCloseRefused = 2;
inline constexpr std::uint32_t kCloseBadMessage = 3;
inline constexpr std::uint32_t kCloseAuthenticationTimedOut = 4;

struct Frame {
    std::uint16_t id = 0;
    Payload body; // within the packet
};

struct CallEnvelope {
    NetId netId = 0;
    std::uint8_t componentIndex = 0;
    std::uint16_t functionHash = 0;
    Payload payload; // within the body
};

enum class SpawnKind : std::uint8_t {
    SceneObject = 0, // an object of the client's loaded scenes, found by its path of names
    Template = 1,    // a new object from a registered template
};

struct SpawnMessage {
    NetId netId = 0;
    SpawnKind kind = SpawnKind::SceneObject;
    bool owned = false; // the receiving connection owns it
    std::string path;
};

Bytes EncodeFrame(std::uint16_t id, Payload body);
engine::Result<Frame> DecodeFrame(Payload packet);

Bytes EncodeEnvelope(const CallEnvelope& envelope);
engine::Result<CallEnvelope> DecodeEnvelope(Payload body);

// Fails for a path longer than kMaxNameBytes.
engine::Result<Bytes> EncodeSpawn(const SpawnMessage& spawn);
engine::Result<SpawnMessage> DecodeSpawn(Payload body);

// A scene name, a ready report (empty name is not used there), netIds and ping sequences.
engine::Result<Bytes> EncodeName(std::string_view name);
engine::Result<std::string> DecodeName(Payload body);
Bytes EncodeNumber(std::uint32_t number);
engine::Result<std::uint32_t> DecodeNumber(Payload body);
engine::Result<std::monostate> DecodeEmpty(Payload body);

} // namespace platform::netlib
