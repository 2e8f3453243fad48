#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"

#include <optional>
#include <string>

namespace engine {
class Image;
class Object;
class Scene;
} // namespace engine

namespace game {

// The scene's item hub: receives every fresh backend inventory, keeps the player's unlimited-food and
// unlimited-mines packages (their expiry is shown by the currency bar) and hands the inventory to the item
// model. It also names the item slot template that shops and reward lists copy.
class InventoryHUB : public engine::Behaviour, public engine::SingleInstance<InventoryHUB> {
public:
    static constexpr const char* kItemSlotTemplate = "UI/InventorySlot";

    std::optional<platform::backend::ItemInstance> foodPackage;
    std::optional<platform::backend::ItemInstance> minePackage;
    std::string itemSlotTemplate = kItemSlotTemplate;

    void Awake() override;

    void SetLocalData(const platform::backend::GetUserInventoryResult& inventory);

    static InventoryHUB& Build(engine::Scene& scene);
    // The contents of the item slot template: the slot object's own Image shows the item's picture.
    static engine::Image& BuildItemSlot(engine::Object& root);
};

} // namespace game
