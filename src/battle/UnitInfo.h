#pragma once

#include "battle/EquipmentInfo.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/InventoryItem.h"
#include "protocol/WireTypes.h"

#include <map>
#include <optional>
#include <string>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// A unit's row of the battle interface: its picture, health, attack and defence, and one equipment
// icon per worn item, kept by the item's uniqueId so a refresh only adds and removes what changed.
class UnitInfo : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/UnitInfo";

    engine::Handle<engine::Text> hp;
    engine::Handle<engine::Text> attack;
    engine::Handle<engine::Text> defense;
    engine::Handle<engine::Image> unitIcon;
    std::string equipmentTemplate = EquipmentInfo::kTemplate;
    engine::Handle<engine::Object> equipmentParent;

    using Items = protocol::List<std::optional<protocol::InventoryItem>>;

    // Fills the row. Icons of an earlier setup go, so a row set up again shows only these items.
    void Setup(int hp, int attack, int defense, const std::string& unitSprite, const Items& inventoryItems);
    // New values; the icons of items no longer listed go, items without an icon get one.
    void UpdateInfo(int hp, int attack, int defense, const Items& inventoryItems);

    // By uniqueId.
    const std::map<std::string, engine::Handle<EquipmentInfo>>& Equipments() const { return equipments; }

    // The contents of the template "Battle/UnitInfo".
    static UnitInfo& Build(engine::Object& root);

private:
    void ShowStats(int hp, int attack, int defense);
    // An icon for each listed item with a uniqueId that has none yet.
    void AddMissingIcons(const Items& inventoryItems);

    std::map<std::string, engine::Handle<EquipmentInfo>> equipments;
};

} // namespace game
