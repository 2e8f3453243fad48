#pragma once

#include "engine/Result.h"
#include "platform/netlib/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace platform::netlib {

// One ENet host with a single channel (0, reliable and ordered), owned by a Client or a Server and used
// on the main thread only. ENet keeps its own wall-clock timers; the owner services the host once a
// frame with a zero time-out and flushes what it queued at the end of the frame.
class EnetHost {
public:
    // A host that accepts up to maxPeers connections on address:port (port 0: any free port).
    static engine::Result<std::unique_ptr<EnetHost>>
    Listen(std::string_view address, std::uint16_t port, std::size_t maxPeers, std::size_t maxMessageBytes);
    // A host with one outgoing peer connecting to address:port.
    static engine::Result<std::unique_ptr<EnetHost>> Connect(std::string_view address, std::uint16_t port,
                                                             std::size_t maxMessageBytes, ENetPeer** peer);
    ~EnetHost();
    EnetHost(const EnetHost&) = delete;
    EnetHost& operator=(const EnetHost&) = delete;

    ENetHost* get() const { return host_; }
    std::uint16_t port() const;

    // Queues one reliable message on channel 0; false when ENet refuses it.
    static bool Send(ENetPeer* peer, std::uint16_t id, Payload body);
    void Flush();

private:
    explicit EnetHost(ENetHost* host) : host_(host) {}
    ENetHost* host_ = nullptr;
};

// Frees an ENet packet when it goes out of scope.
struct PacketDeleter {
    void operator()(ENetPacket* packet) const;
};
using PacketPtr = std::unique_ptr<ENetPacket, PacketDeleter>;

} // namespace platform::netlib
