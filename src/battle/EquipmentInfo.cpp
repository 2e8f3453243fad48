/*
 * Fills an equipment icon from an inventory item and wires its tap to the item description.
 */
#include "battle/EquipmentInfo.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"

namespace game {

void EquipmentInfo::Setup(const std::string& itemSprite, const protocol::InventoryItem& inventoryItem) {
    // The number sits inside this object, so at prestige 0 it is written below but stays hidden.
    if (engine::Object* prestige = prestigeObject.Get())
        prestige->SetActive(inventoryItem.prestige > 0);
    if (engine::Text* text = prestigeText.Get())
        text->text = std::to_string(inventoryItem.prestige);
    if (engine::Image* image = itemImage.Get())
        image->sprite = itemSprite;
    // The listener keeps its own copy of the item, because a tap may come long after the caller's
    // reference has ended. The effect manager is looked up at the tap, and without one the tap
    // does nothing.
    if (engine::Button* tap = button.Get())
        tap->onClick.AddListener([item = inventoryItem] {
            if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
                effects->ShowItemDescription(item, item.prestige);
        });
}

EquipmentInfo& EquipmentInfo::Build(engine::Object& root) {
    auto& info = root.AddComponent<EquipmentInfo>();
    info.itemImage = &engine::MakeImage(root, "ItemImage", "");
    engine::Object& prestige = root.AddChild("Prestige");
    prestige.SetActive(false);
    info.prestigeObject = &prestige;
    info.prestigeText = &engine::MakeText(prestige, "PrestigeText", "0");
    info.button = &engine::MakeButton(root, "ItemButton", "Item details");
    return info;
}

} // namespace game
