/*
 * Keeps one map from hero name to the gear that hero wears, and answers every equipment question
 * from it or from copies of its records. A load replaces a hero's whole record with the backend's
 * answer; a slot write changes the record first, then sends the change, and either reads the hero
 * again or rolls the slot back. The checks compare the text in a slot with an item's instance id,
 * directly or through a table keyed by item category. The list of owned heroes comes from
 * CharactersDataManager and the item details from PlayerInventory, so lookups that use them depend
 * on what those two have loaded.
 */
#include "heroes/CharactersInventory.h"

#include "backend/PlayfabManager.h"
#include "engine/Log.h"
#include "engine/Statics.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"

#include <utility>

namespace game {

namespace {

using engine::Log;
using platform::backend::BackendError;
using platform::backend::GetCharacterDataResult;
using protocol::InventoryItemCategory;

// Every write in these methods stores a set record, even if all its slots are empty. An unset
// value therefore comes from looking up a hero without an entry.
engine::Static<std::map<std::string, CharactersInventory::Equipments>> charactersEquipments;

// A slot holds the item when it is set and equals the item's instance id.
bool Holds(const std::string& slot, const protocol::InventoryItem& item) {
    // Both tests come before the comparison: a free slot must not match an item whose id is empty,
    // and an item without an id has nothing to dereference.
    return !slot.empty() && item.uniqueId && slot == *item.uniqueId;
}

} // namespace

const std::map<std::string, CharactersInventory::Equipments>& CharactersInventory::CharactersEquipments() {
    // This is the live map, not a snapshot: a later load or slot change shows through the
    // reference.
    return *charactersEquipments;
}

CharactersInventory::Equipments CharactersInventory::GetCharacterEquipments(const std::string& heroName) {
    const auto found = charactersEquipments->find(heroName);
    // A missing hero gives an unset value rather than an empty record, so a caller can tell "not
    // loaded" from "wears nothing".
    return found == charactersEquipments->end() ? std::nullopt : found->second;
}

std::vector<CharactersInventory::Equipments> CharactersInventory::GetCharactersEquipments() {
    std::vector<Equipments> records;
    // The hero names are dropped; the records come out in the map's order, sorted by name.
    for (const auto& [hero, record] : *charactersEquipments)
        records.push_back(record);
    return records;
}

const std::map<InventoryItemCategory, CharactersInventory::EquippedCheck>&
CharactersInventory::ItemEquippedCheck() {
    // Built on the first call and kept. Skins and chromas share the skin slot. They need lambdas
    // because IsSkinEquipped has two overloads, and the address of an overloaded method does not
    // tell std::function which one is meant.
    static const std::map<InventoryItemCategory, EquippedCheck> checks{
        {InventoryItemCategory::Necklaces, &IsNecklaceEquipped},
        {InventoryItemCategory::Weapons, &IsWeaponEquipped},
        {InventoryItemCategory::Rings, &IsRingEquipped},
        {InventoryItemCategory::Runes, &IsRuneEquipped},
        {InventoryItemCategory::Skin,
         [](const Item& item, const Equipments& e) { return IsSkinEquipped(item, e); }},
        {InventoryItemCategory::Chroma,
         [](const Item& item, const Equipments& e) { return IsSkinEquipped(item, e); }},
    };
    return checks;
}

// The pointer leads into the record passed in, so it is valid only as long as that record lives.
// Loading, writing and rolling back all go through this mapping; a new slot needs its key here and
// in both key lists of LoadCharacterEquipments.
std::string* CharactersInventory::Slot(HeroEquipments& equipments, const std::string& key) {
    if (key == kNecklaceKey)
        return &equipments.necklace;
    if (key == kRingKey)
        return &equipments.ring;
    if (key == kWeaponKey)
        return &equipments.weapon;
    if (key == kRuneKey)
        return &equipments.rune;
    if (key == kSkinKey)
        return &equipments.skin;
    return nullptr;
}

void CharactersInventory::LoadCharacterEquipments(const Character& character, Action onComplete,
                                                  Action onFailed) {
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        // A missing backend counts as a failed read and is reported before this method returns, so
        // a caller that waits for an answer still gets one.
        if (onFailed)
            onFailed();
        return;
    }
    // Copied because the answer can arrive after the caller's character is gone.
    const std::string heroName = character.CharacterName;
    backend->GetCharacterData(
        character.CharacterId, {kNecklaceKey, kRingKey, kWeaponKey, kRuneKey, kSkinKey},
        [heroName, onComplete](const GetCharacterDataResult& result) {
            // Starting from an empty record means that a key absent from the answer leaves its
            // slot free instead of keeping the old id.
            HeroEquipments equipments;
            for (const char* key : {kNecklaceKey, kRingKey, kWeaponKey, kRuneKey, kSkinKey})
                if (const std::string* value = platform::backend::FindValue(result.Data, key))
                    *Slot(equipments, key) = *value;
            (*charactersEquipments)[heroName] = std::move(equipments);
            if (onComplete)
                onComplete();
        },
        [heroName, onFailed](const BackendError& error) {
            Log::Error("Could not load the equipment of {}: {}", heroName, error.message);
            if (onFailed)
                onFailed();
        });
}

void CharactersInventory::CallEquipmentRequest(const std::string& key, const std::string& value,
                                               const std::string& heroName, Action onComplete,
                                               Action onFailed) {
    // The probe is a throwaway record, used only to learn whether the key names a slot. Passing
    // this test is what lets the code below dereference Slot's result without another null check.
    HeroEquipments probe;
    if (!Slot(probe, key)) {
        Log::Failure("\"{}\" is not an equipment slot; nothing is worn for {}", key, heroName);
        return;
    }
    // Nothing changes locally for a write that cannot be sent: the screen would show gear the backend
    // never got.
    const auto character = CharactersDataManager::GetCharacter(heroName);
    if (!character) {
        Log::Error("{}", kNotOwned);
        return;
    }
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;

    // The local record changes first, so the screen shows the change before the backend answers.
    std::optional<std::string> previous;
    // Without a loaded record nothing changes locally, and previous stays unset, so a failure has
    // nothing to restore.
    if (auto found = charactersEquipments->find(heroName);
        found != charactersEquipments->end() && found->second)
        previous = std::exchange(*Slot(*found->second, key), value);

    // Just the one changed slot is sent, not the whole record.
    backend->UpdateCharacterData(
        character->CharacterId, {{key, value}},
        [character = *character, onComplete] {
            // Both reads are only started here. Unless they are answered at once, onComplete, the
            // event and the report below work with the record as it was changed before the write.
            CharactersDataManager::LoadCharacterData(character);
            LoadCharacterEquipments(character);
            if (onComplete)
                onComplete();
            CharactersDataManager::OnCharactersDataLoaded().Raise();
            CharactersDataManager::CheckEquipmentsState();
        },
        [heroName, key, value, previous, onFailed](const BackendError& error) {
            Log::Error("Could not change the equipment of {}: {}", heroName, error.message);
            // The backend kept the old slot, so the local record goes back to it; unless a later write
            // already changed that slot again, which then stands.
            if (auto found = charactersEquipments->find(heroName);
                previous && found != charactersEquipments->end() && found->second) {
                // Found again through the map, since a load may have replaced the record while the
                // write was under way.
                std::string* slot = Slot(*found->second, key);
                // With "a" worn and "b" written, a failure finds "b" and restores "a". If "c" was
                // written meanwhile, the slot differs from "b" and keeps "c".
                if (*slot == value)
                    *slot = *previous;
            }
            if (onFailed)
                onFailed();
        });
}

bool CharactersInventory::IsItemEquipped(const Item& item, const Equipments& equipments) {
    if (!equipments)
        return false;
    const auto& checks = ItemEquippedCheck();
    const auto check = checks.find(item.itemCategory);
    // An item whose category has no slot is never equipped, whatever the record holds.
    return check != checks.end() && check->second(item, equipments);
}

bool CharactersInventory::IsItemEquipped(const Item& item) {
    // Goes through the owned heroes, not the map, so a record of a hero outside that list does not
    // count.
    for (const Character& character : CharactersDataManager::GetCharacters())
        if (IsItemEquipped(item, GetCharacterEquipments(character.CharacterName)))
            return true;
    return false;
}

// This check and its siblings look at one slot and ignore the item's category; choosing the
// matching slot is the job of ItemEquippedCheck.
bool CharactersInventory::IsWeaponEquipped(const Item& item, const Equipments& equipments) {
    return equipments && Holds(equipments->weapon, item);
}

bool CharactersInventory::IsNecklaceEquipped(const Item& item, const Equipments& equipments) {
    return equipments && Holds(equipments->necklace, item);
}

bool CharactersInventory::IsRingEquipped(const Item& item, const Equipments& equipments) {
    return equipments && Holds(equipments->ring, item);
}

bool CharactersInventory::IsRuneEquipped(const Item& item, const Equipments& equipments) {
    return equipments && Holds(equipments->rune, item);
}

bool CharactersInventory::IsSkinEquipped(const Item& item, const Equipments& equipments) {
    return equipments && Holds(equipments->skin, item);
}

bool CharactersInventory::IsSkinEquipped(const Item& item, const std::string& heroName) {
    return IsSkinEquipped(item, GetCharacterEquipments(heroName));
}

std::int32_t CharactersInventory::GetEquipmentUses(const Item& item) {
    std::int32_t uses = 0;
    // Counts heroes, not slots: a hero adds at most 1, even if two slots held the same id. Unlike
    // IsItemEquipped, this covers every record in the map and leaves out the skin slot.
    for (const auto& [hero, record] : *charactersEquipments)
        if (record && (Holds(record->ring, item) || Holds(record->necklace, item) ||
                       Holds(record->rune, item) || Holds(record->weapon, item)))
            ++uses;
    return uses;
}

bool CharactersInventory::IsFullyEquipped(const std::string& heroName) {
    const Equipments record = GetCharacterEquipments(heroName);
    // Tests only that the four slots are set, not that their ids still match an item in the
    // inventory.
    return record && !record->weapon.empty() && !record->necklace.empty() && !record->ring.empty() &&
           !record->rune.empty();
}

std::optional<CharactersInventory::Item>
CharactersInventory::GetInventoryItem(const std::string& instanceId) {
    if (instanceId.empty())
        return std::nullopt;
    return PlayerInventory::GetItem(instanceId);
}

std::vector<CharactersInventory::Item>
CharactersInventory::GetCharacterInventoryItems(const std::string& heroName) {
    std::vector<Item> items;
    const Equipments record = GetCharacterEquipments(heroName);
    if (!record)
        return items;
    // Because free and unknown slots are skipped, a position in the result does not identify a
    // slot: with just a weapon and a rune worn, the rune is at index 1.
    for (const std::string* slot :
         {&record->weapon, &record->ring, &record->necklace, &record->rune, &record->skin})
        if (auto item = GetInventoryItem(*slot))
            items.push_back(std::move(*item));
    return items;
}

// Creates the entry if the hero had none. No event is raised, and the next load of this hero
// overwrites the record.
void CharactersInventory::ChangeLocalEquipment(const std::string& heroName, HeroEquipments equipments) {
    (*charactersEquipments)[heroName] = std::move(equipments);
}

} // namespace game
