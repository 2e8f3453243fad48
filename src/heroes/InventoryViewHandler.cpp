/*
 * Rebuilds the tile list for one hero and category and fills the comparison box when a tile is
 * clicked. UpdateView stores the hero and makes the tiles, a click on a tile runs OpenItemInfo,
 * which stores the chosen item, and EquipItem and UnequipItem then act on that stored hero and
 * item through Equip. Until an item has been opened, both of them do nothing. After a change of
 * equipment the redraw is asked of HeroStoreManager, not made here directly.
 */
#include "heroes/InventoryViewHandler.h"

#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/CharactersInventory.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

using engine::Log;
using protocol::InventoryItem;
using Category = protocol::InventoryItemCategory;

// The name is the key under which equipment and characters are looked up. A value outside the
// enumeration gives an empty string.
std::string HeroName(protocol::HeroClass hero) {
    return std::string(ItemEnumNames::Name(hero));
}

// A missing name or effect counts as "" and 0, so an item without an effect equals one whose
// effect has no name and power 0. Attack, defence and health take no part in the comparison.
InventoryViewHandler::ItemIdentity IdentityOf(const InventoryItem& item) {
    const auto* effect = item.passiveEffect.get();
    return {item.itemName.value_or(""), item.prestige, effect ? effect->name.value_or("") : std::string(),
            effect ? effect->power : 0};
}

// The instance the hero wears in the slot of the item's category; empty for a category without a slot.
std::string WornInstance(const std::optional<HeroEquipments>& equipments, Category category) {
    if (!equipments)
        return {};
    // A skin ends in the default branch although itemsKeys holds a key for it: that map is for
    // writing a slot, this switch for the comparison in the information box.
    switch (category) {
    case Category::Weapons:
        return equipments->weapon;
    case Category::Rings:
        return equipments->ring;
    case Category::Necklaces:
        return equipments->necklace;
    case Category::Runes:
        return equipments->rune;
    default:
        return {};
    }
}

} // namespace

// Built on the first call and shared afterwards. A category without an entry here is refused by
// Equip with a warning.
const std::map<Category, std::string>& InventoryViewHandler::itemsKeys() {
    static const std::map<Category, std::string> keys{
        {Category::Necklaces, CharactersInventory::kNecklaceKey},
        {Category::Rings, CharactersInventory::kRingKey},
        {Category::Weapons, CharactersInventory::kWeaponKey},
        {Category::Runes, CharactersInventory::kRuneKey},
        {Category::Skin, CharactersInventory::kSkinKey}};
    return keys;
}

void InventoryViewHandler::UpdateView(protocol::HeroClass hero, Category inventoryItemCategory) {
    // A tile may have been destroyed by other means, so each handle is checked first. Both lists
    // must be emptied together: an identity left over from the last view would keep its item out
    // of the new list.
    for (const auto& tile : itemsHistory)
        if (InventoryItemHandler* handler = tile.Get())
            engine::Destroy(handler->gameObject());
    itemsHistory.clear();
    itemsPrestige.clear();

    // Must be set before the loop below, because FilterWithClass compares weapons with it.
    // OpenItemInfo and Equip read it later as well.
    selectedHero = hero;
    for (const auto& marker : equipmentToggles)
        engine::Show(marker, false);
    // The category's value is the marker's index: None is 0 and Weapons is 1, so with a single
    // marker, Weapons lights nothing. A value past the end leaves all markers hidden.
    const auto index = static_cast<std::size_t>(inventoryItemCategory);
    if (index < equipmentToggles.size())
        engine::Show(equipmentToggles[index], true);

    const auto equipment = CharactersInventory::GetCharacterEquipments(HeroName(hero));
    const auto items = PlayerInventory::GetOwnedItems();
    if (!items)
        return;
    auto& resources = engine::Engine::Current().resources();
    for (const InventoryItem& item : *items) {
        const bool equipped = CharactersInventory::IsItemEquipped(item, equipment);
        const std::int32_t uses = CharactersInventory::GetEquipmentUses(item);
        const ItemIdentity identity = IdentityOf(item);
        // An identity is recorded only once its tile exists. A copy skipped by one of the checks
        // below therefore does not block a later identical copy, which is still examined on its
        // own.
        if (std::find(itemsPrestige.begin(), itemsPrestige.end(), identity) != itemsPrestige.end())
            continue;
        // Every copy is worn by other heroes (more uses than copies counts the same).
        if (!equipped && uses >= item.count)
            continue;
        if (!FilterWithClass(item) || !FilterWithCategory(item, inventoryItemCategory))
            continue;
        engine::Object* object = resources.Instantiate(itemTemplate, itemListParent.Get());
        InventoryItemHandler* tile = object ? object->GetComponent<InventoryItemHandler>() : nullptr;
        // All items use the same template, so a failure ends the list instead of being logged
        // again for each item. Tiles made before it stay.
        if (!tile) {
            Log::Error("The item tile {} makes no tile", itemTemplate);
            return;
        }
        tile->Setup(
            item,
            [self = engine::Handle<InventoryViewHandler>(this)](const InventoryItem& chosen, bool worn) {
                // The click can come after the view is gone; the handle then gives null and the
                // click is ignored, where a captured this would dangle.
                if (InventoryViewHandler* view = self.Get())
                    view->OpenItemInfo(chosen, worn);
            },
            equipped, toggleGroup.Get());
        // The tile's toggle is named after its item, so a player can pick it by name.
        if (engine::Toggle* toggle = tile->ItemButton())
            if (engine::Object* label = toggle->gameObject().Find("Label"))
                if (auto* text = label->GetComponent<engine::Text>())
                    text->text = item.itemName.value_or(item.itemId.value_or("Item"));
        itemsHistory.emplace_back(tile);
        itemsPrestige.push_back(identity);
    }
}

void InventoryViewHandler::OpenItemInfo(const Item& item, bool equipped) {
    const std::string heroName = HeroName(selectedHero);
    const auto equipment = CharactersInventory::GetCharacterEquipments(heroName);
    selectedItem = item;
    // When no worn item is found the four current values are 0, so the whole value of the new item
    // counts as gain. An attack of 35 reads "+15" against a worn 20, and "+35" against nothing.
    const auto current = PlayerInventory::GetOwnedInstance(WornInstance(equipment, item.itemCategory));
    const std::int32_t attack = current ? current->attack : 0;
    const std::int32_t defence = current ? current->defence : 0;
    const std::int32_t health = current ? current->health : 0;
    const std::int32_t power = current ? current->skillPower : 0;
    engine::Write(info.currentItemAttack, std::to_string(attack));
    engine::Write(info.currentItemDefense, std::to_string(defence));
    engine::Write(info.currentItemHealth, std::to_string(health));
    engine::Write(info.currentItemStar, std::to_string(power));
    engine::Write(info.itemNameText, item.itemName.value_or(""));
    SetItemValue(attack, item.attack, info.newItemAttack);
    SetItemValue(defence, item.defence, info.newItemDefense);
    SetItemValue(health, item.health, info.newItemHealth);
    SetItemValue(power, item.skillPower, info.newItemEffect);

    const std::string term = item.desc.value_or("");
    // No translation: an empty text, not the bare term.
    const std::string translated =
        term.empty() ? std::string() : engine::Engine::Current().localization().TranslateOrEmpty(term);
    const auto* effect = item.passiveEffect.get();
    // Power takes precedence over percentage: power 5 with percentage 10 appends "5", power 0 with
    // percentage 10 appends "10%", and with both at 0 the translation stands alone.
    if (effect && effect->power != 0)
        engine::Write(info.itemDescription, fmt::format("{} {}", translated, effect->power));
    else if (effect && effect->percentage != 0)
        engine::Write(info.itemDescription, fmt::format("{} {}%", translated, effect->percentage));
    else
        engine::Write(info.itemDescription, translated);

    const GameManager* game = GameManager::Instance();
    const std::string icon = item.skillIcon.value_or("");
    const auto sprite = game ? game->GetSprite(icon) : std::nullopt;
    engine::Picture(info.skillImage, sprite.value_or(""));
    engine::Show(info.infoScreen, true);

    // A hero the player does not own can be looked at but not dressed, so neither button shows.
    // For an owned hero exactly one of the two does.
    const bool owned = CharactersDataManager::GetCharacter(heroName).has_value();
    engine::Show(info.unequipButton, owned && equipped);
    engine::Show(info.equipButton, owned && !equipped);
}

void InventoryViewHandler::EquipItem() {
    if (!selectedItem)
        return;
    Equip(selectedItem->uniqueId.value_or(""));
}

void InventoryViewHandler::UnequipItem() {
    // The empty value clears the slot. Which slot is meant follows from the category of
    // selectedItem, not from the instance worn there.
    Equip("");
}

void InventoryViewHandler::Equip(const std::string& value) {
    if (!selectedItem)
        return;
    const auto key = itemsKeys().find(selectedItem->itemCategory);
    if (key == itemsKeys().end()) {
        Log::Warning("An item of category {} is not worn from the hero panel",
                     ItemEnumNames::Name(selectedItem->itemCategory));
        return;
    }
    // Redrawn after the answer either way: a refused write has put the slot back.
    const auto redraw = [] {
        // The panel is looked up when the answer arrives, not captured when the request is sent,
        // since it may have closed in between.
        if (HeroStoreManager* panel = HeroStoreManager::Instance())
            panel->UpdateStorePanel();
    };
    CharactersInventory::CallEquipmentRequest(key->second, value, HeroName(selectedHero), redraw, redraw);
    // The local change shows at once; the backend's answer redraws again.
    if (HeroStoreManager* panel = HeroStoreManager::Instance())
        panel->UpdateStorePanel();
    engine::Show(info.infoScreen, false);
}

void InventoryViewHandler::SetItemValue(std::int32_t currentValue, std::int32_t newValue,
                                        const engine::Handle<engine::Text>& valueText) {
    engine::Text* text = valueText.Get();
    if (!text)
        return;
    // Widened to 64 bits because the difference of two 32-bit values can overflow: 2147483647
    // against -1 gives 2147483648. Only the plus sign is added by hand; a negative number brings
    // its own minus.
    const std::int64_t difference = std::int64_t{newValue} - currentValue;
    text->text = fmt::format("{}{}", newValue > currentValue ? "+" : "", difference);
    if (newValue > currentValue)
        text->color = {0, 1, 0, 1};
    else if (newValue < currentValue)
        text->color = {1, 0, 0, 1};
    else
        text->color = {1, 1, 1, 1};
}

bool InventoryViewHandler::FilterWithClass(const Item& item) const {
    // A weapon of class All fits every hero.
    return item.itemCategory != Category::Weapons || item.itemClass == selectedHero ||
           item.itemClass == protocol::HeroClass::All;
}

// None means all gear here, not items whose category is None. Skins, armors, helmets and
// consumables appear only when their own category is asked for.
bool InventoryViewHandler::FilterWithCategory(const Item& item, Category category) {
    if (category == Category::None)
        return item.itemCategory == Category::Weapons || item.itemCategory == Category::Rings ||
               item.itemCategory == Category::Necklaces || item.itemCategory == Category::Runes;
    return item.itemCategory == category;
}

} // namespace game
