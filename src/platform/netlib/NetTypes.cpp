/*
 * Gives the link's states and end causes short phrases. The views point at string literals, so
 * they stay valid for the whole run.
 */
#include "platform/netlib/NetTypes.h"

namespace platform::netlib {

std::string_view ToString(ClientState state) {
    switch (state) {
    case ClientState::Idle:
        return "idle";
    case ClientState::Connecting:
        return "connecting";
    case ClientState::Authenticating:
        return "authenticating";
    case ClientState::LoadingScene:
        return "loading the server's scene";
    case ClientState::Ready:
        return "ready";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new state has no phrase.
    return "unknown";
}

std::string_view ToString(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::ClosedByUs:
        return "closed by us";
    case DisconnectCause::ClosedByServer:
        return "closed by the server";
    case DisconnectCause::Refused:
        return "authentication refused";
    case DisconnectCause::TimedOut:
        return "timed out";
    case DisconnectCause::BadMessage:
        return "a message from the server was refused";
    }
    return "unknown";
}

} // namespace platform::netlib
