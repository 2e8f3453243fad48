/*
 * Creates, feeds and tears down ENet hosts. Listen and Connect take the same path: initialise
 * ENet, resolve the address, create the host, set its size limits and hand it to an EnetHost,
 * whose destructor destroys it. Send needs only a peer and queues the message; Flush pushes out
 * what is queued without waiting for the next service of the host.
 */
#include "platform/netlib/EnetHost.h"

#include "platform/netlib/Framing.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <string>

namespace platform::netlib {

namespace {

// ENet's global set-up; on the platforms this runs on there is nothing to undo.
bool EnsureEnet() {
    // The static runs enet_initialize on the first call only and keeps its outcome, so a failed
    // set-up is not tried again.
    static const bool initialized = enet_initialize() == 0;
    return initialized;
}

engine::Result<ENetAddress> Resolve(std::string_view address, std::uint16_t port) {
    ENetAddress resolved{};
    // ENet wants a null-terminated string, which a string_view does not promise.
    const std::string host(address);
    // A numeric address needs no lookup; a name may block the main thread while it resolves.
    if (enet_address_set_host_ip(&resolved, host.c_str()) != 0 &&
        enet_address_set_host(&resolved, host.c_str()) != 0)
        return engine::Error{fmt::format("cannot resolve the address \"{}\"", host)};
    resolved.port = port;
    return resolved;
}

// A little room over the largest message for the frame's id.
void Limit(ENetHost* host, std::size_t maxMessageBytes) {
    // With the default limit of 65536 bytes a packet may have 65552, and 64 times that, 4195328
    // bytes, may wait for delivery.
    host->maximumPacketSize = maxMessageBytes + 16;
    host->maximumWaitingData = 64 * (maxMessageBytes + 16);
}

} // namespace

engine::Result<std::unique_ptr<EnetHost>> EnetHost::Listen(std::string_view address, std::uint16_t port,
                                                           std::size_t maxPeers,
                                                           std::size_t maxMessageBytes) {
    if (!EnsureEnet())
        return engine::Error{"ENet could not be initialised"};
    auto resolved = Resolve(address, port);
    if (!resolved)
        return engine::Error{resolved.error()};
    // One channel; the two zeros leave the bandwidth unlimited.
    ENetHost* host = enet_host_create(&resolved.value(), maxPeers, 1, 0, 0);
    if (!host)
        return engine::Error{fmt::format("cannot listen on {}:{}", address, port)};
    Limit(host, maxMessageBytes);
    return std::unique_ptr<EnetHost>(new EnetHost(host));
}

engine::Result<std::unique_ptr<EnetHost>> EnetHost::Connect(std::string_view address, std::uint16_t port,
                                                            std::size_t maxMessageBytes, ENetPeer** peer) {
    if (!EnsureEnet())
        return engine::Error{"ENet could not be initialised"};
    auto resolved = Resolve(address, port);
    if (!resolved)
        return engine::Error{resolved.error()};
    // Without an address the host takes no incoming connections.
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host)
        return engine::Error{"cannot create a client host"};
    Limit(host, maxMessageBytes);
    // Owned before connecting, so the error return below destroys the host. A peer that is not
    // null means only that the attempt has begun.
    auto owned = std::unique_ptr<EnetHost>(new EnetHost(host));
    *peer = enet_host_connect(host, &resolved.value(), 1, 0);
    if (!*peer)
        return engine::Error{fmt::format("cannot connect to {}:{}", address, port)};
    return owned;
}

EnetHost::~EnetHost() {
    if (host_)
        enet_host_destroy(host_);
}

std::uint16_t EnetHost::port() const {
    // After listening on port 0 only the socket knows the port the system picked.
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0)
        return bound.port;
    return host_->address.port;
}

bool EnetHost::Send(ENetPeer* peer, std::uint16_t id, Payload body) {
    const Bytes frame = EncodeFrame(id, body);
    ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return false;
    // ENet takes over the packet only when the send succeeds; otherwise it must be destroyed here
    // or it leaks.
    if (enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetHost::Flush() {
    enet_host_flush(host_);
}

void PacketDeleter::operator()(ENetPacket* packet) const {
    enet_packet_destroy(packet);
}

} // namespace platform::netlib
