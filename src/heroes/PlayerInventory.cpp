/*
 * Joins the item catalogue with what the player owns and keeps the result for lookups.
 * UpdateItemsDB stores the prepared records with an index by id, while the two setters store a raw
 * backend or wallet list; both setters end in UpdatePlayerInventory, which matches the raw lists
 * against the index, builds new lists and raises the update event. The raw lists are kept, so
 * catalogue and inventories can arrive in either order: a late catalogue starts another rebuild.
 * Lookups read the state as last built and start no rebuild themselves.
 */
#include "heroes/PlayerInventory.h"

#include "backend/LoginManager.h"
#include "community/WalletItem.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Statics.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/SkillPowerMap.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace game {

namespace {

using platform::backend::CatalogItem;
using platform::backend::ItemInstance;
using protocol::InventoryItem;

constexpr std::string_view kPrestigeKey = "ItemPrestige";
// These catalogue versions decide where an instance goes when no record answers to its id;
// UpdatePlayerInventory compares them as exact text.
constexpr std::string_view kEventsCatalog = "Events";
constexpr std::string_view kPicturesCatalog = "ProfilePictures";
constexpr std::string_view kFramesCatalog = "ProfileFrames";
constexpr std::string_view kEmotesCatalog = "Emotes";

// The wallet names its effects in its own words; the battle knows them by these names.
const std::unordered_map<std::string_view, std::string_view>& WalletEffectNames() {
    // Similar words on the two sides do not pair up: the wallet's Hardening becomes
    // DefenseDefaultState, while HardeningState comes from Toughness. The views point at string
    // literals, which outlive the map.
    static const std::unordered_map<std::string_view, std::string_view> names{
        {"Rage", "RageState"},
        {"LifeSteal", "HealOnHit"},
        {"SkillBoost", "AbilityPowerState"},
        {"ArmorPenetration", "DecreaseDefense"},
        {"Poison", "ExhaustOnHit"},
        {"Weakening", "DecreaseAttack"},
        {"ManaGain", "ManaGain"},
        {"DoubleAttack", "AttackTurnState"},
        {"Splash", "AreaOfEffect"},
        {"AttackIncrease", "AttackDefaultState"},
        {"Hardening", "DefenseDefaultState"},
        {"Evade", "Resist"},
        {"SkillVamp", "HealOnSkill"},
        {"Toughness", "HardeningState"},
    };
    return names;
}

// Holds three layers: the raw lists as received, the prepared catalogue, and the player's lists
// derived from both. A change to either of the first two needs a rebuild before the third agrees
// with it.
struct InventoryState {
    // No value means the list was never received, which differs from an empty one: UpdateItemsDB
    // rebuilds when either list has a value, even if it has no entries.
    std::optional<std::vector<ItemInstance>> playfabItems;
    std::optional<std::vector<WalletItem>> walletItems;
    std::shared_ptr<const PlayerInventory::Items> playerItems;

    bool hasItemsDB = false;
    // Null entries stay in their places, because recordById stores positions in this list. Only
    // positions of non-null records are indexed.
    std::vector<std::optional<ItemDB>> itemsDB;
    // Every id a record answers to (itemID, MergeItemID, cryptoId), to the first record in catalogue
    // order that has it, so the rebuild finds a record without walking the catalogue per instance.
    std::unordered_map<std::string, std::size_t> recordById;

    std::vector<protocol::Icon> profilePictures;
    // The values are positions in profilePictures, so the two must be replaced together.
    std::unordered_map<std::string, std::size_t> pictureByImage; // first picture per item id
    std::vector<CatalogItem> profileFrames;

    std::vector<protocol::Icon> playerProfilePictures;
    std::vector<ItemInstance> playerProfileFrames;
    std::vector<ItemInstance> playerEmotes;

    // A malformed prestige is reported once per rebuild, not once per instance.
    bool prestigeWarned = false;
};

engine::Static<InventoryState> state;
engine::Static<engine::Event<>> onItemsUpdate;

// The effect-strength rows by effect name, the first row of a name winning, for one pass.
class PowerRows {
public:
    // The map keeps pointers to LoginManager's rows, not copies, so an instance is made for one
    // pass and then dropped rather than stored.
    PowerRows() {
        for (const SkillPowerMap& row : LoginManager::skillPowerMaps())
            rows_.emplace(row.passiveEffect, &row);
    }
    const SkillPowerMap* Find(std::string_view name) const {
        const auto it = rows_.find(std::string(name));
        return it == rows_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, const SkillPowerMap*> rows_;
};

// Element tier - 1 of a tier array, or none when the tier has no entry there.
std::optional<std::int32_t> AtTier(const std::vector<std::int32_t>& values, std::int64_t tier) {
    // With values {5, 8, 12}, tier 2 reads index 1 and gives 8; tier 0 gives index -1 and tier 4
    // gives index 3, and both return none. The 64-bit type keeps tier - 1 from wrapping at the
    // lowest 32-bit value.
    const std::int64_t index = tier - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(values.size()))
        return std::nullopt;
    return values[static_cast<std::size_t>(index)];
}

// A rarity missing from the mapping gives 0, which AtTier turns into none, so the caller falls
// back to the strength the effect already has.
std::int32_t Tier(const std::string& rarity) {
    const auto& mapping = PlayerInventory::RarityMapping();
    const auto it = mapping.find(rarity);
    return it == mapping.end() ? 0 : it->second;
}

// Must hold before the effect and its name are dereferenced; FromRecord and UpdateItemsDB both
// rely on it. An empty name counts as no effect.
bool HasNamedEffect(const ItemDB& record) {
    return record.passiveEffect && record.passiveEffect->name && !record.passiveEffect->name->empty();
}

// base + prestige × increase, held to the 32-bit range: prestige comes from the backend's custom data,
// and a wild value must not overflow.
std::int32_t Boosted(std::int32_t prestige, std::int32_t base, std::int32_t increase) {
    // Base 100, prestige 3 and increase 15 give 145. Prestige 2000000000 with increase 2 gives
    // 4000000100, which is held to 2147483647. The product of two 32-bit values plus a third fits
    // in 64 bits, so the sum itself cannot overflow before the clamp.
    const std::int64_t value =
        static_cast<std::int64_t>(base) + static_cast<std::int64_t>(prestige) * increase;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The pointer leads into itemsDB and holds until UpdateItemsDB replaces that list. An empty id
// finds nothing because the index leaves empty ids out.
const ItemDB* FindRecord(const InventoryState& s, const std::string& id) {
    const auto it = s.recordById.find(id);
    if (it == s.recordById.end())
        return nullptr;
    return &*s.itemsDB[it->second];
}

// Fills what depends on the kind of item and not on the owned copy, so backend and wallet items of
// one record agree on it. Instance id, name, count and statistics are left to the caller.
void CopyKind(const ItemDB& record, InventoryItem& item) {
    item.itemId = record.itemID;
    item.mergeItemId = record.MergeItemID;
    item.iconName = record.itemSprite;
    item.transferable = record.transferable;
    item.cryptoId = record.cryptoId;
    item.type = record.type;
    // Names the catalogue does not know read as the enumerations' first values.
    item.itemCategory =
        ItemEnumNames::ParseCategory(record.category).value_or(protocol::InventoryItemCategory::None);
    item.itemClass = ItemEnumNames::ParseHeroClass(record.heroClass).value_or(protocol::HeroClass::None);
    item.itemRarity =
        ItemEnumNames::ParseRarity(record.Rarity).value_or(protocol::InventoryItemRarity::Common);
}

InventoryItem FromRecord(const ItemDB& record, const ItemInstance& instance, const PowerRows& rows) {
    InventoryItem item;
    CopyKind(record, item);
    item.uniqueId = instance.ItemInstanceId;
    item.itemName = instance.DisplayName;
    // An instance without a remaining-uses value counts as a single copy.
    item.count = instance.RemainingUses.value_or(1);
    item.desc = record.skillDescription;
    item.passiveEffect = record.passiveEffect;
    item.skillIcon = record.skillIcon;
    // Prestige has to be read first, since the three statistics below are computed from it.
    item.prestige = PlayerInventory::GetItemPrestige(instance);
    item.attack = Boosted(item.prestige, record.attack, record.AtkIncreaseValue);
    item.defence = Boosted(item.prestige, record.defence, record.DefIncreaseValue);
    item.health = Boosted(item.prestige, record.health, record.HpIncreaseValue);
    item.skillPower = Tier(record.Rarity);
    if (HasNamedEffect(record))
        if (const SkillPowerMap* row = rows.Find(*record.passiveEffect->name)) {
            // The item and its record share one effect object, and the writes below go through it,
            // so every item of the record sees them. That is consistent because the strength
            // depends on the record's rarity alone and not on the instance.
            protocol::PassiveEffectData& effect = *record.passiveEffect;
            // A row too short for this tier leaves the present power in place, and the percentage
            // likewise.
            effect.power = AtTier(row->powers, item.skillPower).value_or(effect.power);
            effect.percentage = AtTier(row->percentages, item.skillPower).value_or(effect.percentage);
            item.skillIcon = row->icon;
        }
    return item;
}

// Builds the item from the instance alone, as it is used when FindRecord found nothing. Prestige
// and statistics are therefore not computed here.
InventoryItem EventItem(const ItemInstance& instance) {
    InventoryItem item;
    item.itemId = instance.ItemId;
    item.uniqueId = instance.ItemInstanceId;
    item.itemName = instance.DisplayName;
    item.count = instance.RemainingUses.value_or(1);
    item.itemClass = protocol::HeroClass::All;
    item.itemCategory = protocol::InventoryItemCategory::Events;
    item.type = std::string(kEventsCatalog);
    // There is no record to supply a sprite, so the item id doubles as the icon name.
    item.iconName = instance.ItemId;
    item.desc = item.skillIcon = item.cryptoId = item.mergeItemId = std::string();
    return item;
}

// The wallet's statistics are taken as they are, without Boosted: generation is shown as prestige
// but adds nothing to attack, defence or health. The record supplies the kind, the name and the
// fallback texts.
InventoryItem FromWallet(const ItemDB& record, const WalletItem& wallet, const PowerRows& rows) {
    InventoryItem item;
    CopyKind(record, item);
    item.uniqueId = wallet.guidId;
    item.itemName = record.weaponName;
    item.count = 1;
    item.prestige = wallet.generation;
    item.attack = wallet.attack;
    item.defence = wallet.defense;
    item.health = wallet.hp;
    item.isCrypto = true;
    // The wallet's strength step is 1-based; anything below 1 reads as the first step.
    const std::int64_t step = std::max<std::int64_t>(0, static_cast<std::int64_t>(wallet.skillPower) - 1);
    // A wallet value of 0 or -3 gives step 0 and is stored as 1, while 4 gives step 3 and is
    // stored as 4. The stored value is 1-based like a rarity tier, so AtTier can take it directly.
    item.skillPower = static_cast<std::int32_t>(step + 1);

    // Each wallet item gets its own effect object, unlike items from FromRecord, because two
    // copies of one record can carry different effects and strengths. It is attached before the
    // name lookup, so an item with an unknown effect still has an effect object, left without a
    // name.
    auto effect = std::make_shared<protocol::PassiveEffectData>();
    item.passiveEffect = effect;
    const auto& names = WalletEffectNames();
    const auto gameName = names.find(wallet.itemEffect);
    if (gameName == names.end()) {
        item.desc = record.skillDescription;
        item.skillIcon = record.skillIcon;
        return item;
    }
    effect->name = std::string(gameName->second);
    effect->priority = 1;
    effect->sameUnitStackable = true;
    effect->differentUnitStackable = true;
    effect->refreshable = true;
    effect->range = protocol::Range{};
    if (const SkillPowerMap* row = rows.Find(gameName->second)) {
        // The effect is new and has no earlier strength to keep, so a missing entry reads as 0. At
        // skillPower 3, powers {4, 6, 9} give 9 and powers {4, 6} give 0.
        effect->power = AtTier(row->powers, item.skillPower).value_or(0);
        effect->percentage = AtTier(row->percentages, item.skillPower).value_or(0);
        effect->subEffectDuration = AtTier(row->durations, item.skillPower).value_or(0);
        item.desc = row->description;
        item.skillIcon = row->icon;
    } else {
        // A known effect without a strength row keeps its name (the battle acts by it) at no strength.
        item.desc = record.skillDescription;
        item.skillIcon = record.skillIcon;
    }
    return item;
}

} // namespace

void PlayerInventory::UpdateItemsDB(std::vector<std::optional<ItemDB>> itemsDB,
                                    const std::vector<CatalogItem>& pictures,
                                    const std::vector<CatalogItem>& frames) {
    // The new catalogue is built in locals and moved into the state at the end, so the old one
    // stays whole during the pass.
    InventoryState& s = *state;

    std::vector<protocol::Icon> profilePictures;
    std::unordered_map<std::string, std::size_t> pictureByImage;
    profilePictures.reserve(pictures.size());
    for (const CatalogItem& picture : pictures) {
        protocol::Icon icon;
        icon.desc = picture.Description;
        icon.iconImage = picture.ItemId;
        // The size before push_back is the position the icon is about to take, so this line must
        // come first. For ids A, B, A the list gets three icons, while the index keeps A at 0 and
        // B at 1.
        pictureByImage.emplace(picture.ItemId, profilePictures.size());
        profilePictures.push_back(std::move(icon));
    }

    const PowerRows rows;
    std::unordered_map<std::string, std::size_t> recordById;
    for (std::size_t i = 0; i < itemsDB.size(); ++i) {
        std::optional<ItemDB>& record = itemsDB[i];
        if (!record)
            continue;
        // emplace keeps an id's first record; an empty id names no record.
        for (const std::string* id : {&record->itemID, &record->MergeItemID, &record->cryptoId})
            if (!id->empty())
                recordById.emplace(*id, i);
        if (!HasNamedEffect(*record))
            continue;
        const SkillPowerMap* row = rows.Find(*record->passiveEffect->name);
        if (!row)
            continue; // no strength table for this effect: the record stays as read
        const std::int32_t tier = Tier(record->Rarity);
        const protocol::PassiveEffectData& effect = *record->passiveEffect;
        // The arguments are read from the old effect before the assignment replaces the record.
        // The reference named effect must not be used after this line, as its object may be gone.
        record = record->DeepCopy(AtTier(row->powers, tier).value_or(effect.power),
                                  AtTier(row->percentages, tier).value_or(effect.percentage), row->icon);
    }

    // The list and its index change together; positions from one catalogue mean nothing in
    // another.
    s.itemsDB = std::move(itemsDB);
    s.recordById = std::move(recordById);
    s.profilePictures = std::move(profilePictures);
    s.pictureByImage = std::move(pictureByImage);
    s.profileFrames = frames;
    s.hasItemsDB = true;

    // An inventory read before the catalogue arrived was built against nothing; build it again.
    if (s.playfabItems || s.walletItems)
        UpdatePlayerInventory();
}

// Replaces the whole backend list and keeps the last wallet list, so refreshing one source does
// not drop the items of the other. UpdatePlayerWalletItems does the same the other way round.
void PlayerInventory::UpdatePlayerPlayfabItems(std::vector<ItemInstance> inventory) {
    state->playfabItems = std::move(inventory);
    UpdatePlayerInventory();
}

void PlayerInventory::UpdatePlayerWalletItems(std::vector<WalletItem> walletItems) {
    state->walletItems = std::move(walletItems);
    UpdatePlayerInventory();
}

// Backend items come first and wallet items after them, each in the order received. That order
// decides which item GetItem returns when several share a catalogue id.
void PlayerInventory::UpdatePlayerInventory() {
    InventoryState& s = *state;
    s.prestigeWarned = false;
    const PowerRows rows;

    auto items = std::make_shared<Items>();
    std::vector<protocol::Icon> pictures;
    std::vector<ItemInstance> frames;
    std::vector<ItemInstance> emotes;

    if (s.playfabItems) {
        // An upper bound, since each instance or wallet entry adds at most one item.
        items->reserve(s.playfabItems->size() + (s.walletItems ? s.walletItems->size() : 0));
        for (const ItemInstance& instance : *s.playfabItems) {
            // The record is tried before the catalogue version, so an instance with a known id
            // becomes an item whatever catalogue it names.
            if (const ItemDB* record = FindRecord(s, instance.ItemId)) {
                items->push_back(FromRecord(*record, instance, rows));
            } else if (instance.CatalogVersion == kEventsCatalog) {
                items->push_back(EventItem(instance));
            } else if (instance.CatalogVersion == kPicturesCatalog) {
                // The owned picture is a copy of the catalogue's icon, so one read before the
                // catalogue arrives is left out until UpdateItemsDB rebuilds.
                const auto picture = s.pictureByImage.find(instance.ItemId);
                if (picture != s.pictureByImage.end())
                    pictures.push_back(s.profilePictures[picture->second]);
                else
                    engine::Log::Warning("Owned profile picture {} is not in the picture catalogue",
                                         instance.ItemId);
            } else if (instance.CatalogVersion == kFramesCatalog) {
                frames.push_back(instance);
            } else if (instance.CatalogVersion == kEmotesCatalog) {
                emotes.push_back(instance);
            }
            // Anything else is not an item of its own; GetPlayfabOwnedItem still finds it.
        }
    }
    // Wallet entries are matched by cryptoId through the same index. One without a record is
    // skipped silently and gets another chance at the next rebuild.
    if (s.walletItems)
        for (const WalletItem& wallet : *s.walletItems)
            if (const ItemDB* record = FindRecord(s, wallet.cryptoId))
                items->push_back(FromWallet(*record, wallet, rows));

    // Every list is complete before anyone hears of it.
    s.playerItems = std::move(items);
    s.playerProfilePictures = std::move(pictures);
    s.playerProfileFrames = std::move(frames);
    s.playerEmotes = std::move(emotes);
    onItemsUpdate->Raise();
}

std::optional<ItemDB> PlayerInventory::GetItemDataBase(const std::string& id) {
    if (const ItemDB* record = FindRecord(*state, id))
        return *record;
    return std::nullopt;
}

// Sprites are not indexed, so this walks the catalogue and the first match in its order wins.
std::optional<ItemDB> PlayerInventory::GetItemDataBaseBySprite(const std::string& sprite) {
    for (const auto& record : state->itemsDB)
        if (record && record->itemSprite == sprite)
            return *record;
    return std::nullopt;
}

// Compares the raw category text, not the value CopyKind parses from it, so spelling and case must
// match the catalogue exactly.
std::vector<ItemDB> PlayerInventory::GetItems(const std::string& category) {
    std::vector<ItemDB> found;
    for (const auto& record : state->itemsDB)
        if (record && record->category == category)
            found.push_back(*record);
    return found;
}

std::optional<InventoryItem> PlayerInventory::GetItem(const std::string& id) {
    const auto& items = state->playerItems;
    if (!items)
        return std::nullopt;
    // Two full passes let an instance id win over a catalogue id wherever it stands. If the first
    // item has itemId "x" and the second has uniqueId "x", asking for "x" returns the second.
    for (const InventoryItem& item : *items)
        if (item.uniqueId == id)
            return item;
    for (const InventoryItem& item : *items)
        if (item.itemId == id)
            return item;
    return std::nullopt;
}

std::optional<InventoryItem> PlayerInventory::GetOwnedInstance(const std::string& instanceId) {
    // Stops an empty id from matching an item whose own instance id is empty.
    if (instanceId.empty())
        return std::nullopt;
    const auto items = GetOwnedItems();
    if (!items)
        return std::nullopt;
    for (const InventoryItem& item : *items)
        if (item.uniqueId && *item.uniqueId == instanceId)
            return item;
    return std::nullopt;
}

std::string PlayerInventory::GetItemId(const std::string& instanceId) {
    InventoryState& s = *state;
    if (s.playfabItems)
        for (const ItemInstance& instance : *s.playfabItems)
            if (instance.ItemInstanceId == instanceId) {
                // Returns the record's itemID and not the instance's ItemId, because the index
                // also answers to MergeItemID and cryptoId. An instance listed under a MergeItemID
                // thus yields the main id.
                if (const ItemDB* record = FindRecord(s, instance.ItemId))
                    return record->itemID;
                break; // a kind without a record: the player's items may still know it (event items)
            }
    // Wallet items are found here by their guidId, as they have no backend instance.
    if (s.playerItems)
        for (const InventoryItem& item : *s.playerItems)
            if (item.uniqueId == instanceId)
                return item.itemId.value_or("");
    return {};
}

// Searches the raw backend list, so it also finds owned pictures, frames and emotes, which never
// become items.
std::optional<ItemInstance> PlayerInventory::GetPlayfabOwnedItem(const std::string& itemId) {
    const auto& items = state->playfabItems;
    if (!items)
        return std::nullopt;
    for (const ItemInstance& instance : *items)
        if (instance.ItemId == itemId)
            return instance;
    return std::nullopt;
}

std::int32_t PlayerInventory::GetItemPrestige(const ItemInstance& instance) {
    const auto entry = std::ranges::find(instance.CustomData, kPrestigeKey,
                                         [](const auto& pair) -> std::string_view { return pair.first; });
    // A missing entry is an ordinary case and logs nothing, unlike an unreadable value below.
    if (entry == instance.CustomData.end())
        return 0;
    if (const auto prestige = engine::ParseInt32(entry->second))
        return *prestige;
    InventoryState& s = *state;
    // Only UpdatePlayerInventory clears the flag, so after one report, calls from elsewhere also
    // stay silent until the next rebuild.
    if (!s.prestigeWarned) {
        s.prestigeWarned = true;
        engine::Log::Warning("Item {} has a prestige that is not a whole number (\"{}\"); counted as 0",
                             instance.ItemInstanceId, entry->second);
    }
    return 0;
}

std::shared_ptr<const PlayerInventory::Items> PlayerInventory::GetOwnedItems() {
    return state->playerItems;
}

bool PlayerInventory::HasItemsDB() {
    return state->hasItemsDB;
}

// Uses the same formula as FromRecord, so a preview agrees with the built item: base 50 and
// increase 8 give 66 at prestige 2 and 74 at prestige 3.
std::int32_t PlayerInventory::CalculateItemAttackValue(std::int32_t prestige, std::int32_t base,
                                                       std::int32_t increase) {
    return Boosted(prestige, base, increase);
}

std::int32_t PlayerInventory::CalculateItemDefenceValue(std::int32_t prestige, std::int32_t base,
                                                        std::int32_t increase) {
    return Boosted(prestige, base, increase);
}

std::int32_t PlayerInventory::CalculateItemHealthValue(std::int32_t prestige, std::int32_t base,
                                                       std::int32_t increase) {
    return Boosted(prestige, base, increase);
}

// Keep the token, as RemoveOnItemsUpdate identifies the listener by it.
engine::EventToken PlayerInventory::AddOnItemsUpdate(std::function<void()> listener) {
    return onItemsUpdate->Add(std::move(listener));
}

void PlayerInventory::RemoveOnItemsUpdate(engine::EventToken token) {
    onItemsUpdate->Remove(token);
}

// A tier is a 1-based place in a strength row, so Legendary reads the sixth entry and a row needs
// seven to serve Mystic and Multiverse.
const std::map<std::string, std::int32_t>& PlayerInventory::RarityMapping() {
    // Legendary is tier 6 and no name has tier 5; tiers do not follow the order of InventoryItemRarity.
    static const std::map<std::string, std::int32_t> mapping{
        {"Common", 1}, {"Normal", 1},    {"Uncommon", 1}, {"Rare", 2},       {"Special", 3},
        {"Epic", 4},   {"Legendary", 6}, {"Mystic", 7},   {"Multiverse", 7},
    };
    return mapping;
}

const std::vector<protocol::Icon>& PlayerInventory::ProfilePictures() {
    return state->profilePictures;
}

const std::vector<CatalogItem>& PlayerInventory::ProfileFrames() {
    return state->profileFrames;
}

// Refers to the live list, whose contents the next rebuild replaces; copy it to keep an earlier
// state. The owned frames and emotes behave the same way.
const std::vector<protocol::Icon>& PlayerInventory::PlayerProfilePictures() {
    return state->playerProfilePictures;
}

const std::vector<ItemInstance>& PlayerInventory::PlayerProfileFrames() {
    return state->playerProfileFrames;
}

const std::vector<ItemInstance>& PlayerInventory::PlayerEmotes() {
    return state->playerEmotes;
}

} // namespace game
