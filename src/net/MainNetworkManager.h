#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"
#include "engine/Statics.h"
#include "net/AuthGameLift.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace platform::netlib {
class Client;
}

namespace game {

// The client's side of the link to a battle's game server: one networking client that connects to the
// server a battle-session answer names, authenticates through AuthGameLift, loads the battle scene the
// server chooses and, when the link ends, returns to the offline scene and decides whether the player
// may rejoin. Kept across scenes; the first instance wins.
//
// The session state is static so that any scene reaches it without the instance; it returns to its
// initial values with every new engine.
class MainNetworkManager : public engine::Behaviour, public engine::SingleInstance<MainNetworkManager> {
public:
    static constexpr const char* kAgentTemplate = "Battle/NetworkAgent";

    // Game mode of the current or last session.
    static inline engine::Static<protocol::GameMode> gameMode{protocol::GameMode::Tutorial};
    // The player's ticket for the session, from the last session or reconnect answer.
    static inline engine::Static<std::string> playerSessionId;
    // The battle is over or being left: a lost connection then offers no reconnection.
    static inline engine::Static<bool> gameEnded{true};
    // The battle scene has finished its opening; until then a lost connection also offers a refund.
    static inline engine::Static<bool> gameplayLoaded{false};
    // The battle scene the server chose is loaded.
    static inline engine::Static<bool> multiplayerSceneLoaded{false};

    // Set on the scene object: real seconds the server has to answer the transport and then the
    // authentication request before the link is given up.
    double connectTimeLimit = 10.0;
    double authenticationTimeLimit = 10.0;

    static MainNetworkManager* Instance() { return SingleInstance::Instance(); }

    ~MainNetworkManager() override;
    void Awake() override;
    void OnDestroy() override;

    // Where the client returns when the link stops: the last scene loaded whole.
    static void SetOfflineScene(std::string scene);
    static const std::string& OfflineScene() { return *offlineScene; }

    // The game server the next start connects to.
    static void SetNetworkAddress(std::string address) { *networkAddress = std::move(address); }
    static const std::string& NetworkAddress() { return *networkAddress; }
    static void SetTransportPort(std::uint16_t port) { *transportPort = port; }
    static std::uint16_t TransportPort() { return *transportPort; }

    // Starts the client towards NetworkAddress() and TransportPort(), ending a link still running first.
    // False when it could not start; the link then counts as lost before the battle scene.
    static bool StartClient();
    // Ends the link; the disconnect decision follows.
    static void StopClient();
    // How many starts were asked since the engine began.
    static int ClientStartsAsked() { return *clientStarts; }

    // An address the client can connect to without a name lookup: four dotted decimal numbers 0..255.
    static bool IsNetworkAddress(std::string_view address);

    // The networking client, once the first start made it.
    platform::netlib::Client* networkClient() const { return client.get(); }
    // A link is starting or running.
    bool IsClientActive() const;
    // The smoothed round-trip time in seconds; 0 without a link.
    double RoundTripTime() const;

    // A server-side hook: nothing to do on a client.
    void OnPlayerReady(int connectionID);

    // The service on a scene object of its own, as the first scene holds it.
    static MainNetworkManager& Build(engine::Scene& scene);

private:
    bool StartLink(const std::string& address, std::uint16_t port);
    void EnsureClient();
    void OnClientSceneChanged(const std::string& scene);
    void OnClientDisconnected(platform::netlib::DisconnectCause cause);
    // What follows every end of a link; endedBeforeBattleScene: the battle scene never finished loading.
    void DisconnectDecision(bool endedBeforeBattleScene, bool stoppedByUs);

    std::unique_ptr<platform::netlib::Client> client;
    AuthGameLift authenticator;
    bool restarting = false; // a link is being replaced by a newer one
    engine::EventToken sceneChangedToken;
    engine::EventToken disconnectedToken;

    static inline engine::Static<std::string> offlineScene;
    static inline engine::Static<std::string> networkAddress;
    static inline engine::Static<std::uint16_t> transportPort{0};
    static inline engine::Static<int> clientStarts{0};
};

} // namespace game
