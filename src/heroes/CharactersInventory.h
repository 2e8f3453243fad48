#pragma once

#include "heroes/HeroRecords.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/Enumerations.h"
#include "protocol/InventoryItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// What each owned hero wears: five slots (necklace, ring, weapon, skin, rune), each the backend instance
// id of one of the player's items or nothing, kept as one key per slot in the hero character's writable
// data. One instance may stand for several copies (its count), so up to count heroes may wear it at once.
// Nothing here checks that an item fits a slot or has a free copy: the screens decide what they offer.
// Static state, one copy per run; main thread only.
class CharactersInventory {
public:
    using Character = platform::backend::CharacterResult;
    using Item = protocol::InventoryItem;
    using Equipments = std::optional<HeroEquipments>;
    using EquippedCheck = std::function<bool(const Item& item, const Equipments& equipments)>;
    using Action = std::function<void()>;

    static constexpr const char* kNecklaceKey = "Necklace";
    static constexpr const char* kRingKey = "Ring";
    static constexpr const char* kWeaponKey = "Weapon";
    static constexpr const char* kSkinKey = "Skin";
    static constexpr const char* kRuneKey = "Rune";
    static constexpr const char* kNotOwned = "character not owned";

    // Hero name to its last loaded (or locally changed) record; a hero never loaded has no entry.
    static const std::map<std::string, Equipments>& CharactersEquipments();
    static Equipments GetCharacterEquipments(const std::string& heroName);
    static std::vector<Equipments> GetCharactersEquipments();
    // Which slot an item of each category occupies; categories without a slot are absent.
    static const std::map<protocol::InventoryItemCategory, EquippedCheck>& ItemEquippedCheck();

    // Reads the five slot keys of the character and stores its record. onFailed runs after a failed read
    // (logged; the old record stays), instead of onComplete.
    static void LoadCharacterEquipments(const Character& character, Action onComplete = {},
                                        Action onFailed = {});
    // Writes one slot (key one of the five slot keys; value an instance id, or empty to free it) of an
    // owned hero: the local record changes at once; after the backend took it the hero is read again,
    // then onComplete, the roster event and the "EquipAll" report. A failed write puts the slot back as
    // it was (unless a later write changed it since), then onFailed; a hero not owned is only logged.
    static void CallEquipmentRequest(const std::string& key, const std::string& value,
                                     const std::string& heroName, Action onComplete = {},
                                     Action onFailed = {});

    // Whether the slot of the item's category holds the item's instance id.
    static bool IsItemEquipped(const Item& item, const Equipments& equipments);
    // Whether any owned hero wears the item.
    static bool IsItemEquipped(const Item& item);
    static bool IsWeaponEquipped(const Item& item, const Equipments& equipments);
    static bool IsNecklaceEquipped(const Item& item, const Equipments& equipments);
    static bool IsRingEquipped(const Item& item, const Equipments& equipments);
    static bool IsRuneEquipped(const Item& item, const Equipments& equipments);
    static bool IsSkinEquipped(const Item& item, const Equipments& equipments);
    static bool IsSkinEquipped(const Item& item, const std::string& heroName);
    // How many heroes wear the instance in their weapon, ring, necklace or rune slot.
    static std::int32_t GetEquipmentUses(const Item& item);
    // Weapon, necklace, ring and rune all set (the skin does not count).
    static bool IsFullyEquipped(const std::string& heroName);

    static std::optional<Item> GetInventoryItem(const std::string& instanceId);
    // The worn items in the order weapon, ring, necklace, rune, skin; free or unknown slots left out.
    static std::vector<Item> GetCharacterInventoryItems(const std::string& heroName);
    // Replaces the hero's record locally, without a backend write.
    static void ChangeLocalEquipment(const std::string& heroName, HeroEquipments equipments);

    // The field of record named by a slot key; null for any other key.
    static std::string* Slot(HeroEquipments& equipments, const std::string& key);
};

} // namespace game
