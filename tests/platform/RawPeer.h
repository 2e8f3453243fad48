/*
 * Owns one ENet host and talks to one peer through it. Make stores the object in the caller's
 * vector and registers Service with the engine's pollers, so events arrive only while frames run:
 * they set the flags and fill received, which tests wait on. Send and SendRaw need a peer, and a
 * listener has none until its connect event.
 */
#pragma once

// A bare ENet end that speaks whatever bytes a test gives it, to play a misbehaving server or client
// against the real ones. It is serviced by the engine's frame loop like them.
#include "engine/Engine.h"
#include "platform/netlib/Framing.h"

#include <enet/enet.h>

#include <cstdint>
#include <vector>

namespace net_test {

class RawPeer {
public:
    // Listens on any free loopback port (a server), or connects to port (a client).
    static RawPeer* Listen(std::vector<std::unique_ptr<RawPeer>>& keep) { return Make(keep, 0, true); }
    static RawPeer* ConnectTo(std::vector<std::unique_ptr<RawPeer>>& keep, std::uint16_t port) {
        return Make(keep, port, false);
    }

    // The poller goes first, since its callback holds a raw pointer to this object and its host.
    ~RawPeer() {
        engine::Engine::Current().pollers.Remove(token_);
        if (host_)
            enet_host_destroy(host_);
    }

    // Listen binds port 0 and lets the system choose, so the real port has to be read back from
    // the socket.
    std::uint16_t port() const {
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        return bound.port;
    }

    // ENet copies the bytes into its packet; the flush sends it now instead of on the next frame.
    void SendRaw(const std::vector<std::uint8_t>& packet) {
        ENetPacket* out = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, 0, out);
        enet_host_flush(host_);
    }
    void Send(std::uint16_t id, const std::vector<std::uint8_t>& body) {
        SendRaw(platform::netlib::EncodeFrame(id, platform::netlib::Payload(body.data(), body.size())));
    }

    // Frames received, by message id, in order.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> received;
    bool connected = false;
    bool disconnected = false;
    std::uint32_t closeCode = 0;

private:
    RawPeer() = default;
    static RawPeer* Make(std::vector<std::unique_ptr<RawPeer>>& keep, std::uint16_t port, bool listen) {
        auto peer = std::unique_ptr<RawPeer>(new RawPeer());
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        if (listen) {
            peer->host_ = enet_host_create(&address, 4, 1, 0, 0);
        } else {
            peer->host_ = enet_host_create(nullptr, 1, 1, 0, 0);
            peer->peer_ = enet_host_connect(peer->host_, &address, 1, 0);
        }
        RawPeer* raw = peer.get();
        // The lambda keeps the object's heap address, which stays the same when the unique_ptr
        // moves into keep or the vector grows.
        peer->token_ = engine::Engine::Current().pollers.Add([raw] { raw->Service(); });
        keep.push_back(std::move(peer));
        return raw;
    }
    void Service() {
        ENetEvent event;
        // A timeout of 0 never blocks the frame; the loop drains all that is waiting.
        while (host_ && enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                peer_ = event.peer;
                connected = true;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::vector<std::uint8_t> bytes(event.packet->data,
                                                event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                // The first two bytes are the id, low byte first: 0x1A, 0x0F gives 0x0F1A.
                // Anything shorter is dropped.
                if (bytes.size() >= 2)
                    received.emplace_back(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)),
                                          std::vector<std::uint8_t>(bytes.begin() + 2, bytes.end()));
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                closeCode = event.data;
            }
        }
        if (host_)
            enet_host_flush(host_);
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    engine::EventToken token_;
};

} // namespace net_test
