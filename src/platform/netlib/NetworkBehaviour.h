#pragma once

#include "engine/Behaviour.h"
#include "platform/netlib/NetTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform::netlib {

class Client;
class NetworkIdentity;

// The base of a behaviour on a networked object (one with a NetworkIdentity), on the client. It
// registers the handlers of its targeted calls by function hash, usually in its constructor or Awake,
// and sends its commands through the client that spawned it. Everything runs on the main thread; the
// handlers run inside the client's per-frame poll.
class NetworkBehaviour : public engine::Behaviour {
public:
    // The object's network id; 0 while it is not spawned.
    NetId netId() const;
    // Spawned by a client, which says this connection owns it (the local player's agent).
    bool isOwned() const;
    bool isSpawned() const;
    // Position among the object's network behaviours: the envelope's component index.
    std::uint8_t componentIndex() const { return componentIndex_; }
    NetworkIdentity* identity() const { return identity_; }

    // Sends a command of this behaviour on the reliable channel. Refused, with a log line, when the
    // object is not spawned, the client is not connected, the object is not owned by this client or
    // the client is not ready yet.
    bool SendCommand(std::uint16_t functionHash, std::string_view name, Payload payload);

    // The object was spawned by a client (netId and ownership are set), and it is about to be
    // unspawned (destroyed by the server, or the client stopped).
    virtual void OnStartClient() {}
    virtual void OnStopClient() {}

    enum class CallOutcome { Applied, UnknownHash, Refused };
    // Runs the handler of a targeted call; the client dispatches through this.
    CallOutcome InvokeTargetCall(std::uint16_t functionHash, Payload payload, std::string& reason,
                                 std::string& name) const;

protected:
    // Registers the handler of a targeted call; a later registration of the same hash replaces it.
    void RegisterTargetCall(std::uint16_t functionHash, std::string name, TargetCallHandler handler);

private:
    friend class NetworkIdentity;
    struct TargetCall {
        std::string name;
        TargetCallHandler handler;
    };
    NetworkIdentity* identity_ = nullptr; // set while spawned
    std::uint8_t componentIndex_ = 0;
    std::map<std::uint16_t, TargetCall> targetCalls_;
};

} // namespace platform::netlib
