#pragma once

#include "engine/Event.h"
#include "engine/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::walletconnect {

// What a session proposal asks of one namespace ("eip155"): the chains by full id ("eip155:137"), the
// methods and the events, in order.
struct ProposedNamespace {
    std::vector<std::string> chains;
    std::vector<std::string> methods;
    std::vector<std::string> events;
};

// The required namespaces of a proposal, by namespace name, in order.
struct ConnectOptions {
    std::vector<std::pair<std::string, ProposedNamespace>> requiredNamespaces;
};

// What an approved session grants in one namespace: accounts as "eip155:137:0x…".
struct SessionNamespace {
    std::vector<std::string> accounts;
    std::vector<std::string> methods;
    std::vector<std::string> events;
};

// An approved session, known by its topic.
struct SessionStruct {
    std::string topic;
    std::string pairingTopic;
    std::vector<std::pair<std::string, SessionNamespace>> namespaces;
};

// Why a proposal or a request did not succeed.
struct WalletError {
    int code = 0;
    std::string message;
};
// "WalletError 5000: message": how the error itself stands in a log line.
std::string Describe(const WalletError& error);

// The wallet's answer to a proposal, given once: a session, or an error.
class Approval {
public:
    using Handler = std::function<void(const SessionStruct*, const WalletError*)>;

    // handler runs when the answer comes (at once when it has come already); a later call replaces it.
    void OnAnswer(Handler handler);
    bool answered() const { return session_.has_value() || error_.has_value(); }

    // For the client: the answer, once; a second one is ignored.
    void Approve(SessionStruct session);
    void Reject(WalletError error);

private:
    void Deliver();

    Handler handler_;
    std::optional<SessionStruct> session_;
    std::optional<WalletError> error_;
};

// What a proposal gives at once: the pairing link to show the wallet, and the approval to wait for.
struct ConnectedData {
    std::string uri;
    std::shared_ptr<Approval> approval;
};

// The wallet-connection protocol client (EVM chains over a relay) as the client sees it. Every event and
// every completion comes through the engine's main-thread queue, so it runs on the main thread, never
// inside the call that caused it. The implementation of a run and of the tests is
// sandbox::LocalWalletConnect, owned by the composition root; a client destroyed with answers pending
// never calls back.
class WalletConnectClient {
public:
    virtual ~WalletConnectClient() = default;

    // Proposes a session. onConnected gets the connection data once the pairing link is ready (after the
    // connected event); onFailed a refusal of the proposal itself.
    virtual void Connect(const ConnectOptions& options, std::function<void(const ConnectedData&)> onConnected,
                         std::function<void(const WalletError&)> onFailed) = 0;
    // The session store: the keys of the approved sessions in the order they were approved.
    virtual std::vector<std::string> SessionKeys() const = 0;
    virtual std::optional<SessionStruct> Session(const std::string& key) const = 0;
    // A request on a session (chainId as "eip155:137"), answered with a text or an error.
    virtual void Request(const std::string& topic, const std::string& chainId, const std::string& method,
                         const engine::Json& parameters, std::function<void(const std::string&)> onResult,
                         std::function<void(const WalletError&)> onError) = 0;

    // A pairing link is ready.
    engine::Event<const ConnectedData&> connected;
    // A wallet approved a session.
    engine::Event<const SessionStruct&> sessionApproved;
};

// The wallet-connection client of the current run (set by the composition root; null when none).
WalletConnectClient* CurrentWalletConnect();
void SetCurrentWalletConnect(WalletConnectClient* client);

} // namespace platform::walletconnect
