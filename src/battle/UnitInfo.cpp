/*
 * Fills and refreshes one unit's row in the battle interface. Setup and UpdateInfo both write the
 * numbers through ShowStats and end in AddMissingIcons, which creates icons for listed items the
 * equipments map does not hold. They differ in what goes first: Setup drops the whole map,
 * UpdateInfo only the entries no longer listed. The map is the one record of which icons are on
 * screen, so an icon and its entry have to come and go together.
 */
#include "battle/UnitInfo.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"

#include <set>

namespace game {

namespace {

// An item that can have an icon: present, with the uniqueId its icon is kept under.
const protocol::InventoryItem* Iconable(const std::optional<protocol::InventoryItem>& item) {
    // The result points into the caller's optional, so it is good only as long as that item lives.
    return item && item->uniqueId && !item->uniqueId->empty() ? &*item : nullptr;
}

// A missing game manager, icon name or sprite each end as an empty sprite name, so an item without
// a picture still gets its icon object.
std::string ItemSprite(const protocol::InventoryItem& item) {
    const GameManager* game = GameManager::Instance();
    const auto sprite = game ? game->GetSprite(item.iconName.value_or("")) : std::nullopt;
    return sprite.value_or("");
}

void SetText(const engine::Handle<engine::Text>& label, int value) {
    if (engine::Text* text = label.Get())
        text->text = std::to_string(value);
}

} // namespace

void UnitInfo::ShowStats(int hpValue, int attackValue, int defenseValue) {
    SetText(hp, hpValue);
    SetText(defense, defenseValue);
    SetText(attack, attackValue);
}

void UnitInfo::Setup(int hpValue, int attackValue, int defenseValue, const std::string& unitSprite,
                     const Items& inventoryItems) {
    // A fresh map alone would leave the old icons on screen with nothing left to remove them.
    for (auto& [uniqueId, icon] : equipments)
        if (EquipmentInfo* shown = icon.Get())
            engine::Destroy(shown->gameObject());
    // Entries left here would make AddMissingIcons skip items whose icons were just destroyed.
    equipments.clear();
    if (engine::Image* icon = unitIcon.Get())
        icon->sprite = unitSprite;
    ShowStats(hpValue, attackValue, defenseValue);
    AddMissingIcons(inventoryItems);
}

void UnitInfo::UpdateInfo(int hpValue, int attackValue, int defenseValue, const Items& inventoryItems) {
    ShowStats(hpValue, attackValue, defenseValue);
    std::set<std::string, std::less<>> listed;
    // A missing list counts as an empty one, so every icon goes. The ids are copied into the set
    // because value_or returns a temporary list that ends with the loop.
    for (const auto& item : inventoryItems.value_or(Items::value_type{}))
        if (const protocol::InventoryItem* worn = Iconable(item))
            listed.insert(*worn->uniqueId);
    // With icons for a and b and a new list of b and c, a is destroyed here, b stays untouched and
    // c is left to AddMissingIcons.
    for (auto it = equipments.begin(); it != equipments.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        if (EquipmentInfo* shown = it->second.Get())
            engine::Destroy(shown->gameObject());
        // erase returns the next entry, which is why the loop header does not advance.
        it = equipments.erase(it);
    }
    AddMissingIcons(inventoryItems);
}

void UnitInfo::AddMissingIcons(const Items& inventoryItems) {
    if (!inventoryItems)
        return;
    engine::Resources& resources = engine::Engine::Current().resources();
    for (const auto& item : *inventoryItems) {
        const protocol::InventoryItem* worn = Iconable(item);
        // The same uniqueId twice is one item: a second icon would be lost to the map and never removed.
        if (!worn || equipments.contains(*worn->uniqueId))
            continue;
        engine::Object* copy = resources.Instantiate(equipmentTemplate, equipmentParent.Get());
        if (!copy)
            continue;
        copy->transform().localPosition.z = 0;
        EquipmentInfo* icon = copy->GetComponent<EquipmentInfo>();
        if (!icon) {
            engine::Log::Error("Unit info: the template '{}' has no equipment icon", equipmentTemplate);
            // The copy already hangs under equipmentParent and has no map entry, so nothing else
            // here would remove it.
            engine::Destroy(*copy);
            continue;
        }
        icon->Setup(ItemSprite(*worn), *worn);
        equipments.emplace(*worn->uniqueId, icon);
    }
}

UnitInfo& UnitInfo::Build(engine::Object& root) {
    auto& info = root.AddComponent<UnitInfo>();
    info.unitIcon = &engine::MakeImage(root, "UnitIcon", "");
    info.unitIcon->described = true;
    engine::MakeText(root, "HPLabel", "HP");
    info.hp = &engine::MakeText(root, "HP", "0");
    engine::MakeText(root, "AttackLabel", "Attack");
    info.attack = &engine::MakeText(root, "Attack", "0");
    engine::MakeText(root, "DefenseLabel", "Defense");
    info.defense = &engine::MakeText(root, "Defense", "0");
    info.equipmentParent = &root.AddChild("Equipment");
    return info;
}

} // namespace game
