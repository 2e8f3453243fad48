#include "net/MainNetworkManager.h"

#include "engine/Log.h"

namespace game {

void MainNetworkManager::StartClient() {
    // Until the battle link has its networking client, a start is only noted.
    ++*clientStarts;
    engine::Log::Message("Client start asked towards {}:{}", NetworkAddress(), TransportPort());
}

} // namespace game
