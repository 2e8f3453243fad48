/*
 * Acts as a wallet that answers session proposals and signing requests as scripted. Connect
 * records the proposal, hands back a pairing link and then approves, rejects or stays silent; an
 * approval stores a session that SessionKeys and Session read back. Request checks the method and
 * parameters before it signs the message. Answers go through Later, which puts them on the
 * engine's clock and then on the main thread queue, so callbacks do not run inside the call. The
 * topics and links come from Digits, seeded by the proposal's index, which makes them repeatable.
 */
#include "sandbox/walletconnect/LocalWalletConnect.h"

#include "engine/Engine.h"
#include "engine/Journal.h"
#include "platform/walletconnect/PersonalSignature.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace sandbox {

namespace {

using engine::Json;
using platform::walletconnect::ConnectedData;
using platform::walletconnect::ConnectOptions;
using platform::walletconnect::SessionNamespace;
using platform::walletconnect::SessionStruct;
using platform::walletconnect::WalletError;

constexpr const char* kNamespace = "eip155";
constexpr const char* kChain = "eip155:137";
constexpr const char* kSignMethod = "personal_sign";

void Record(const char* type, Json fields = Json::object()) {
    Json line = {{"type", type}};
    line.update(fields);
    engine::Journal::Write("walletconnect", line);
}

// 64 hexadecimal digits that depend only on seed (splitmix64 steps).
std::string Digits(std::uint64_t seed) {
    std::string digits;
    // Four rounds of 16 zero-padded digits give the 64; the seed moves on in each round, so the
    // rounds differ.
    for (int i = 0; i < 4; ++i) {
        std::uint64_t z = (seed += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        digits += fmt::format("{:016x}", z ^ (z >> 31));
    }
    return digits;
}

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

Json ToJson(const ConnectOptions& options) {
    Json namespaces = Json::object();
    for (const auto& [name, proposed] : options.requiredNamespaces)
        namespaces[name] = {
            {"chains", proposed.chains}, {"methods", proposed.methods}, {"events", proposed.events}};
    return namespaces;
}

} // namespace

LocalWalletConnect::LocalWalletConnect(engine::Engine& engine, std::string account, std::string signingKey)
    : engine_(engine), answers_(engine.clock()), account_(std::move(account)),
      signingKey_(std::move(signingKey)) {
    poller_ = engine_.pollers.Add([this] { answers_.Poll(); });
}

// Removing the poller stops answers still waiting on the clock; clearing the flag stops those
// already posted to the main thread queue.
LocalWalletConnect::~LocalWalletConnect() {
    *alive_ = false;
    engine_.pollers.Remove(poller_);
    if (platform::walletconnect::CurrentWalletConnect() == this)
        platform::walletconnect::SetCurrentWalletConnect(nullptr);
}

// The answer and its delay are picked when Connect is called, so changing them does not move one
// already waiting. RejectWith leaves approveSeconds_ as it is, and a rejection waits that long
// too.
void LocalWalletConnect::ApproveAfter(double seconds, std::string account) {
    answer_ = Answer::Approve;
    approveSeconds_ = seconds > 0 ? seconds : 0;
    account_ = std::move(account);
}

void LocalWalletConnect::RejectWith(std::string message) {
    answer_ = Answer::Reject;
    rejection_ = std::move(message);
}

// Two seeds per proposal keep the values apart: proposal 0 uses 1 and 2, proposal 1 uses 3 and 4.
std::string LocalWalletConnect::PairingLink(std::uint64_t proposal) {
    return "wc:" + Digits(2 * proposal + 1) + "@2?relay-protocol=irn&symKey=" + Digits(2 * proposal + 2);
}

bool LocalWalletConnect::Acceptable(const ConnectOptions& options) {
    for (const auto& [name, proposed] : options.requiredNamespaces)
        if (name == kNamespace && Contains(proposed.chains, kChain) &&
            Contains(proposed.methods, kSignMethod))
            return true;
    return false;
}

// Two steps: the clock decides when an answer is due, then the queue runs it. The closures share
// the alive flag rather than reading a member, so the check works after the wallet is gone.
void LocalWalletConnect::Later(double delay, std::function<void()> deliver) {
    answers_.Schedule(delay,
                      [queue = engine_.mainThreadQueue(), alive = alive_, deliver = std::move(deliver)] {
                          queue->Post([alive, deliver] {
                              if (*alive)
                                  deliver();
                          });
                      });
}

void LocalWalletConnect::Connect(const ConnectOptions& options,
                                 std::function<void(const ConnectedData&)> onConnected,
                                 std::function<void(const WalletError&)> onFailed) {
    // Taken before the push, so the first proposal is 0. Refused proposals count too, and the next
    // one gets a fresh index.
    const std::uint64_t index = proposals_.size();
    proposals_.push_back(options);
    Record("proposal", {{"requiredNamespaces", ToJson(options)}});
    if (!Acceptable(options)) {
        const WalletError error{kUnsupportedProposal,
                                "The wallet needs eip155 on eip155:137 with personal_sign"};
        Later(0, [error, onFailed = std::move(onFailed)] {
            Record("refused", {{"code", error.code}, {"message", error.message}});
            if (onFailed)
                onFailed(error);
        });
        return;
    }
    // The client and the scripted answer below share this one Approval, which is how the answer
    // reaches the client after the link.
    ConnectedData data{PairingLink(index), std::make_shared<platform::walletconnect::Approval>()};
    // Scheduled ahead of the answer, so even with approveSeconds_ at 0 the pairing link goes out
    // first.
    Later(0, [this, data, onConnected = std::move(onConnected)] {
        Record("pairing", {{"uri", data.uri}});
        connected.Raise(data);
        if (onConnected)
            onConnected(data);
    });
    switch (answer_) {
    case Answer::Approve: {
        SessionStruct session;
        // Pairing links use seeds from 1 upward, two per proposal; the offset keeps session topics
        // clear of them up to index 500000.
        session.topic = Digits(1000003 + index);
        // Skips the 3 characters of "wc:" and takes the 64 digits up to the @, so the session
        // names the pairing it came from.
        session.pairingTopic = data.uri.substr(3, 64);
        SessionNamespace granted;
        granted.accounts = {std::string(kChain) + ":" + account_};
        for (const auto& [name, proposed] : options.requiredNamespaces)
            if (name == kNamespace) {
                granted.methods = proposed.methods;
                granted.events = proposed.events;
            }
        session.namespaces.emplace_back(kNamespace, std::move(granted));
        Later(approveSeconds_, [this, session, approval = data.approval] {
            if (approval->answered())
                return;
            // Stored before the event, so a listener can look the session up by its topic.
            sessions_.push_back(session);
            Record("approved", {{"topic", session.topic}, {"account", account_}});
            sessionApproved.Raise(session);
            approval->Approve(session);
        });
        break;
    }
    case Answer::Reject:
        Later(approveSeconds_, [error = WalletError{kUserRejected, rejection_}, approval = data.approval] {
            Record("rejected", {{"code", error.code}, {"message", error.message}});
            approval->Reject(error);
        });
        break;
    case Answer::Never:
        break;
    }
}

std::vector<std::string> LocalWalletConnect::SessionKeys() const {
    std::vector<std::string> keys;
    for (const SessionStruct& session : sessions_)
        keys.push_back(session.topic);
    return keys;
}

std::optional<SessionStruct> LocalWalletConnect::Session(const std::string& key) const {
    for (const SessionStruct& session : sessions_)
        if (session.topic == key)
            return session;
    return std::nullopt;
}

void LocalWalletConnect::Request(const std::string& topic, const std::string& chainId,
                                 const std::string& method, const Json& parameters,
                                 std::function<void(const std::string&)> onResult,
                                 std::function<void(const WalletError&)> onError) {
    requests_.push_back({topic, chainId, method, parameters});
    Record("request", {{"topic", topic}, {"chainId", chainId}, {"method", method}, {"params", parameters}});
    const auto fail = [this, onError](WalletError error) {
        Later(0, [error = std::move(error), onError] {
            Record("requestFailed", {{"code", error.code}, {"message", error.message}});
            if (onError)
                onError(error);
        });
    };
    if (method != kSignMethod)
        return fail({kUnsupportedMethod, "The wallet does not answer " + method});
    std::optional<std::string> message = MessageOf(parameters);
    if (!message)
        return fail({kInvalidParams, "personal_sign takes the message in hexadecimal and the address"});
    std::optional<std::string> signature;
    // OtherKey signs the real message with kOtherKey in place of the wallet's own key, while
    // Unreadable answers through onResult with text that is not a signature.
    switch (signature_) {
    case Signature::Correct:
        signature = platform::walletconnect::SignPersonalMessage(*message, signingKey_);
        break;
    case Signature::OtherKey:
        signature = platform::walletconnect::SignPersonalMessage(*message, kOtherKey);
        break;
    case Signature::Unreadable:
        signature = "0xnot-a-signature";
        break;
    case Signature::Refuse:
        return fail({kUserRejected, kSignRejection});
    case Signature::Never:
        return;
    }
    // A signing call that yields nothing ends as kUserRejected, the same code as a refusal, with
    // its own message.
    if (!signature)
        return fail({kUserRejected, "The wallet has no key to sign with"});
    Later(0, [signature = *signature, onResult = std::move(onResult)] {
        Record("signed", {{"signature", signature}});
        if (onResult)
            onResult(signature);
    });
}

// Expects two entries and decodes the first. The string check has to come before get_ref, which
// throws on another type.
std::optional<std::string> LocalWalletConnect::MessageOf(const Json& parameters) {
    if (!parameters.is_array() || parameters.size() != 2 || !parameters[0].is_string())
        return std::nullopt;
    return platform::walletconnect::TextOfHex(parameters[0].get_ref<const std::string&>());
}

} // namespace sandbox
