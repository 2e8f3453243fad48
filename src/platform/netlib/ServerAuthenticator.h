#pragma once

#include "platform/netlib/NetTypes.h"

namespace platform::netlib {

class Server;

// The server's side of authentication. The server calls these on the main thread; the authenticator
// is owned by whoever set it and must outlive its use by the server.
class ServerAuthenticator {
public:
    virtual ~ServerAuthenticator() = default;
    // Each start: the place to register the request's handler, allowed before authentication.
    virtual void OnStartServer(Server& server) = 0;
    // A connection arrived. The request's handler later calls server.Accept(connection) or
    // server.Reject(connection); without either in the server's time limit the connection is closed.
    virtual void OnServerAuthenticate(Server&, ConnectionId) {}
};

} // namespace platform::netlib
