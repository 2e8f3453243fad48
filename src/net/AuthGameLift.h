#pragma once

#include "platform/netlib/ClientAuthenticator.h"

namespace game {

// Proves to the game server that the link belongs to a session the backend handed out: right after the
// transport connects it sends the player session id and the player's backend id, and the server's
// answer code 100 accepts the link; any other code refuses it. The answer's message is only logged.
// Owned by the network manager; called by its networking client on the main thread.
class AuthGameLift : public platform::netlib::ClientAuthenticator {
public:
    void OnStartClient(platform::netlib::Client& client) override;
    void OnClientAuthenticate(platform::netlib::Client& client) override;
};

} // namespace game
