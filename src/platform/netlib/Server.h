#pragma once

#include "engine/Event.h"
#include "platform/netlib/FrameHooks.h"
#include "platform/netlib/Framing.h"
#include "platform/netlib/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _ENetPeer ENetPeer;

namespace engine {
class Engine;
}

namespace platform::netlib {

class EnetHost;
class ServerAuthenticator;

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0; // 0: any free port (tests); port() tells which
    std::size_t maxConnections = 16;
    // Real seconds on the engine clock.
    double authenticationTimeoutSeconds = 30.0;
    // How long a refused connection may take to receive its answer before it is dropped.
    double closeGraceSeconds = 1.0;
    std::size_t maxMessageBytes = kDefaultMaxMessageBytes;
};

// The server end of the battle link, over ENet (framing in Framing.h): what the sandbox game server and
// the tests run on. It keeps its networked objects as plain entries (a network id, what the client
// spawns for it and its owner), never as engine objects, because it shares the engine with the client
// it serves: the client's scene loads must not touch it.
//
// Connections authenticate through the authenticator (or at once without one), then get the online
// scene; once a client reports ready it receives every live object and every later spawn. Commands
// reach the handlers registered per object, component index and function hash, only from the object's
// owner. Owned by its creator; main thread only, serviced from the engine's pollers and flushed at the
// end of each frame, so every hook and handler runs inside Engine::Tick. A message that fails to decode
// is logged and its sender's connection closed.
class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool Start(ServerOptions options = {});
    // Closes every connection and forgets every object.
    void Stop();
    bool active() const { return host_ != nullptr; }
    std::uint16_t port() const { return port_; }

    // Not owned; null for none, in which case every connection is accepted at once.
    void SetAuthenticator(ServerAuthenticator* authenticator) { authenticator_ = authenticator; }
    void Accept(ConnectionId connection);
    // Closes the connection once what was sent to it (its refusal answer) has arrived.
    void Reject(ConnectionId connection);
    // Closes the connection at once.
    void Disconnect(ConnectionId connection);

    // The scene each authenticated client loads; empty keeps clients where they are.
    void SetOnlineScene(std::string scene) { onlineScene_ = std::move(scene); }
    // Moves every authenticated client to scene; each gets the objects again once it is ready there.
    void ChangeScene(std::string scene);

    // Handlers of the game's messages by id; refused (logged) for the reserved ids.
    bool RegisterHandler(std::uint16_t id, bool allowedBeforeAuthentication, ServerMessageHandler handler);
    void UnregisterHandler(std::uint16_t id);
    bool Send(ConnectionId connection, std::uint16_t id, Payload body);

    // A networked object: a scene object the client finds by its path of names, or a new object from
    // the client's registered template of that path. owner: the connection that may send its commands.
    NetId SpawnSceneObject(std::string path, std::optional<ConnectionId> owner = std::nullopt);
    NetId SpawnTemplate(std::string path, std::optional<ConnectionId> owner = std::nullopt);
    bool Destroy(NetId netId);
    bool Exists(NetId netId) const { return objects_.contains(netId); }

    bool RegisterCommand(NetId netId, std::uint8_t componentIndex, std::uint16_t functionHash,
                         std::string name, CommandHandler handler);
    // A call to one client's copy of the object; refused (logged) unless that client has it.
    bool SendTargetCall(ConnectionId connection, NetId netId, std::uint8_t componentIndex,
                        std::uint16_t functionHash, Payload payload);

    std::vector<ConnectionId> connections() const;
    bool IsAuthenticated(ConnectionId connection) const;
    bool IsReady(ConnectionId connection) const;

    // The transport connected; authentication comes next.
    engine::Event<ConnectionId> connected;
    engine::Event<ConnectionId> authenticated;
    // The client loaded the online scene; the place to spawn its player.
    engine::Event<ConnectionId> ready;
    // The connection is gone; the objects it owned were destroyed first.
    engine::Event<ConnectionId> disconnected;

private:
    struct Connection {
        ConnectionId id = 0;
        ENetPeer* peer = nullptr;
        bool authenticated = false;
        bool ready = false;
        std::optional<double> closingSince; // refused: waiting for its answer to arrive
        double connectedAt = 0;
        std::set<NetId> observed; // objects this client was told about
    };
    struct Command {
        std::string name;
        CommandHandler handler;
    };
    struct Object {
        SpawnKind kind = SpawnKind::SceneObject;
        std::string path;
        std::optional<ConnectionId> owner;
        std::map<std::pair<std::uint8_t, std::uint16_t>, Command> commands;
    };
    struct Handler {
        bool allowedBeforeAuthentication = false;
        ServerMessageHandler handler;
    };

    void Poll();
    void Flush();
    double Now() const;
    Connection* Find(ConnectionId connection);
    const Connection* Find(ConnectionId connection) const;
    void OnConnect(ENetPeer* peer);
    void OnReceive(Connection& connection, Payload packet);
    // Forgets a connection whose transport is gone, destroying what it owned.
    void Remove(ConnectionId connection);
    // Logs why a message was refused and closes its sender.
    void Refuse(Connection& connection, std::string_view reason);
    void Close(ConnectionId connection, std::uint32_t code);
    void HandleReady(Connection& connection, Payload body);
    void HandleCommand(Connection& connection, Payload body);
    NetId Spawn(SpawnKind kind, std::string path, std::optional<ConnectionId> owner);
    void SendSpawn(Connection& connection, NetId netId, const Object& object);
    void SendLayerMessage(Connection& connection, std::uint16_t id, Payload body);

    ServerOptions options_;
    FrameHooks hooks_;
    std::unique_ptr<EnetHost> host_;
    std::uint16_t port_ = 0;
    ServerAuthenticator* authenticator_ = nullptr;
    std::string onlineScene_;
    std::map<std::uint16_t, Handler> handlers_;
    std::map<ConnectionId, Connection> connections_;
    ConnectionId nextConnection_ = 1;
    std::map<NetId, Object> objects_;
    NetId nextNetId_ = 1;
};

} // namespace platform::netlib
