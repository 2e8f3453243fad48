#pragma once

#include "platform/netlib/NetworkBehaviour.h"

namespace engine {
class Object;
}

namespace game {

// The battle hub: the battle scene's networked object (the scene object "NetworkHub") through which the
// game server reports what concerns the whole battle. Its calls come with the battle controller.
class NetworkHub : public platform::netlib::NetworkBehaviour {
public:
    static constexpr const char* kObjectName = "NetworkHub";

    // The hub's object in the scene being built, with its network identity and the hub at index 0.
    static NetworkHub& Build(engine::Object& root);
};

} // namespace game
