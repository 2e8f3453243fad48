#pragma once

#include "engine/Behaviour.h"
#include "platform/netlib/NetTypes.h"

#include <vector>

namespace platform::netlib {

class Client;
class NetworkBehaviour;

// Marks an object as networked on the client: a scene object the server names by its path (the battle
// hub), or the root of a template the server asks for (the player's agent). The client binds it when the
// server spawns it and unbinds it when the server destroys it or the client stops; the object itself
// belongs to its scene. Main thread only.
class NetworkIdentity : public engine::Behaviour {
public:
    NetId netId() const { return netId_; }
    bool isOwned() const { return owned_; }
    bool isSpawned() const { return client_ != nullptr; }
    Client* client() const { return client_; }
    // Made from a template by the spawn, so the client destroys it when it is unspawned.
    bool fromTemplate() const { return fromTemplate_; }
    // The object's network behaviours, in component order: index i is the envelope's component index i.
    const std::vector<NetworkBehaviour*>& behaviours() const { return behaviours_; }

    void OnDestroy() override;

private:
    friend class Client;
    // Called by the client; false when the object has more network behaviours than an envelope can name.
    bool Bind(Client& client, NetId netId, bool owned, bool fromTemplate);
    void Unbind();

    Client* client_ = nullptr;
    NetId netId_ = 0;
    bool owned_ = false;
    bool fromTemplate_ = false;
    std::vector<NetworkBehaviour*> behaviours_;
};

} // namespace platform::netlib
