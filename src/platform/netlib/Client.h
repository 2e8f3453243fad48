#pragma once

#include "engine/Event.h"
#include "engine/Handle.h"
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

typedef struct _ENetPeer ENetPeer;

namespace engine {
class Engine;
}

namespace platform::netlib {

class ClientAuthenticator;
class EnetHost;
class NetworkBehaviour;
class NetworkIdentity;

struct ClientOptions {
    // Real seconds on the engine clock; the transport's own time-outs are longer and never relied on.
    double connectTimeoutSeconds = 10.0;
    double authenticationTimeoutSeconds = 10.0;
    double pingIntervalSeconds = 2.0;
    std::size_t maxMessageBytes = kDefaultMaxMessageBytes;
};

// The client end of the battle link, over ENet (framing in Framing.h). It connects to one server,
// lets the authenticator prove the session, loads the scene the server chooses through the engine's
// scene manager and reports ready, binds the networked objects the server spawns, carries commands to
// the server and targeted calls to the spawned objects' behaviours, measures the round-trip time and,
// when the link ends, loads the offline scene and raises disconnected once, with the first cause.
//
// Owned by the game's network manager (or a test); needs an engine, whose main thread is the only one
// that may call it. It services its host from the engine's per-frame pollers and flushes at the end
// of each frame, so every hook, handler and targeted call runs inside Engine::Tick on the main thread.
// A message from the server that fails to decode or cannot be applied is logged and ends the link
// (BadMessage); a well-formed one that names an object or call the client does not have is logged and
// dropped.
class Client {
public:
    explicit Client(ClientOptions options = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts connecting; false (logged) when the client is already active or the host cannot be made.
    bool Start(std::string_view address, std::uint16_t port);
    // Closes the link at once (ClosedByUs); nothing when it is not active.
    void Stop();

    ClientState state() const { return state_; }
    bool active() const { return state_ != ClientState::Idle; }
    bool authenticated() const { return state_ == ClientState::LoadingScene || state_ == ClientState::Ready; }
    bool ready() const { return state_ == ClientState::Ready; }
    // Why the last link ended; empty before the first end.
    std::optional<DisconnectCause> lastCause() const { return lastCause_; }

    // Not owned; null for none, in which case a connected client counts as authenticated at once.
    void SetAuthenticator(ClientAuthenticator* authenticator) { authenticator_ = authenticator; }
    // The authenticator's answers.
    void AcceptAuthentication();
    void RejectAuthentication();

    // Loaded when the client stops, unless it is the active scene already; empty for none.
    void SetOfflineScene(std::string scene) { offlineScene_ = std::move(scene); }
    const std::string& offlineScene() const { return offlineScene_; }
    // The scene the server chose last; empty before.
    const std::string& onlineScene() const { return onlineScene_; }

    // Handlers of the game's messages by id. Refused (logged) for the layer's reserved ids. A message
    // whose handler is not allowed before authentication ends the link when it arrives earlier.
    bool RegisterHandler(std::uint16_t id, bool allowedBeforeAuthentication, ClientMessageHandler handler);
    void UnregisterHandler(std::uint16_t id);
    // Sends a game message on the reliable channel; false (logged) without a connection, for a
    // reserved id or above the size limit.
    bool Send(std::uint16_t id, Payload body);

    // Templates the server may ask this client to instantiate; the path must be a registered template
    // of the engine's resources.
    bool RegisterSpawnTemplate(std::string path);
    NetworkIdentity* FindSpawned(NetId netId) const;
    std::size_t spawnedCount() const { return spawned_.size(); }

    // The smoothed round-trip time in seconds of the engine's real clock; 0 before the first answer.
    double RoundTripTime() const { return roundTripTime_; }

    // Called by NetworkBehaviour::SendCommand.
    bool SendCommand(const NetworkBehaviour& behaviour, std::uint16_t functionHash, std::string_view name,
                     Payload payload);
    // Called by NetworkIdentity when its object is destroyed while spawned.
    void Forget(NetworkIdentity& identity);

    // The transport connected and the client was authenticated.
    engine::Event<> connected;
    // The server's scene is loaded and ready was reported; carries the scene's name.
    engine::Event<const std::string&> sceneChanged;
    // The link ended; raised once per link, after the offline scene was asked for.
    engine::Event<DisconnectCause> disconnected;

private:
    struct Handler {
        bool allowedBeforeAuthentication = false;
        ClientMessageHandler handler;
    };

    void Poll();
    void Flush();
    double Now() const;
    void SetState(ClientState state);
    void OnConnected();
    void OnAuthenticated();
    void OnReceive(Payload packet);
    void OnTransportClosed(std::uint32_t code);
    // Logs why a message from the server was refused and ends the link.
    void Refuse(std::string_view reason);
    // The one way a link ends. closeCode: sent to the server when the transport is still up.
    void End(DisconnectCause cause, std::uint32_t closeCode);

    void HandleScene(Payload body);
    void OnSceneLoaded(std::uint64_t serial, bool failed);
    void HandleSpawn(Payload body);
    void HandleDestroy(Payload body);
    void HandleTargetCall(Payload body);
    void HandlePong(Payload body);
    void Unspawn(NetworkIdentity& identity);
    void UnspawnAll();
    void SendLayerMessage(std::uint16_t id, Payload body);

    ClientOptions options_;
    FrameHooks hooks_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0); // expires with the client, for callbacks

    ClientState state_ = ClientState::Idle;
    std::optional<DisconnectCause> lastCause_;
    double stateSince_ = 0;
    std::unique_ptr<EnetHost> host_;
    ENetPeer* peer_ = nullptr;

    ClientAuthenticator* authenticator_ = nullptr;
    std::map<std::uint16_t, Handler> handlers_;
    std::string offlineScene_;
    std::string onlineScene_;
    std::uint64_t sceneSerial_ = 0;
    bool sceneLoadRunning_ = false;

    std::set<std::string, std::less<>> spawnTemplates_;
    std::map<NetId, engine::Handle<NetworkIdentity>> spawned_;

    double nextPingAt_ = 0;
    std::uint32_t pingSequence_ = 0;
    std::optional<double> pingSentAt_;
    double roundTripTime_ = 0;
};

} // namespace platform::netlib
