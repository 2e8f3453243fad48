#pragma once

namespace platform::netlib {

class Client;

// The client's side of authentication, filled in by the game. The client calls these on the main
// thread; the authenticator is owned by whoever set it and must outlive its use by the client.
class ClientAuthenticator {
public:
    virtual ~ClientAuthenticator() = default;
    // Each start, before connecting: the place to register the answer's handler, allowed before
    // authentication.
    virtual void OnStartClient(Client& client) = 0;
    // The transport is connected: send the request. The answer's handler then calls
    // client.AcceptAuthentication() or client.RejectAuthentication(); without either in the client's
    // time limit the link ends as timed out.
    virtual void OnClientAuthenticate(Client& client) = 0;
    // The client stopped, for whatever cause.
    virtual void OnStopClient(Client&) {}
};

} // namespace platform::netlib
