#include "net/NetworkHub.h"

#include "engine/Object.h"
#include "platform/netlib/NetworkIdentity.h"

namespace game {

NetworkHub& NetworkHub::Build(engine::Object& root) {
    root.AddComponent<platform::netlib::NetworkIdentity>();
    return root.AddComponent<NetworkHub>();
}

} // namespace game
