/*
 * Carries out the client's half of the login to the game server. OnStartClient registers the
 * handler for the answer, and OnClientAuthenticate sends the request, so the first has to run
 * before an answer can arrive. The handler ends the exchange by accepting or rejecting on the
 * client it captured by reference, which must therefore outlive the registration.
 */
#include "net/AuthGameLift.h"

#include "backend/LoginManager.h"
#include "engine/Log.h"
#include "net/LinkJournal.h"
#include "net/MainNetworkManager.h"
#include "platform/netlib/Client.h"
#include "protocol/AuthMessages.h"

namespace game {

using engine::Log;
using platform::netlib::Client;
using platform::netlib::Payload;
using platform::netlib::Refusal;
using protocol::AuthRequestMessage;
using protocol::AuthResponseMessage;

void AuthGameLift::OnStartClient(Client& client) {
    Log::Message("Client start register messages");
    // Registered again on every start: the handler answers for the client it was given.
    client.RegisterHandler(AuthResponseMessage::kMessageId, true, [&client](Payload body) -> Refusal {
        auto response = protocol::Decode<AuthResponseMessage>(body);
        // An answer that does not decode is refused with its reason, and the authentication is
        // neither accepted nor rejected here.
        if (!response)
            return "AuthResponseMessage: " + response.error();
        const std::string message = response->Message.value_or("");
        LinkJournal::Received("AuthResponseMessage", {{"Code", response->Code}, {"Message", message}});
        Log::Message("On Auth Message {}", message);
        if (response->Code == AuthResponseMessage::kAcceptedCode)
            client.AcceptAuthentication();
        else
            client.RejectAuthentication();
        // Returned after a rejection too: a refusal concerns a body that cannot be read, not the
        // server's verdict.
        return std::nullopt;
    });
}

void AuthGameLift::OnClientAuthenticate(Client& client) {
    const LoginManager* login = LoginManager::Instance();
    if (!login)
        Log::Failure("No login service: the game server is sent an empty player id");
    const AuthRequestMessage request{*MainNetworkManager::playerSessionId,
                                     login ? login->GetPlayerID() : std::string()};
    auto body = protocol::Encode(request);
    if (!body) {
        // The server then answers nothing and the client's time limit ends the link.
        Log::Failure("The authentication request could not be written: {}", body.error());
        return;
    }
    // Journalled only when Send reports success. The session id is masked, while the player id is
    // written as it is.
    if (client.Send(AuthRequestMessage::kMessageId, Payload(body->data(), body->size())))
        LinkJournal::Sent("AuthRequestMessage", {{"PlayerSessionId", LinkJournal::Secret()},
                                                 {"PlayerId", request.PlayerId.value()}});
}

} // namespace game
