/*
 * Drives the static PlayerInventory through a small hand-built catalogue and checks the items it
 * derives. Data enters by three routes, UpdateItemsDB, UpdatePlayerPlayfabItems and
 * UpdatePlayerWalletItems, and comes out through the lookups, the owned list and the update
 * listeners. The builder functions make the input, and Rows() supplies the strength table that has
 * to be set before the catalogue is handed over. Since the inventory is static, each test works
 * inside a TestWorld whose renewal gives it an empty start. Expected values follow from the
 * numbers in Catalogue() and Rows(), so changing either one shifts results in several tests.
 */
#include "heroes/PlayerInventory.h"
#include "backend/LoginManager.h"
#include "community/WalletItem.h"
#include "heroes/ItemDB.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::ItemDB;
using game::PlayerInventory;
using game::WalletItem;
using platform::backend::CatalogItem;
using platform::backend::ItemInstance;
using protocol::HeroClass;
using protocol::InventoryItem;
using protocol::InventoryItemCategory;
using protocol::InventoryItemRarity;
using testing_support::TestWorld;

// Returns a shared pointer because a record and the items built from it point to the same effect
// object. Fields not set here keep their defaults, and power and percentage remain visible only
// when no strength row replaces them.
std::shared_ptr<protocol::PassiveEffectData> Effect(std::string name, int power = 0, int percentage = 0) {
    auto effect = std::make_shared<protocol::PassiveEffectData>();
    effect->name = std::move(name);
    effect->power = power;
    effect->percentage = percentage;
    return effect;
}

// Derives the texts from the id, so an expected value shows which field it came from: "Sword"
// gives "SwordDesc", "SwordIcon" and "SwordSprite". The id is copied throughout because it is read
// five times, while the last three arguments are used once and can be moved.
ItemDB Record(std::string id, std::string rarity, std::string category, std::string heroClass) {
    ItemDB record;
    record.itemID = id;
    record.weaponName = id + " name";
    record.skillDescription = id + "Desc";
    record.skillIcon = id + "Icon";
    record.itemSprite = id + "Sprite";
    record.Rarity = std::move(rarity);
    record.category = std::move(category);
    record.heroClass = std::move(heroClass);
    return record;
}

// The order of the returned list matters. Sword stands before Dagger for the category lookup, Ring
// before Dagger for the shared sprite, and Amulet before Shared for the shared id.
std::vector<std::optional<ItemDB>> Catalogue() {
    ItemDB sword = Record("Sword", "Legendary", "Weapons", "Paladin");
    // The enhanced copy has no record of its own: an instance called "SwordPlus" resolves to this
    // one through the merge id.
    sword.MergeItemID = "SwordPlus";
    // Each stat is base plus prestige times increase. At prestige 3 this gives attack 10 + 3 * 4 =
    // 22, defence 5 + 3 * 2 = 11 and health 100 + 3 * 10 = 130.
    sword.attack = 10;
    sword.AtkIncreaseValue = 4;
    sword.defence = 5;
    sword.DefIncreaseValue = 2;
    sword.health = 100;
    sword.HpIncreaseValue = 10;
    sword.passiveEffect = Effect("HealOnHit");

    ItemDB ring = Record("Ring", "Rare", "Rings", "All");
    // The id by which wallet items find this record. The ring has no passive effect, so an effect
    // on a wallet ring must have come from the wallet data.
    ring.cryptoId = "NFT-RING";
    ring.type = "NFT";
    ring.transferable = true;

    ItemDB cape = Record("Cape", "Common", "Armors", "All");
    // Same effect name as the sword but a separate object. The strength is written into the
    // object, so one object for both records could not hold 60 for the Legendary sword and 1 for
    // the Common cape.
    cape.passiveEffect = Effect("HealOnHit");
    // Rarity, category and class outside their tables; an effect with no strength row.
    ItemDB helm = Record("Helm", "Shiny", "Hats", "Nobody");
    helm.passiveEffect = Effect("NoRow", 7, 70);
    // The short row has no entry for tier 6: the strength stays as read, the icon is the row's.
    ItemDB dagger = Record("Dagger", "Legendary", "Weapons", "Thief");
    dagger.passiveEffect = Effect("Short", 9, 90);
    dagger.itemSprite = "RingSprite"; // a second record with the ring's picture
    ItemDB badge = Record("EventBadge", "Common", "Special", "All");
    // "Shared" is this record's cryptoId and the next one's itemID: the earlier record answers.
    ItemDB amulet = Record("Amulet", "Epic", "Necklaces", "All");
    amulet.cryptoId = "Shared";
    ItemDB shared = Record("Shared", "Epic", "Necklaces", "All");
    // The empty entry in the middle stands for a catalogue slot without a record. The records
    // after it must still be found.
    return {sword, ring, cape, helm, std::nullopt, dagger, badge, amulet, shared};
}

// The columns are effect name, power, percentage, duration, icon and description. A tier or skill
// power n reads index n - 1, so "Resist" at 2 would give 12, 120 and 22. The arrays differ in
// length to cover strengths that lie past the end of a row.
std::vector<game::SkillPowerMap> Rows() {
    return {
        {"HealOnHit",
         {1, 2, 3, 4, 5, 60, 70},
         {10, 20, 30, 40, 50, 600, 700},
         {1, 2, 3, 4, 5, 6, 7},
         "HealIcon",
         "HealDesc"},
        {"Resist", {11, 12, 13}, {110, 120, 130}, {21, 22, 23}, "ResistIcon", "ResistDesc"},
        {"Short", {1}, {2}, {3}, "ShortIcon", "ShortDesc"},
        {"HealOnHit", {99, 99, 99, 99, 99, 99, 99}, {99}, {99}, "LaterIcon", "LaterDesc"}, // first row wins
    };
}

CatalogItem Catalog(std::string id, std::string description = {}) {
    CatalogItem item;
    item.ItemId = std::move(id);
    item.Description = std::move(description);
    return item;
}

// The catalogue name decides how an instance is sorted: as an item, an event item, a picture, a
// frame, an emote or none of these. Leaving uses unset is different from passing a number, since
// an instance without remaining uses counts as one.
ItemInstance Instance(std::string itemId, std::string instanceId, std::string catalog = "Items",
                      std::optional<int> uses = std::nullopt,
                      std::vector<std::pair<std::string, std::string>> customData = {}) {
    ItemInstance instance;
    instance.ItemId = std::move(itemId);
    instance.ItemInstanceId = std::move(instanceId);
    instance.CatalogVersion = std::move(catalog);
    // Reads the member rather than the parameter, which has already been moved from at this point.
    instance.DisplayName = "Shown " + instance.ItemId;
    instance.RemainingUses = uses;
    instance.CustomData = std::move(customData);
    return instance;
}

// The fixed stats 31, 32, 33 and generation 2 differ from the zero stats of the ring's record, so
// a test can tell that wallet values were used and not record values.
WalletItem Wallet(std::string cryptoId, std::string guid, std::string effect, int skillPower) {
    WalletItem wallet;
    wallet.cryptoId = std::move(cryptoId);
    wallet.guidId = std::move(guid);
    wallet.itemEffect = std::move(effect);
    wallet.skillPower = skillPower;
    wallet.attack = 31;
    wallet.defense = 32;
    wallet.hp = 33;
    wallet.generation = 2;
    return wallet;
}

// GoogleTest builds a new fixture for each test, so the world member, and with it the static
// inventory state, starts afresh every time.
struct PlayerInventoryTest : ::testing::Test {
    TestWorld world;

    // Must run before Prepare(), because taking in the catalogue already looks up these rows to
    // write strengths and icons into the records.
    void SetUp() override { game::LoginManager::skillPowerMaps() = Rows(); }
    // Called by the tests themselves instead of SetUp(), since several of them first check what
    // happens while no catalogue is present.
    void Prepare() {
        PlayerInventory::UpdateItemsDB(Catalogue(), {Catalog("PicA", "First"), Catalog("PicB", "Second")},
                                       {Catalog("FrameA")});
    }
    // Expects exactly one owned item. The reference points into the inventory's current list, so
    // use it before the next update replaces that list.
    static const InventoryItem& Only() {
        auto items = PlayerInventory::GetOwnedItems();
        EXPECT_TRUE(items && items->size() == 1);
        return items->front();
    }
};

// Runs one instance at a time through the conversion and compares the whole resulting item, so
// that a fallback in one field cannot disturb another unnoticed.
TEST_F(PlayerInventoryTest, BackendInstancesBecomeItemsOfTheirRecord) {
    Prepare();
    struct Case {
        const char* name;
        ItemInstance instance;
        const char* itemId;
        int count, prestige, attack, defence, health, skillPower;
        InventoryItemCategory category;
        HeroClass heroClass;
        InventoryItemRarity rarity;
        const char* type;
    };
    using enum InventoryItemCategory;
    // The fallbacks differ by field. "Helm" has unknown names, so its category and class become
    // None and its rarity Common, yet its skill power is 0, not the 1 of a real Common.
    // "Halloween25" has no record and is still an item because it comes from the "Events"
    // catalogue. "2.5" counts as prestige 0, not 2. With prestige 2000000000 the attack would be
    // 10 + 8000000000, so it stops at INT_MAX.
    const Case cases[] = {
        {"prestige 3",
         Instance("Sword", "i1", "Items", std::nullopt, {{"Other", "x"}, {"ItemPrestige", "3"}}), "Sword", 1,
         3, 22, 11, 130, 6, Weapons, HeroClass::Paladin, InventoryItemRarity::Legendary, ""},
        {"no custom data", Instance("Sword", "i1"), "Sword", 1, 0, 10, 5, 100, 6, Weapons, HeroClass::Paladin,
         InventoryItemRarity::Legendary, ""},
        {"remaining uses", Instance("Ring", "i1", "Items", 5), "Ring", 5, 0, 0, 0, 0, 2, Rings,
         HeroClass::All, InventoryItemRarity::Rare, "NFT"},
        {"enhanced copy", Instance("SwordPlus", "i1", "Items", std::nullopt, {{"ItemPrestige", "2"}}),
         "Sword", 1, 2, 18, 9, 120, 6, Weapons, HeroClass::Paladin, InventoryItemRarity::Legendary, ""},
        {"event id with a record", Instance("EventBadge", "i1", "Events", 2), "EventBadge", 2, 0, 0, 0, 0, 1,
         Special, HeroClass::All, InventoryItemRarity::Common, ""},
        {"event item", Instance("Halloween25", "i1", "Events"), "Halloween25", 1, 0, 0, 0, 0, 0, Events,
         HeroClass::All, InventoryItemRarity::Common, "Events"},
        {"names outside the tables", Instance("Helm", "i1"), "Helm", 1, 0, 0, 0, 0, 0, None, HeroClass::None,
         InventoryItemRarity::Common, ""},
        {"prestige not a number", Instance("Sword", "i1", "Items", std::nullopt, {{"ItemPrestige", "2.5"}}),
         "Sword", 1, 0, 10, 5, 100, 6, Weapons, HeroClass::Paladin, InventoryItemRarity::Legendary, ""},
        {"prestige beyond the range",
         Instance("Sword", "i1", "Items", std::nullopt, {{"ItemPrestige", "2000000000"}}), "Sword", 1,
         2000000000, INT_MAX, INT_MAX, INT_MAX, 6, Weapons, HeroClass::Paladin,
         InventoryItemRarity::Legendary, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous instances instead of adding to them, which is why Only() holds on
        // each pass and why all cases can reuse the id "i1".
        PlayerInventory::UpdatePlayerPlayfabItems({c.instance});
        const InventoryItem& item = Only();
        EXPECT_EQ(item.itemId, c.itemId);
        EXPECT_EQ(item.uniqueId, "i1");
        // The name comes from the instance, not the record: the enhanced copy has item id "Sword"
        // but is called "Shown SwordPlus".
        EXPECT_EQ(item.itemName, "Shown " + c.instance.ItemId);
        EXPECT_EQ(item.count, c.count);
        EXPECT_EQ(item.prestige, c.prestige);
        EXPECT_EQ(item.attack, c.attack);
        EXPECT_EQ(item.defence, c.defence);
        EXPECT_EQ(item.health, c.health);
        // For backend items this is the tier of the record's rarity: Legendary 6, Rare 2, Common
        // 1. It is 0 when the rarity is unknown or there is no record.
        EXPECT_EQ(item.skillPower, c.skillPower);
        EXPECT_EQ(item.itemCategory, c.category);
        EXPECT_EQ(item.itemClass, c.heroClass);
        EXPECT_EQ(item.itemRarity, c.rarity);
        EXPECT_EQ(item.type, c.type);
        // Holds for the ring too, although its type is "NFT": only items from the wallet are
        // marked as crypto.
        EXPECT_FALSE(item.isCrypto);
    }
}

// Follows the effect from record to item, covering a full row, no effect, a low tier, no row, a
// row that is too short and an item without a record.
TEST_F(PlayerInventoryTest, RecordFieldsAndTheSharedEffectCarryTheTierStrength) {
    Prepare();
    PlayerInventory::UpdatePlayerPlayfabItems(
        {Instance("Sword", "s"), Instance("Ring", "r"), Instance("Cape", "c"), Instance("Helm", "h"),
         Instance("Dagger", "d"), Instance("Halloween25", "e", "Events")});
    const auto items = PlayerInventory::GetOwnedItems();
    // Stops here on a wrong size, because the checks below index up to 5. The items keep the order
    // of the instances passed in.
    ASSERT_EQ(items->size(), 6u);
    const InventoryItem& sword = (*items)[0];
    EXPECT_EQ(sword.mergeItemId, "SwordPlus");
    EXPECT_EQ(sword.desc, "SwordDesc");
    // The item's icon is the record's sprite, while the skill icon comes from the strength row
    // when there is one and otherwise from the record.
    EXPECT_EQ(sword.iconName, "SwordSprite");
    EXPECT_EQ(sword.skillIcon, "HealIcon");
    // Legendary is tier 6: array index 5, from the first row of the name.
    EXPECT_EQ(sword.passiveEffect->power, 60);
    EXPECT_EQ(sword.passiveEffect->percentage, 600);
    // Compares addresses: item and record share one effect object, so a change made through either
    // is seen by both.
    EXPECT_EQ(sword.passiveEffect.get(), PlayerInventory::GetItemDataBase("Sword")->passiveEffect.get());
    const InventoryItem& ring = (*items)[1];
    EXPECT_TRUE(ring.transferable);
    EXPECT_EQ(ring.cryptoId, "NFT-RING");
    EXPECT_EQ(ring.passiveEffect, nullptr);
    EXPECT_EQ(ring.skillIcon, "RingIcon");
    EXPECT_EQ((*items)[2].passiveEffect->power, 1); // Common: tier 1, index 0
    EXPECT_EQ((*items)[3].passiveEffect->power, 7); // no row: as read
    EXPECT_EQ((*items)[3].skillIcon, "HelmIcon");
    EXPECT_EQ((*items)[4].passiveEffect->power, 9); // the row has no tier 6
    EXPECT_EQ((*items)[4].skillIcon, "ShortIcon");
    const InventoryItem& event = (*items)[5];
    // Without a record, the event item's own id serves as its icon name.
    EXPECT_EQ(event.iconName, "Halloween25");
    EXPECT_EQ(event.passiveEffect, nullptr);
    EXPECT_EQ(event.desc, "");
}

// Two bad values, "abc" and the empty string, give a single warning in one pass. The count starts
// again with the next rebuild, so the total becomes 2 and not 1 or 4.
TEST_F(PlayerInventoryTest, MalformedPrestigeIsWarnedOncePerRebuild) {
    Prepare();
    const std::vector<ItemInstance> inventory{
        Instance("Sword", "a", "Items", std::nullopt, {{"ItemPrestige", "abc"}}),
        Instance("Sword", "b", "Items", std::nullopt, {{"ItemPrestige", ""}}),
        Instance("Sword", "c", "Items", std::nullopt, {{"ItemPrestige", "4"}}),
    };
    PlayerInventory::UpdatePlayerPlayfabItems(inventory);
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "prestige").size(), 1u);
    // The valid third value is still applied after the two bad ones: 10 + 4 * 4 = 26.
    EXPECT_EQ((*PlayerInventory::GetOwnedItems())[2].attack, 26);
    // Rebuilds from the instances already held, with no new input.
    PlayerInventory::UpdatePlayerInventory();
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "prestige").size(), 2u);
}

// Checks that wallet items are appended after backend items, and that their stats and effect come
// from the wallet while id, name and rarity come from the record.
TEST_F(PlayerInventoryTest, WalletItemsFollowTheBackendItems) {
    Prepare();
    struct Case {
        WalletItem wallet;
        int skillPower;
        std::optional<std::string> effectName;
        int power, percentage, duration;
        const char* desc;
        const char* skillIcon;
    };
    // Wallet effect names are translated before the row lookup: "Evade" finds "Resist" and
    // "LifeSteal" finds "HealOnHit". A skill power of 0 is raised to 1. A value of 99 is kept, but
    // it lies past the three entries of "Resist", so the strengths are 0 while description and
    // icon still come from the row. "Sparkle" has no translation, so the record's texts remain.
    const Case cases[] = {
        {Wallet("NFT-RING", "g-evade", "Evade", 0), 1, "Resist", 11, 110, 21, "ResistDesc", "ResistIcon"},
        {Wallet("NFT-RING", "g-steal", "LifeSteal", 3), 3, "HealOnHit", 3, 30, 3, "HealDesc", "HealIcon"},
        {Wallet("NFT-RING", "g-strong", "Evade", 99), 99, "Resist", 0, 0, 0, "ResistDesc", "ResistIcon"},
        {Wallet("NFT-RING", "g-other", "Sparkle", 2), 2, std::nullopt, 0, 0, 0, "RingDesc", "RingIcon"},
    };
    std::vector<WalletItem> wallets;
    for (const Case& c : cases)
        wallets.push_back(c.wallet);
    // Placed between valid items, so a leftover gap or an early stop would shift or lose the ones
    // behind it.
    wallets.insert(wallets.begin() + 1, Wallet("NOPE", "g-unknown", "Evade", 1));
    wallets.push_back(Wallet("", "g-empty", "Evade", 1)); // an empty id names no record
    PlayerInventory::UpdatePlayerPlayfabItems({Instance("Sword", "s")});
    PlayerInventory::UpdatePlayerWalletItems(wallets);

    const auto items = PlayerInventory::GetOwnedItems();
    // Six wallet items go in and four come out, as "NOPE" and the empty id find no record. With
    // the sword that makes five.
    ASSERT_EQ(items->size(), 1u + std::size(cases));
    EXPECT_EQ((*items)[0].uniqueId, "s");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Index 0 is the backend sword, hence the offset of one.
        const InventoryItem& item = (*items)[i + 1];
        SCOPED_TRACE(c.wallet.guidId);
        EXPECT_EQ(item.uniqueId, c.wallet.guidId);
        EXPECT_EQ(item.itemId, "Ring");
        EXPECT_EQ(item.itemName, "Ring name");
        EXPECT_EQ(item.count, 1);
        EXPECT_TRUE(item.isCrypto);
        // Prestige is the wallet's generation. The stats below are taken over as given, without
        // the per-prestige increase.
        EXPECT_EQ(item.prestige, 2);
        EXPECT_EQ(item.attack, 31);
        EXPECT_EQ(item.defence, 32);
        EXPECT_EQ(item.health, 33);
        EXPECT_EQ(item.itemRarity, InventoryItemRarity::Rare);
        // Taken from the wallet, with a minimum of 1, and not from the rarity: the ring is Rare,
        // tier 2, yet the first case gives 1.
        EXPECT_EQ(item.skillPower, c.skillPower);
        // The effect object exists even for an untranslated name. It then has no name, zero
        // strengths, no range, and is not refreshable.
        ASSERT_NE(item.passiveEffect, nullptr);
        EXPECT_EQ(item.passiveEffect->name, c.effectName);
        EXPECT_EQ(item.passiveEffect->power, c.power);
        EXPECT_EQ(item.passiveEffect->percentage, c.percentage);
        EXPECT_EQ(item.passiveEffect->subEffectDuration, c.duration);
        EXPECT_EQ(item.passiveEffect->priority, c.effectName ? 1 : 0);
        EXPECT_EQ(item.passiveEffect->refreshable, c.effectName.has_value());
        EXPECT_EQ(item.passiveEffect->range.has_value(), c.effectName.has_value());
        EXPECT_EQ(item.desc, c.desc);
        EXPECT_EQ(item.skillIcon, c.skillIcon);
    }
}

// The tier picks the array index in a strength row, so a changed number changes item strength.
// Several names share a tier, and 5 is left out: after Epic at 4 comes Legendary at 6.
TEST_F(PlayerInventoryTest, RarityTiers) {
    const std::map<std::string, std::int32_t> expected{
        {"Common", 1}, {"Normal", 1},    {"Uncommon", 1}, {"Rare", 2},       {"Special", 3},
        {"Epic", 4},   {"Legendary", 6}, {"Mystic", 7},   {"Multiverse", 7},
    };
    EXPECT_EQ(PlayerInventory::RarityMapping(), expected);
    for (const auto& [name, tier] : PlayerInventory::RarityMapping())
        EXPECT_NE(tier, 5) << name;
}

// A record is found by item id, merge id or crypto id, with exact case, and the earliest match in
// the catalogue wins.
TEST_F(PlayerInventoryTest, CatalogueLookups) {
    EXPECT_FALSE(PlayerInventory::HasItemsDB());
    EXPECT_FALSE(PlayerInventory::GetItemDataBase("Sword"));
    Prepare();
    EXPECT_TRUE(PlayerInventory::HasItemsDB());
    // The empty id has to find nothing even though many records have an empty merge or crypto id
    // that would compare equal to it.
    const std::pair<const char*, const char*> byId[] = {
        {"Sword", "Sword"}, {"SwordPlus", "Sword"}, {"NFT-RING", "Ring"}, {"Shared", "Amulet"},
        {"sword", nullptr}, {"Nothing", nullptr},   {"", nullptr},
    };
    for (const auto& [id, found] : byId) {
        SCOPED_TRACE(id);
        const auto record = PlayerInventory::GetItemDataBase(id);
        ASSERT_EQ(record.has_value(), found != nullptr);
        if (record)
            EXPECT_EQ(record->itemID, found);
    }
    // Ring and Dagger share this sprite, and Ring comes first in the catalogue.
    EXPECT_EQ(PlayerInventory::GetItemDataBaseBySprite("RingSprite")->itemID, "Ring");
    EXPECT_FALSE(PlayerInventory::GetItemDataBaseBySprite("ringsprite"));
    std::vector<std::string> weapons;
    for (const ItemDB& record : PlayerInventory::GetItems("Weapons"))
        weapons.push_back(record.itemID);
    EXPECT_EQ(weapons, (std::vector<std::string>{"Sword", "Dagger"}));
    EXPECT_TRUE(PlayerInventory::GetItems("Nothing").empty());
    // The catalogue preparation itself wrote the tier strength and the row's icon.
    const auto sword = PlayerInventory::GetItemDataBase("Sword");
    EXPECT_EQ(sword->skillIcon, "HealIcon");
    EXPECT_EQ(sword->passiveEffect->power, 60);
    EXPECT_EQ(PlayerInventory::GetItemDataBase("Helm")->skillIcon, "HelmIcon");
}

// Separates three kinds of lookup: GetItem accepts an instance id or an item id, GetItemId
// resolves an instance id, and GetPlayfabOwnedItem searches the raw instances by catalogue id.
TEST_F(PlayerInventoryTest, PlayerItemLookups) {
    EXPECT_EQ(PlayerInventory::GetOwnedItems(), nullptr);
    EXPECT_FALSE(PlayerInventory::GetItem("Sword"));
    EXPECT_EQ(PlayerInventory::GetItemId("Sword"), "");
    Prepare();
    // The ring's instance id is the sword's catalogue id.
    PlayerInventory::UpdatePlayerPlayfabItems(
        {Instance("Sword", "i-2"), Instance("Ring", "Sword"), Instance("SwordPlus", "i-3"),
         Instance("Halloween25", "i-4", "Events"), Instance("Bundle", "i-5", "Bundles"),
         Instance("Lost", "i-6")});
    PlayerInventory::UpdatePlayerWalletItems({Wallet("NFT-RING", "g-1", "Evade", 1)});

    // An instance id takes precedence over an item id. The real sword stands earlier in the list,
    // but the ring whose instance id is "Sword" is returned.
    EXPECT_EQ(PlayerInventory::GetItem("Sword")->itemId, "Ring");
    // Two rings are owned. The backend one precedes the wallet one, so it answers.
    EXPECT_EQ(PlayerInventory::GetItem("Ring")->uniqueId, "Sword");
    EXPECT_EQ(PlayerInventory::GetItem("i-3")->itemId, "Sword");
    EXPECT_FALSE(PlayerInventory::GetItem("Bundle")); // owned, but not an item
    EXPECT_FALSE(PlayerInventory::GetItem("Nothing"));

    // "i-5" is in a catalogue that yields no items and "i-6" has no record. Both give an empty
    // string, just like an id that is not owned.
    const std::pair<const char*, const char*> ids[] = {
        {"i-2", "Sword"}, {"i-3", "Sword"}, {"Sword", "Ring"}, {"i-4", "Halloween25"},
        {"g-1", "Ring"},  {"i-5", ""},      {"i-6", ""},       {"Nothing", ""},
    };
    for (const auto& [instanceId, itemId] : ids)
        EXPECT_EQ(PlayerInventory::GetItemId(instanceId), itemId) << instanceId;

    EXPECT_EQ(PlayerInventory::GetPlayfabOwnedItem("Bundle")->ItemInstanceId, "i-5");
    // Here "Sword" is matched against the catalogue id, so the ring with that instance id is
    // passed over.
    EXPECT_EQ(PlayerInventory::GetPlayfabOwnedItem("Sword")->ItemInstanceId, "i-2");
    EXPECT_FALSE(PlayerInventory::GetPlayfabOwnedItem("i-2"));
}

// Owned pictures are stored as entries of the picture catalogue, whereas frames and emotes stay
// backend instances. None of them appear among the owned items.
TEST_F(PlayerInventoryTest, PicturesFramesAndEmotesAreSortedOut) {
    Prepare();
    ASSERT_EQ(PlayerInventory::ProfilePictures().size(), 2u);
    EXPECT_EQ(PlayerInventory::ProfilePictures()[1].iconImage, "PicB");
    EXPECT_EQ(PlayerInventory::ProfilePictures()[1].desc, "Second");
    ASSERT_EQ(PlayerInventory::ProfileFrames().size(), 1u);

    PlayerInventory::UpdatePlayerPlayfabItems(
        {Instance("PicB", "p1", "ProfilePictures"), Instance("PicX", "p2", "ProfilePictures"),
         Instance("FrameA", "f1", "ProfileFrames"), Instance("Wave", "e1", "Emotes")});
    ASSERT_EQ(PlayerInventory::PlayerProfilePictures().size(), 1u); // PicX is in no catalogue
    EXPECT_EQ(PlayerInventory::PlayerProfilePictures()[0], PlayerInventory::ProfilePictures()[1]);
    ASSERT_EQ(PlayerInventory::PlayerProfileFrames().size(), 1u);
    EXPECT_EQ(PlayerInventory::PlayerProfileFrames()[0].ItemInstanceId, "f1");
    ASSERT_EQ(PlayerInventory::PlayerEmotes().size(), 1u);
    EXPECT_EQ(PlayerInventory::PlayerEmotes()[0].ItemId, "Wave");
    // The list exists but is empty, unlike the null pointer returned before any inventory has
    // arrived.
    EXPECT_TRUE(PlayerInventory::GetOwnedItems()->empty());

    // An empty inventory clears the lists of the previous one.
    PlayerInventory::UpdatePlayerPlayfabItems({});
    EXPECT_TRUE(PlayerInventory::PlayerProfilePictures().empty());
    EXPECT_TRUE(PlayerInventory::PlayerEmotes().empty());
}

// Listeners run after the lists are complete, and each update publishes a new item list without
// touching one that a caller still holds.
TEST_F(PlayerInventoryTest, ListenersHearCompleteListsAndOlderListsKeepTheirContent) {
    Prepare();
    std::vector<std::size_t> heard;
    std::vector<std::size_t> emotesHeard;
    auto listener = [&] {
        heard.push_back(PlayerInventory::GetOwnedItems()->size());
        emotesHeard.push_back(PlayerInventory::PlayerEmotes().size());
    };
    PlayerInventory::AddOnItemsUpdate(listener);
    // The same callable registered twice is called twice, so every update adds two entries to the
    // vectors.
    PlayerInventory::AddOnItemsUpdate(listener);
    int removedCalls = 0;
    const auto removed = PlayerInventory::AddOnItemsUpdate([&] { ++removedCalls; });
    PlayerInventory::RemoveOnItemsUpdate(removed);

    PlayerInventory::UpdatePlayerPlayfabItems({Instance("Sword", "a"), Instance("Wave", "e", "Emotes")});
    const auto older = PlayerInventory::GetOwnedItems();
    PlayerInventory::UpdatePlayerWalletItems({Wallet("NFT-RING", "g", "Evade", 1)});

    // The backend update leaves one item and the wallet update two, each heard twice. The emote
    // count is 1 from the first call on, so emotes are sorted out before listeners are told.
    EXPECT_EQ(heard, (std::vector<std::size_t>{1, 1, 2, 2}));
    EXPECT_EQ(emotesHeard, (std::vector<std::size_t>{1, 1, 1, 1}));
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(older->size(), 1u);
    EXPECT_NE(older, PlayerInventory::GetOwnedItems());
}

// The instances are kept while there is no catalogue, so nothing has to be sent again once it
// arrives.
TEST_F(PlayerInventoryTest, CatalogueArrivingAfterTheInventoryRebuildsTheItems) {
    int raised = 0;
    PlayerInventory::AddOnItemsUpdate([&] { ++raised; });
    PlayerInventory::UpdatePlayerPlayfabItems(
        {Instance("SwordPlus", "a", "Items", std::nullopt, {{"ItemPrestige", "1"}}),
         Instance("PicA", "p", "ProfilePictures")});
    EXPECT_TRUE(PlayerInventory::GetOwnedItems()->empty());
    Prepare();
    // One call for the inventory, which gave an empty list, and one for the rebuild that the
    // catalogue sets off.
    EXPECT_EQ(raised, 2);
    const InventoryItem& sword = Only();
    EXPECT_EQ(sword.itemId, "Sword");
    // Merge id and prestige are both resolved in the late rebuild: 10 + 1 * 4 = 14.
    EXPECT_EQ(sword.attack, 14);
    EXPECT_EQ(PlayerInventory::PlayerProfilePictures().size(), 1u);
}

// With no inventory there is nothing to rebuild. The owned list stays null, so callers can still
// tell "not loaded" from "owns nothing".
TEST_F(PlayerInventoryTest, CatalogueWithoutAnyInventoryRaisesNothing) {
    int raised = 0;
    PlayerInventory::AddOnItemsUpdate([&] { ++raised; });
    Prepare();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(PlayerInventory::GetOwnedItems(), nullptr);
}

// The copy is deep only for the record's own fields. The strengths are written through the shared
// pointer, so they change in the original as well, from 1 and 2 to 40 and 50.
TEST(ItemDBTest, DeepCopySharesTheEffectAndReplacesOnlyTheCopysIcon) {
    ItemDB record = Record("Sword", "Rare", "Weapons", "All");
    record.passiveEffect = Effect("HealOnHit", 1, 2);
    const ItemDB copy = record.DeepCopy(40, 50, "NewIcon");
    EXPECT_EQ(copy.passiveEffect.get(), record.passiveEffect.get());
    EXPECT_EQ(record.passiveEffect->power, 40);
    EXPECT_EQ(record.passiveEffect->percentage, 50);
    EXPECT_EQ(copy.skillIcon, "NewIcon");
    EXPECT_EQ(record.skillIcon, "SwordIcon");
    EXPECT_EQ(copy.itemID, "Sword");

    // Without an effect the strengths are dropped and no effect object is created, but the icon is
    // still replaced.
    const ItemDB plain = Record("Ring", "Rare", "Rings", "All").DeepCopy(1, 2, "Icon");
    EXPECT_EQ(plain.passiveEffect, nullptr);
    EXPECT_EQ(plain.skillIcon, "Icon");
}

// Uses no fixture because it needs two worlds one after the other. The inner scope ends the first
// before the second is built.
TEST(PlayerInventoryStaticsTest, AFreshEngineStartsWithoutItems) {
    {
        TestWorld world;
        // An event item needs no record, so this fills the inventory without a catalogue. The
        // check below proves there was state to lose.
        PlayerInventory::UpdatePlayerPlayfabItems({Instance("Halloween25", "e", "Events")});
        ASSERT_NE(PlayerInventory::GetOwnedItems(), nullptr);
    }
    TestWorld world;
    EXPECT_EQ(PlayerInventory::GetOwnedItems(), nullptr);
    EXPECT_FALSE(PlayerInventory::GetPlayfabOwnedItem("Halloween25"));
}

} // namespace
