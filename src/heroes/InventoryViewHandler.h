#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/Enumerations.h"
#include "protocol/InventoryItem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
class ToggleGroup;
} // namespace engine

namespace game {

class InventoryItemHandler;

// The item information box of the hero panel: the chosen item against the one the hero wears in that
// slot, its description, and the equip and unequip buttons.
struct ItemInfoView {
    engine::Handle<engine::Object> infoScreen;
    engine::Handle<engine::Text> itemNameText;
    engine::Handle<engine::Text> currentItemAttack, currentItemHealth, currentItemDefense, currentItemStar;
    engine::Handle<engine::Text> newItemAttack, newItemHealth, newItemDefense, newItemEffect;
    engine::Handle<engine::Text> itemDescription;
    engine::Handle<engine::Image> skillImage;
    engine::Handle<engine::Button> equipButton;
    engine::Handle<engine::Button> unequipButton;
};

// The hero panel's item list: the player's gear the selected hero could wear, filtered by category, one
// tile per kind of item (identical copies are listed once), without the items whose every copy other
// heroes wear; and the information box with the comparison, equip and unequip.
class InventoryViewHandler : public engine::Behaviour {
public:
    using Item = protocol::InventoryItem;
    using Category = protocol::InventoryItemCategory;
    // What makes two items the same for the list: name, prestige, effect name and effect power.
    using ItemIdentity = std::tuple<std::string, std::int32_t, std::string, std::int32_t>;

    engine::Handle<engine::Object> itemListParent;
    std::string itemTemplate; // the tile template
    ItemInfoView info;
    // The filter markers, by category value; the scene need not offer every category.
    std::vector<engine::Handle<engine::Object>> equipmentToggles;
    engine::Handle<engine::ToggleGroup> toggleGroup;
    protocol::HeroClass selectedHero = protocol::HeroClass::None;
    std::optional<Item> selectedItem;
    std::vector<engine::Handle<InventoryItemHandler>> itemsHistory;
    std::vector<ItemIdentity> itemsPrestige;

    // The slot key of each category the panel equips.
    static const std::map<Category, std::string>& itemsKeys();

    void UpdateView(protocol::HeroClass hero, Category inventoryItemCategory);
    void OpenItemInfo(const Item& item, bool equipped);
    void EquipItem();
    void UnequipItem();
    // "+5" in green, "-15" in red, "0" in white.
    static void SetItemValue(std::int32_t currentValue, std::int32_t newValue,
                             const engine::Handle<engine::Text>& valueText);
    // False only for a weapon of another hero class (a weapon for all classes fits).
    bool FilterWithClass(const Item& item) const;
    // None lists the four kinds of gear; any other category lists itself.
    static bool FilterWithCategory(const Item& item, Category category);

private:
    void Equip(const std::string& value);
};

} // namespace game
