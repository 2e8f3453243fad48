#pragma once

#include "engine/Clock.h"
#include "engine/Result.h"
#include "protocol/ArenaRecords.h"

#include <string_view>
#include <vector>

namespace sandbox {

class SandboxStore;

// The player's arena chest slots as the read-only data "ArenaChests" keeps them, for the chest functions
// and the game server alike. A player without the key has kSlotCount empty slots.
class ArenaChestSlots {
public:
    static constexpr std::size_t kSlotCount = protocol::kArenaChestSlots;

    // An empty slot: no chest, its moment today's midnight (UTC).
    static protocol::ArenaChest EmptySlot(engine::UtcTime now);
    // The stored slots, or kSlotCount empty ones; an error when the stored text does not read.
    static engine::Result<std::vector<protocol::ArenaChest>>
    Load(SandboxStore& store, std::string_view playFabId, engine::UtcTime now);
    static void Save(SandboxStore& store, std::string_view playFabId,
                     const std::vector<protocol::ArenaChest>& slots, engine::UtcTime now);
    // The text of the slots as Save writes it.
    static std::string Text(const std::vector<protocol::ArenaChest>& slots);
};

} // namespace sandbox
