#pragma once

#include "engine/Statics.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <string>

namespace game {

// The client's side of the link to a battle's game server. For now it holds what the link is set up
// with and its session state; the battle link drives a networking client from these.
//
// The session state is static so that any scene reaches it without the instance; it returns to its
// initial values with every new engine.
class MainNetworkManager {
public:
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

    // Where the client returns when the link stops: the last scene loaded whole.
    static void SetOfflineScene(std::string scene) { *offlineScene = std::move(scene); }
    static const std::string& OfflineScene() { return *offlineScene; }

    // The game server the next start connects to.
    static void SetNetworkAddress(std::string address) { *networkAddress = std::move(address); }
    static const std::string& NetworkAddress() { return *networkAddress; }
    static void SetTransportPort(std::uint16_t port) { *transportPort = port; }
    static std::uint16_t TransportPort() { return *transportPort; }

    // Starts the client towards NetworkAddress() and TransportPort().
    static void StartClient();
    // How many starts were asked since the engine began.
    static int ClientStartsAsked() { return *clientStarts; }

private:
    static inline engine::Static<std::string> offlineScene;
    static inline engine::Static<std::string> networkAddress;
    static inline engine::Static<std::uint16_t> transportPort{0};
    static inline engine::Static<int> clientStarts{0};
};

} // namespace game
