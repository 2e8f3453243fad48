#pragma once

// Signs the repository's "veteran" account in (level 9, with orbs, spirit coins and sanctum keys) over a
// test world whose login scene is open, and reads its inventory into the client.
#include "backend/PlayfabManager.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <string>

namespace testing_support {

// The player id, empty when the sandbox did not answer.
inline std::string SignInAsVeteran(TestWorld& world) {
    std::string player;
    world.backend().LoginWithPlayFab(
        "veteran", "orrindale",
        [&](const platform::backend::LoginResult& result) { player = result.PlayFabId; }, {});
    world.engine().RunUntil([&] { return !player.empty(); }, 2.0);
    bool read = false;
    if (game::PlayfabManager* manager = game::PlayfabManager::Instance())
        manager->UpdatePlayerInventory(
            [&](const platform::backend::GetUserInventoryResult&) { read = true; });
    world.engine().RunUntil([&] { return read; }, 2.0);
    return player;
}

} // namespace testing_support
