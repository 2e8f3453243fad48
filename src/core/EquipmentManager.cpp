#include "core/EquipmentManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "platform/backend/BackendClient.h"

namespace game {

// The backend keeps no inventories per character, so the equipment is the player's items of the
// equipment catalogue.
void EquipmentManager::GetInventory() {
    auto* backend = platform::backend::CurrentBackend();
    if (!backend) {
        engine::Log::Failure("EquipmentManager: no backend");
        return;
    }
    backend->GetUserInventory(
        [](const platform::backend::GetUserInventoryResult& result) {
            for (const auto& item : result.Inventory)
                if (item.CatalogVersion == kCatalogVersion)
                    engine::Log::Message("You Item is: {}", item.DisplayName);
        },
        [](const platform::backend::BackendError& error) { engine::Log::Failure("{}", error.message); });
}

EquipmentManager& EquipmentManager::Build(engine::Object& root) {
    return root.AddComponent<EquipmentManager>();
}

} // namespace game
