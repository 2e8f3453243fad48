/*
 * Accepts clients over ENet, takes them through authentication and scene loading, and keeps their
 * view of the networked objects current. Poll drains the transport's events, then closes
 * connections whose deadline has passed; Flush pushes out what was queued. A connection moves from
 * OnConnect through Accept to HandleReady, and only from then on is it told about objects. While
 * the server runs, each close ends in Remove, which destroys the owned objects before raising the
 * event. Listeners and handlers may close connections themselves, so code that continues after
 * such a callback looks the connection up again by id.
 */
#include "platform/netlib/Server.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/netlib/EnetHost.h"
#include "platform/netlib/ServerAuthenticator.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <cstdint>

namespace platform::netlib {

namespace {

// The peer's data field holds the id itself, stored as a pointer value, not an address to follow.
// Ids start at 1, so a peer whose field is still null finds no connection.
ConnectionId PeerConnection(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

} // namespace

// Both callbacks capture this, so the server must stay at one address; the deleted copy operations
// also rule out moves.
Server::Server() : hooks_([this] { Poll(); }, [this] { Flush(); }) {}

// Tells the clients but raises no disconnected events, unlike Stop. The peers live inside the ENet
// host, so they are disconnected before it is released.
Server::~Server() {
    for (auto& [id, connection] : connections_)
        if (connection.peer)
            enet_peer_disconnect_now(connection.peer, kCloseNormal);
    host_.reset();
}

double Server::Now() const {
    return hooks_.Now();
}

bool Server::Start(ServerOptions options) {
    if (active()) {
        engine::Log::Error("Server start refused: it is running already");
        return false;
    }
    auto host =
        EnetHost::Listen(options.address, options.port, options.maxConnections, options.maxMessageBytes);
    if (!host) {
        engine::Log::Failure("Server could not start: {}", host.error());
        return false;
    }
    // Kept only after listening succeeded, so a failed start leaves the earlier options in place.
    options_ = std::move(options);
    host_ = std::move(host).value();
    // Read back from the host, because the requested port may be 0 for any free one.
    port_ = host_->port();
    // Called once the host is set, so the authenticator sees an active server.
    if (authenticator_)
        authenticator_->OnStartServer(*this);
    engine::Log::Message("Server listening on {}:{}", options_.address, port_);
    return true;
}

void Server::Stop() {
    if (!active())
        return;
    // Close erases from the connection map, so the loop runs over a copy of the ids.
    std::vector<ConnectionId> ids = connections();
    for (ConnectionId id : ids)
        Close(id, kCloseNormal);
    // Objects without an owner survive the closes above and go here. Handlers, the online scene
    // and the id counters stay, so a restarted server does not hand out old ids again.
    objects_.clear();
    host_.reset();
    engine::Log::Message("Server stopped");
}

void Server::Poll() {
    ENetEvent event;
    // A timeout of 0 keeps the frame from blocking. The host is tested on each pass because a
    // handler may have called Stop.
    while (host_ && enet_host_service(host_->get(), &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            // ENet leaves a received packet to its receiver. The payload is built on the packet's
            // own bytes, so the packet has to outlive OnReceive and the handlers it runs.
            const PacketPtr packet(event.packet);
            Connection* connection = Find(PeerConnection(event.peer));
            // The peer must still be the one this connection uses, and a refused connection gets
            // no further messages handled while it waits to close.
            if (connection && connection->peer == event.peer && !connection->closingSince)
                OnReceive(*connection, Payload(packet->data, packet->dataLength));
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (Connection* connection = Find(PeerConnection(event.peer));
                connection && connection->peer == event.peer) {
                connection->peer = nullptr;
                Remove(connection->id);
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // A copy of the ids, since Close erases entries during the loop.
    for (ConnectionId id : connections()) {
        // A listener of an earlier close may have closed this one too.
        const Connection* connection = Find(id);
        if (!connection)
            continue;
        // Tested before authentication, because Reject clears that flag too and would otherwise
        // let a refused connection count as timed out.
        if (connection->closingSince) {
            // Normally the disconnect event removes a refused connection first; this catches a
            // client that never completes it. With closingSince at 5.0 and the default grace of
            // 1.0, it is closed by the first poll from about 6.0 on. The epsilon absorbs rounding
            // in the clock.
            if (Now() - *connection->closingSince + engine::kTimeEpsilon >= options_.closeGraceSeconds)
                Close(id, kCloseRefused);
        } else if (!connection->authenticated && Now() - connection->connectedAt + engine::kTimeEpsilon >=
                                                     options_.authenticationTimeoutSeconds) {
            engine::Log::Warning("Server: connection {} did not authenticate within {} s; closing it", id,
                                 options_.authenticationTimeoutSeconds);
            Close(id, kCloseAuthenticationTimedOut);
        }
    }
}

void Server::Flush() {
    if (host_)
        host_->Flush();
}

// The pointer stays valid while other connections come and go, as map entries do not move, but
// dies when this connection is removed.
Server::Connection* Server::Find(ConnectionId connection) {
    const auto found = connections_.find(connection);
    return found == connections_.end() ? nullptr : &found->second;
}

const Server::Connection* Server::Find(ConnectionId connection) const {
    const auto found = connections_.find(connection);
    return found == connections_.end() ? nullptr : &found->second;
}

std::vector<ConnectionId> Server::connections() const {
    std::vector<ConnectionId> ids;
    for (const auto& [id, connection] : connections_)
        ids.push_back(id);
    return ids;
}

bool Server::IsAuthenticated(ConnectionId connection) const {
    const Connection* found = Find(connection);
    return found && found->authenticated;
}

bool Server::IsReady(ConnectionId connection) const {
    const Connection* found = Find(connection);
    return found && found->ready;
}

void Server::OnConnect(ENetPeer* peer) {
    // Ids only count up, so one kept after a disconnect does not find a later client that reuses
    // the same ENet peer.
    const ConnectionId id = nextConnection_++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    Connection& connection = connections_[id];
    connection.id = id;
    connection.peer = peer;
    connection.connectedAt = Now();
    engine::Log::Message("Server: connection {} arrived", id);
    connected.Raise(id);
    // A listener of connected may have closed the connection already.
    if (!Find(id))
        return;
    // The authenticator decides by calling Accept or Reject, now or later; without a decision the
    // timeout in Poll closes the connection.
    if (authenticator_)
        authenticator_->OnServerAuthenticate(*this, id);
    else
        Accept(id);
}

void Server::Accept(ConnectionId id) {
    Connection* connection = Find(id);
    if (!connection || connection->authenticated || connection->closingSince) {
        engine::Log::Warning("Server: accepting connection {} ignored: it is gone or decided already", id);
        return;
    }
    // Set before the event, so a listener can already spawn objects owned by this connection.
    connection->authenticated = true;
    authenticated.Raise(id);
    // Looked up again because a listener may have closed it. The scene is read after the event, so
    // a listener can still choose it with SetOnlineScene.
    if ((connection = Find(id))) {
        auto scene = EncodeName(onlineScene_);
        if (scene)
            SendLayerMessage(*connection, kSceneMessageId, scene.value());
        else
            engine::Log::Error("Server: online scene not sent: {}", scene.error());
    }
}

void Server::Reject(ConnectionId id) {
    Connection* connection = Find(id);
    if (!connection || connection->closingSince)
        return;
    engine::Log::Message("Server: connection {} refused", id);
    connection->authenticated = false;
    // From here Poll ignores the client's messages and counts the grace period. The entry stays in
    // the map until the disconnect event arrives or that period ends.
    connection->closingSince = Now();
    // Sent once what was queued before it, the refusal's answer, has arrived.
    if (connection->peer)
        enet_peer_disconnect_later(connection->peer, kCloseRefused);
}

void Server::Disconnect(ConnectionId id) {
    Close(id, kCloseNormal);
}

void Server::Close(ConnectionId id, std::uint32_t code) {
    Connection* connection = Find(id);
    if (!connection)
        return;
    if (connection->peer) {
        // This ENet call produces no local disconnect event, so the removal has to be done here.
        enet_peer_disconnect_now(connection->peer, code);
        connection->peer = nullptr;
    }
    Remove(id);
}

void Server::Remove(ConnectionId id) {
    // Erasing first makes a repeated close harmless: a listener that disconnects the same id again
    // finds nothing. It also keeps the destroy messages below from being addressed to this
    // connection.
    if (!connections_.erase(id))
        return;
    // Collected first, because Destroy erases from the map being walked. An object without an
    // owner never equals an id and is left alone.
    std::vector<NetId> owned;
    for (const auto& [netId, object] : objects_)
        if (object.owner == id)
            owned.push_back(netId);
    for (NetId netId : owned)
        Destroy(netId);
    engine::Log::Message("Server: connection {} closed", id);
    disconnected.Raise(id);
}

void Server::Refuse(Connection& connection, std::string_view reason) {
    engine::Log::Failure("Server refused a message from connection {}: {}; closing it", connection.id,
                         reason);
    // This erases the connection, so the caller's reference dangles afterwards; callers return at
    // once.
    Close(connection.id, kCloseBadMessage);
}

void Server::ChangeScene(std::string scene) {
    onlineScene_ = std::move(scene);
    auto body = EncodeName(onlineScene_);
    if (!body) {
        engine::Log::Error("Server: scene change not sent: {}", body.error());
        return;
    }
    for (auto& [id, connection] : connections_) {
        if (!connection.authenticated || connection.closingSince)
            continue;
        // Loading a scene starts the client's view afresh. Until it reports ready again it gets no
        // spawns, destroys or targeted calls; then HandleReady sends it the live objects under
        // their unchanged ids. Clients not yet authenticated are skipped, as Accept sends them the
        // scene.
        connection.ready = false;
        connection.observed.clear();
        SendLayerMessage(connection, kSceneMessageId, body.value());
    }
}

bool Server::RegisterHandler(std::uint16_t id, bool allowedBeforeAuthentication,
                             ServerMessageHandler handler) {
    if (!CheckGameMessageId("Server", id))
        return false;
    // A later registration of the same id replaces the earlier one.
    handlers_[id] = Handler{allowedBeforeAuthentication, std::move(handler)};
    return true;
}

void Server::UnregisterHandler(std::uint16_t id) {
    handlers_.erase(id);
}

bool Server::Send(ConnectionId id, std::uint16_t messageId, Payload body) {
    if (!CheckGameMessageId("Server", messageId))
        return false;
    // Authentication is not required, so an authenticator can answer a client it has not accepted
    // yet.
    Connection* connection = Find(id);
    if (!connection || !connection->peer) {
        engine::Log::Error("Server: message 0x{:04X} not sent: no connection {}", messageId, id);
        return false;
    }
    if (body.size() > options_.maxMessageBytes) {
        engine::Log::Error("Server: message 0x{:04X} of {} bytes is above the limit of {}", messageId,
                           body.size(), options_.maxMessageBytes);
        return false;
    }
    // A refusal by the transport is only logged, so true means the message passed the checks
    // above, not that it arrived.
    SendLayerMessage(*connection, messageId, body);
    return true;
}

// Skips the check for game message ids, which is how the server's own reserved messages get out.
void Server::SendLayerMessage(Connection& connection, std::uint16_t id, Payload body) {
    if (connection.peer && !EnetHost::Send(connection.peer, id, body))
        engine::Log::Error("Server: the transport refused message 0x{:04X} to connection {}", id,
                           connection.id);
}

NetId Server::SpawnSceneObject(std::string path, std::optional<ConnectionId> owner) {
    return Spawn(SpawnKind::SceneObject, std::move(path), owner);
}

NetId Server::SpawnTemplate(std::string path, std::optional<ConnectionId> owner) {
    return Spawn(SpawnKind::Template, std::move(path), owner);
}

NetId Server::Spawn(SpawnKind kind, std::string path, std::optional<ConnectionId> owner) {
    if (!active()) {
        engine::Log::Error("Server: spawn of \"{}\" refused: the server is not running", path);
        return 0;
    }
    if (path.empty() || path.size() > kMaxNameBytes) {
        engine::Log::Error("Server: spawn refused: the path must have 1 to {} bytes", kMaxNameBytes);
        return 0;
    }
    if (owner && !IsAuthenticated(*owner)) {
        engine::Log::Error("Server: spawn of \"{}\" refused: owner {} is not an authenticated connection",
                           path, *owner);
        return 0;
    }
    // Ids start at 1, which leaves 0 free to report a failed spawn.
    const NetId netId = nextNetId_++;
    Object& object = objects_[netId];
    object.kind = kind;
    object.path = std::move(path);
    object.owner = owner;
    // Clients that are not ready are passed over here and get the object from HandleReady.
    for (auto& [id, connection] : connections_)
        if (connection.ready && !connection.closingSince)
            SendSpawn(connection, netId, object);
    return netId;
}

void Server::SendSpawn(Connection& connection, NetId netId, const Object& object) {
    // The client learns only whether it is the owner itself, not who else is.
    auto body = EncodeSpawn(SpawnMessage{netId, object.kind, object.owner == connection.id, object.path});
    if (!body) {
        engine::Log::Error("Server: spawn of object {} not sent: {}", netId, body.error());
        return;
    }
    // Recorded only once the message could be encoded, since Destroy and SendTargetCall rely on
    // this set to know which clients were told of the object.
    connection.observed.insert(netId);
    SendLayerMessage(connection, kSpawnMessageId, body.value());
}

bool Server::Destroy(NetId netId) {
    if (!objects_.erase(netId))
        return false;
    const Bytes body = EncodeNumber(netId);
    // Erasing from the observed set also answers whether the client knew the object; those that
    // did not are sent nothing.
    for (auto& [id, connection] : connections_)
        if (connection.observed.erase(netId))
            SendLayerMessage(connection, kDestroyMessageId, body);
    return true;
}

bool Server::RegisterCommand(NetId netId, std::uint8_t componentIndex, std::uint16_t functionHash,
                             std::string name, CommandHandler handler) {
    const auto found = objects_.find(netId);
    if (found == objects_.end()) {
        engine::Log::Error("Server: command {} not registered: no object {}", name, netId);
        return false;
    }
    // Keyed by component and hash together, so two behaviours of one object can use the same hash.
    // The commands vanish with the object.
    found->second.commands[{componentIndex, functionHash}] = Command{std::move(name), std::move(handler)};
    return true;
}

bool Server::SendTargetCall(ConnectionId id, NetId netId, std::uint8_t componentIndex,
                            std::uint16_t functionHash, Payload payload) {
    Connection* connection = Find(id);
    if (!connection || !connection->ready || !connection->observed.contains(netId)) {
        engine::Log::Error("Server: targeted call 0x{:04X} refused: connection {} does not have object {}",
                           functionHash, id, netId);
        return false;
    }
    const Bytes body = EncodeEnvelope(CallEnvelope{netId, componentIndex, functionHash, payload});
    // The limit covers the whole encoded envelope, so the payload alone must stay somewhat below
    // it.
    if (body.size() > options_.maxMessageBytes) {
        engine::Log::Error("Server: targeted call 0x{:04X} of {} bytes is above the limit of {}",
                           functionHash, body.size(), options_.maxMessageBytes);
        return false;
    }
    SendLayerMessage(*connection, kTargetCallMessageId, body);
    return true;
}

void Server::OnReceive(Connection& connection, Payload packet) {
    // The limit applies to the body; the 2 extra bytes leave room for the 16-bit message id. A
    // limit of 100 lets a packet of 102 bytes through and refuses one of 103.
    if (packet.size() > options_.maxMessageBytes + 2)
        return Refuse(connection, fmt::format("a message of {} bytes is above the limit of {}", packet.size(),
                                              options_.maxMessageBytes));
    auto frame = DecodeFrame(packet);
    if (!frame)
        return Refuse(connection, frame.error());
    const std::uint16_t messageId = frame->id;
    const Payload body = frame->body;
    if (IsReservedMessageId(messageId)) {
        switch (messageId) {
        // Answered in any state, also before authentication.
        case kPingMessageId: {
            auto sequence = DecodeNumber(body);
            if (!sequence)
                return Refuse(connection, sequence.error());
            return SendLayerMessage(connection, kPongMessageId, EncodeNumber(*sequence));
        }
        case kReadyMessageId:
        case kCommandMessageId:
            if (!connection.authenticated)
                return Refuse(connection, fmt::format("message 0x{:04X} before authentication", messageId));
            if (messageId == kReadyMessageId)
                return HandleReady(connection, body);
            return HandleCommand(connection, body);
        // Reserved ids that only the server sends, such as a spawn, close the connection when a
        // client sends them.
        default:
            return Refuse(connection, fmt::format("message 0x{:04X} is not one a client sends", messageId));
        }
    }
    const auto found = handlers_.find(messageId);
    if (found == handlers_.end() || !found->second.handler)
        return Refuse(connection, fmt::format("no handler for message 0x{:04X}", messageId));
    if (!found->second.allowedBeforeAuthentication && !connection.authenticated)
        return Refuse(connection, fmt::format("message 0x{:04X} before authentication", messageId));
    // The id and handler are copied because the handler may close this connection or replace its
    // own registration, which would destroy the originals while it runs.
    const ConnectionId id = connection.id;
    const ServerMessageHandler handler = found->second.handler;
    if (Refusal refusal = handler(id, body))
        if (Connection* still = Find(id))
            Refuse(*still, fmt::format("message 0x{:04X}: {}", messageId, *refusal));
}

void Server::HandleReady(Connection& connection, Payload body) {
    if (auto empty = DecodeEmpty(body); !empty)
        return Refuse(connection, empty.error());
    // ChangeScene clears the flag, so a report after each scene change is accepted; a repeat
    // without one is ignored, and the connection stays open.
    if (connection.ready) {
        engine::Log::Warning("Server: connection {} reported ready twice", connection.id);
        return;
    }
    // Set before the event, so an object spawned by a ready listener reaches this client at once.
    connection.ready = true;
    // The map is ordered by id and ids count up, so the client gets the objects in the order they
    // were spawned.
    for (const auto& [netId, object] : objects_)
        SendSpawn(connection, netId, object);
    ready.Raise(connection.id);
}

void Server::HandleCommand(Connection& connection, Payload body) {
    auto envelope = DecodeEnvelope(body);
    if (!envelope)
        return Refuse(connection, envelope.error());
    const auto object = objects_.find(envelope->netId);
    // The object may have been destroyed while the command was on its way, so this drops the
    // command and does not close the connection.
    if (object == objects_.end()) {
        engine::Log::Warning("Server: command 0x{:04X} for unknown object {} from connection {} dropped",
                             envelope->functionHash, envelope->netId, connection.id);
        return;
    }
    const auto command = object->second.commands.find({envelope->componentIndex, envelope->functionHash});
    // A copy, since the handler may destroy the object and its commands with it, and the name is
    // still needed for a refusal.
    const std::string name = command == object->second.commands.end()
                                 ? fmt::format("0x{:04X}", envelope->functionHash)
                                 : command->second.name;
    // An object without an owner matches no connection, so commands on it are refused from
    // everyone.
    if (object->second.owner != connection.id) {
        engine::Log::Failure("Server refused command {} on object {} from connection {}: not its owner", name,
                             envelope->netId, connection.id);
        return;
    }
    if (command == object->second.commands.end() || !command->second.handler) {
        engine::Log::Failure("Server: command {} dropped: behaviour {} of object {} has no such command",
                             name, envelope->componentIndex, envelope->netId);
        return;
    }
    // Neither the connection nor the command entry may be touched after the handler runs, as it
    // can remove both; hence the copies and the fresh lookup.
    const ConnectionId id = connection.id;
    const CommandHandler handler = command->second.handler;
    if (Refusal refusal = handler(id, envelope->payload))
        if (Connection* still = Find(id))
            Refuse(*still, fmt::format("command {} on object {}: {}", name, envelope->netId, *refusal));
}

} // namespace platform::netlib
