/*
 * Ties an object's network behaviours to the client that spawned it, and releases them again. Bind
 * numbers the behaviours and points each back at this identity; Unbind undoes that, and
 * destruction while bound is reported to the client.
 */
#include "platform/netlib/NetworkIdentity.h"

#include "engine/Object.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkBehaviour.h"

#include <limits>

namespace platform::netlib {

bool NetworkIdentity::Bind(Client& client, NetId netId, bool owned, bool fromTemplate) {
    auto behaviours = gameObject().GetComponents<NetworkBehaviour>();
    // A component index is one byte: 256 behaviours take indexes 0 to 255, and 257 are refused.
    // Checked before any field changes, so a failed bind leaves the identity as it was.
    if (behaviours.size() > std::numeric_limits<std::uint8_t>::max() + 1u)
        return false;
    client_ = &client;
    netId_ = netId;
    owned_ = owned;
    fromTemplate_ = fromTemplate;
    behaviours_ = std::move(behaviours);
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        behaviours_[i]->identity_ = this;
        behaviours_[i]->componentIndex_ = static_cast<std::uint8_t>(i);
    }
    return true;
}

void NetworkIdentity::Unbind() {
    for (NetworkBehaviour* behaviour : behaviours_)
        behaviour->identity_ = nullptr;
    behaviours_.clear();
    client_ = nullptr;
    netId_ = 0;
    owned_ = false;
}

void NetworkIdentity::OnDestroy() {
    // Destroyed by its scene or by game code while spawned: the client forgets it.
    if (client_)
        client_->Forget(*this);
}

} // namespace platform::netlib
