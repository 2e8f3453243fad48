/*
 * Connects a behaviour to the client that spawned its object: commands go out through the
 * identity's client, and targeted calls come in through a table keyed by function hash. Both
 * directions start from state set elsewhere. NetworkIdentity::Bind sets the identity pointer and
 * Unbind clears it, so outside that span the queries answer 0 or false and commands are refused.
 * The table of handlers is independent of it and stays filled across spawns.
 */
#include "platform/netlib/NetworkBehaviour.h"

#include "engine/Log.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkIdentity.h"

namespace platform::netlib {

NetId NetworkBehaviour::netId() const {
    return identity_ ? identity_->netId() : 0;
}

bool NetworkBehaviour::isOwned() const {
    return identity_ && identity_->isOwned();
}

bool NetworkBehaviour::isSpawned() const {
    return identity_ && identity_->isSpawned();
}

bool NetworkBehaviour::SendCommand(std::uint16_t functionHash, std::string_view name, Payload payload) {
    if (!identity_ || !identity_->client()) {
        engine::Log::Error("Command {} refused: the object is not spawned by a client", name);
        return false;
    }
    return identity_->client()->SendCommand(*this, functionHash, name, payload);
}

void NetworkBehaviour::RegisterTargetCall(std::uint16_t functionHash, std::string name,
                                          TargetCallHandler handler) {
    targetCalls_[functionHash] = TargetCall{std::move(name), std::move(handler)};
}

NetworkBehaviour::CallOutcome NetworkBehaviour::InvokeTargetCall(std::uint16_t functionHash, Payload payload,
                                                                 std::string& reason,
                                                                 std::string& name) const {
    const auto found = targetCalls_.find(functionHash);
    if (found == targetCalls_.end() || !found->second.handler)
        return CallOutcome::UnknownHash;
    // Filled in before the handler runs, so the caller can name the call whether it was applied or
    // refused; an unknown hash leaves it untouched.
    name = found->second.name;
    // A copy: the handler may replace its own registration.
    const TargetCallHandler handler = found->second.handler;
    // A refusal that holds a value carries the reason; an empty one means the call was applied.
    if (Refusal refusal = handler(payload)) {
        reason = std::move(*refusal);
        return CallOutcome::Refused;
    }
    return CallOutcome::Applied;
}

} // namespace platform::netlib
