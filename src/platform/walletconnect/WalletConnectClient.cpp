/*
 * Passes a wallet's answer to its handler, whichever of answer and handler comes first, and holds
 * the run's client pointer without owning it.
 */
#include "platform/walletconnect/WalletConnectClient.h"

#include "engine/Statics.h"

#include <fmt/format.h>

namespace platform::walletconnect {

namespace {
engine::Static<WalletConnectClient*> current{nullptr};
}

std::string Describe(const WalletError& error) {
    return fmt::format("WalletError {}: {}", error.code, error.message);
}

void Approval::OnAnswer(Handler handler) {
    handler_ = std::move(handler);
    if (answered())
        Deliver();
}

void Approval::Approve(SessionStruct session) {
    // The first answer wins and stays stored after delivery, so a handler set later still receives
    // it.
    if (answered())
        return;
    session_ = std::move(session);
    Deliver();
}

void Approval::Reject(WalletError error) {
    if (answered())
        return;
    error_ = std::move(error);
    Deliver();
}

void Approval::Deliver() {
    if (!handler_)
        return;
    // Once: the handler is spent before it runs, so it may set another.
    Handler handler = std::move(handler_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    handler_ = nullptr;
    // One pointer is null; the other points into this Approval.
    handler(session_ ? &*session_ : nullptr, error_ ? &*error_ : nullptr);
}

WalletConnectClient* CurrentWalletConnect() {
    return *current;
}

void SetCurrentWalletConnect(WalletConnectClient* client) {
    *current = client;
}

} // namespace platform::walletconnect
