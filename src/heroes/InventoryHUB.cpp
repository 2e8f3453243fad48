/*
 * Picks two packages out of each received inventory by a part of their item ids, keeps copies of
 * them, and then passes the full list on to PlayerInventory.
 */
#include "heroes/InventoryHUB.h"

#include "backend/LoginManager.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "heroes/PlayerInventory.h"

#include <algorithm>

namespace game {

namespace {

std::optional<platform::backend::ItemInstance>
FirstWhoseIdContains(const std::vector<platform::backend::ItemInstance>& inventory, std::string_view part) {
    // The match is case-sensitive and may sit anywhere in the id. If several items match, the
    // first in inventory order wins, and the result is a copy that outlives the list.
    const auto found =
        std::ranges::find_if(inventory, [part](const platform::backend::ItemInstance& instance) {
            return instance.ItemId.find(part) != std::string::npos;
        });
    if (found == inventory.end())
        return std::nullopt;
    return *found;
}

} // namespace

void InventoryHUB::Awake() {
    // A second hub in a later scene stays alive but the first keeps serving.
    ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, false);
}

void InventoryHUB::SetLocalData(const platform::backend::GetUserInventoryResult& inventory) {
    if (LoginManager* login = LoginManager::Instance())
        login->SetMessage("Setting your local data");
    // Both packages are assigned on every call, so one missing from the new inventory is cleared
    // and does not linger from the last.
    foodPackage = FirstWhoseIdContains(inventory.Inventory, "UnlimitedFood");
    minePackage = FirstWhoseIdContains(inventory.Inventory, "UnlimitedMines");
    PlayerInventory::UpdatePlayerPlayfabItems(inventory.Inventory);
}

InventoryHUB& InventoryHUB::Build(engine::Scene& scene) {
    return scene.CreateObject("InventoryHUB").AddComponent<InventoryHUB>();
}

engine::Image& InventoryHUB::BuildItemSlot(engine::Object& root) {
    return root.AddComponent<engine::Image>();
}

} // namespace game
