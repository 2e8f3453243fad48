#pragma once

#include "platform/walletconnect/WalletConnectClient.h"
#include "sandbox/support/LaterAnswers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The wallet connection's stand-in: a wallet app and its relay in process, on the engine clock. It
// journals every proposal and request ("walletconnect" lines) and hands every event and completion to
// the engine's main-thread queue, as the real client does from its own threads.
//
// - Connect refuses a proposal that does not ask for the namespace "eip155" with the chain "eip155:137"
//   and the method "personal_sign" (onFailed on a later frame; no link). Otherwise, on the next frame,
//   it raises connected with a pairing link that depends only on how many proposals came before
//   ("wc:<64 hex digits>@2?relay-protocol=irn&symKey=<64 hex digits>") and gives the same data to
//   onConnected. Then the wallet answers as set: it approves approveSeconds of real time later with the
//   session of the account (the session store keeps it, sessionApproved is raised, then the approval
//   completes), rejects with the message, or never answers.
// - Request answers "personal_sign" (parameters: the message as "0x" and hexadecimal, then the address)
//   on a later frame as set: by default a recoverable signature of the message by the signing key
//   (deterministic nonces, v 27 or 28); or one by another key, an unreadable text, a refusal
//   (kUserRejected), or nothing. Every other method answers kUnsupportedMethod.
//
// Holds a reference to the engine, which must outlive it. Destroying it drops what it still owes,
// removes its poller and, when it is the current client, clears that.
class LocalWalletConnect final : public platform::walletconnect::WalletConnectClient {
public:
    enum class Answer { Approve, Reject, Never };
    enum class Signature { Correct, OtherKey, Unreadable, Refuse, Never };

    static constexpr double kApproveSeconds = 10;
    static constexpr int kUnsupportedProposal = 5100;
    static constexpr int kUserRejected = 5000;
    static constexpr int kUnsupportedMethod = 4200;
    static constexpr int kInvalidParams = -32602;
    static constexpr const char* kDefaultRejection = "User rejected the session";
    static constexpr const char* kSignRejection = "User rejected the request";
    // The key of "another key" signatures (private key 2).
    static constexpr const char* kOtherKey =
        "0000000000000000000000000000000000000000000000000000000000000002";

    // signingKey: the private key (64 hexadecimal digits) the wallet signs with.
    LocalWalletConnect(engine::Engine& engine, std::string account, std::string signingKey = {});
    ~LocalWalletConnect() override;
    LocalWalletConnect(const LocalWalletConnect&) = delete;
    LocalWalletConnect& operator=(const LocalWalletConnect&) = delete;

    // ---- Test controls: how the wallet answers the next proposals ----
    void ApproveAfter(double seconds, std::string account);
    void RejectWith(std::string message);
    void NeverAnswer() { answer_ = Answer::Never; }
    // How the wallet answers the next "personal_sign" requests.
    void SignWith(Signature signature) { signature_ = signature; }
    void SetSigningKey(std::string key) { signingKey_ = std::move(key); }
    const std::string& account() const { return account_; }

    // ---- What was asked ----
    const std::vector<platform::walletconnect::ConnectOptions>& proposals() const { return proposals_; }
    struct RequestCall {
        std::string topic;
        std::string chainId;
        std::string method;
        engine::Json parameters;
    };
    const std::vector<RequestCall>& requests() const { return requests_; }

    // The pairing link of the proposal with that index.
    static std::string PairingLink(std::uint64_t proposal);
    // The message bytes of "personal_sign" parameters; none when they do not read.
    static std::optional<std::string> MessageOf(const engine::Json& parameters);
    // Whether a proposal asks for what this wallet needs.
    static bool Acceptable(const platform::walletconnect::ConnectOptions& options);

    // ---- platform::walletconnect::WalletConnectClient ----
    void Connect(const platform::walletconnect::ConnectOptions& options,
                 std::function<void(const platform::walletconnect::ConnectedData&)> onConnected,
                 std::function<void(const platform::walletconnect::WalletError&)> onFailed) override;
    std::vector<std::string> SessionKeys() const override;
    std::optional<platform::walletconnect::SessionStruct> Session(const std::string& key) const override;
    void Request(const std::string& topic, const std::string& chainId, const std::string& method,
                 const engine::Json& parameters, std::function<void(const std::string&)> onResult,
                 std::function<void(const platform::walletconnect::WalletError&)> onError) override;

private:
    // Hands deliver to the main-thread queue delay seconds of real time from now (a later frame at the
    // earliest); dropped once this stand-in is gone.
    void Later(double delay, std::function<void()> deliver);

    engine::Engine& engine_;
    engine::EventToken poller_;
    LaterAnswers answers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string account_;
    Answer answer_ = Answer::Approve;
    Signature signature_ = Signature::Correct;
    std::string signingKey_;
    double approveSeconds_ = kApproveSeconds;
    std::string rejection_ = kDefaultRejection;
    std::vector<platform::walletconnect::ConnectOptions> proposals_;
    std::vector<RequestCall> requests_;
    std::vector<platform::walletconnect::SessionStruct> sessions_;
};

} // namespace sandbox
