/*
 * Loads and stores the whole list of a player's arena chest slots as one JSON text. Callers load
 * the list, change it and save all of it, since there is no way to write a single slot.
 */
#include "sandbox/backend/ArenaChestSlots.h"

#include "engine/DateText.h"
#include "engine/JsonHelper.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>

namespace sandbox {

protocol::ArenaChest ArenaChestSlots::EmptySlot(engine::UtcTime now) {
    return protocol::EmptyArenaChest(now);
}

engine::Result<std::vector<protocol::ArenaChest>>
ArenaChestSlots::Load(SandboxStore& store, std::string_view playFabId, engine::UtcTime now) {
    const auto stored = store.GetValue(playFabId, DataKind::ReadOnly, protocol::kArenaChestsKey);
    // Nothing is written for a new player here; the empty slots are stored with the first Save.
    if (!stored)
        return std::vector<protocol::ArenaChest>(kSlotCount, EmptySlot(now));
    auto slots = engine::JsonHelper::FromJson<protocol::ArenaChest>(stored->Value);
    if (!slots)
        return engine::Error{std::string("the stored \"ArenaChests\" does not read: ") + slots.error()};
    // The number of stored slots is not checked, so callers must go by the size of the list and
    // not by kSlotCount.
    return std::move(slots).value();
}

void ArenaChestSlots::Save(SandboxStore& store, std::string_view playFabId,
                           const std::vector<protocol::ArenaChest>& slots, engine::UtcTime now) {
    // Read again only for the permission, so saving keeps the one already set; a first save uses
    // "Private".
    const auto stored = store.GetValue(playFabId, DataKind::ReadOnly, protocol::kArenaChestsKey);
    store.SetData(playFabId, DataKind::ReadOnly, protocol::kArenaChestsKey, Text(slots),
                  stored ? stored->Permission : std::string("Private"), now);
}

std::string ArenaChestSlots::Text(const std::vector<protocol::ArenaChest>& slots) {
    return engine::JsonHelper::ToJson(slots);
}

} // namespace sandbox
