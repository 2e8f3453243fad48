/*
 * Walks a hero's items once and hands each id to the model's UnitSkin method for its category,
 * after turning away records and models that cannot be dressed.
 */
#include "battle/HeroDresser.h"

#include "battle/UnitSkin.h"
#include "engine/Object.h"

namespace game {

bool HeroDresser::Dress(engine::Object& model, const protocol::CharacterData& data) {
    if (!data.inventoryItems)
        return false;
    UnitSkin* skin = model.GetComponent<UnitSkin>();
    if (!skin)
        return false;
    for (const std::optional<protocol::InventoryItem>& item : *data.inventoryItems) {
        if (!item)
            continue;
        const std::string itemId = item->itemId.value_or("");
        switch (item->itemCategory) {
        case protocol::InventoryItemCategory::Weapons:
            skin->WearWeapon(itemId);
            break;
        case protocol::InventoryItemCategory::Skin:
            skin->WearSkin(itemId);
            break;
        case protocol::InventoryItemCategory::Chroma:
            skin->WearChroma(itemId);
            break;
        default:
            break;
        }
    }
    // Means only that an item list and a UnitSkin were there: an empty list also gives true.
    return true;
}

} // namespace game
