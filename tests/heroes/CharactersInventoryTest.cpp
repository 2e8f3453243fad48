// The equipment model: which slot an item occupies, who wears what and how often, and the one-slot write.
#include "HeroTestWorld.h"

#include <gmock/gmock.h>

namespace heroes_test {
namespace {

using game::HeroEquipments;
using protocol::InventoryItem;
using protocol::InventoryItemCategory;

// The equipment checks tried here need a category, an instance id and a count, so the other fields
// keep their defaults. The default id is the "inst-1" that the slot test writes into its records.
InventoryItem ItemOf(InventoryItemCategory category, const std::string& uniqueId = "inst-1", int count = 1) {
    InventoryItem item;
    item.itemCategory = category;
    item.uniqueId = uniqueId;
    item.count = count;
    return item;
}

TEST(CharactersInventorySlotTest, EachCategoryIsWornOnlyInItsOwnSlot) {
    testing_support::TestWorld world;
    // An empty slot name marks a category that is worn nowhere: it equals none of the five keys,
    // so all five lookups must answer false. Skin and Chroma share one slot.
    const std::pair<InventoryItemCategory, std::string> table[] = {
        {InventoryItemCategory::Necklaces, "Necklace"},
        {InventoryItemCategory::Weapons, "Weapon"},
        {InventoryItemCategory::Rings, "Ring"},
        {InventoryItemCategory::Runes, "Rune"},
        {InventoryItemCategory::Skin, "Skin"},
        {InventoryItemCategory::Chroma, "Skin"},
        {InventoryItemCategory::Consumable, ""},
        {InventoryItemCategory::Armors, ""},
        {InventoryItemCategory::None, ""},
        {InventoryItemCategory::HeroTalent, ""},
    };
    for (const auto& [category, slot] : table) {
        for (const char* key : {"Necklace", "Ring", "Weapon", "Skin", "Rune"}) {
            // A fresh record for each key leaves one slot filled. With a shared record, the id
            // left in "Ring" by an earlier pass would make a ring look worn while "Weapon" is
            // tried.
            HeroEquipments record;
            *CharactersInventory::Slot(record, key) = "inst-1";
            // slot is a std::string, so this compares text, not pointers. For Chroma the answer
            // must be true at "Skin" and false at the four other keys.
            EXPECT_EQ(CharactersInventory::IsItemEquipped(ItemOf(category), record), slot == key)
                << static_cast<int>(category) << " in " << key;
            EXPECT_FALSE(CharactersInventory::IsItemEquipped(ItemOf(category, "other"), record));
        }
        EXPECT_FALSE(CharactersInventory::IsItemEquipped(ItemOf(category), std::nullopt));
    }
    // Slot answers a pointer into the record, or nullptr for a key it does not know. The record is
    // made on the heap to have an lvalue to pass, and it lives until the end of the statement.
    EXPECT_EQ(CharactersInventory::Slot(*std::make_unique<HeroEquipments>(), "Helmet"), nullptr);
}

struct CharactersInventoryTest : ::testing::Test, HeroWorld {};

TEST_F(CharactersInventoryTest, WornAnswersCountSharedCopiesAndLeaveTheSkinOut) {
    // AddHero answers the character id, which Wear and the store take, while CharactersInventory
    // is asked by hero name.
    const std::string paladin = AddHero("Paladin");
    const std::string witch = AddHero("Witch");
    for (const std::string& hero : {paladin, witch})
        Wear(hero, "Ring", "ring-1");
    Wear(paladin, "Skin", "chroma-1");
    ASSERT_TRUE(LoadRoster());

    EXPECT_EQ(CharactersInventory::GetEquipmentUses(ItemOf(InventoryItemCategory::Rings, "ring-1", 2)), 2);
    const InventoryItem chroma = ItemOf(InventoryItemCategory::Chroma, "chroma-1");
    EXPECT_TRUE(CharactersInventory::IsItemEquipped(chroma));
    EXPECT_TRUE(CharactersInventory::IsSkinEquipped(chroma, "Paladin"));
    EXPECT_FALSE(CharactersInventory::IsSkinEquipped(chroma, "Witch"));
    // The chroma is worn, as the checks above show, but the use count leaves out the skin slot.
    EXPECT_EQ(CharactersInventory::GetEquipmentUses(chroma), 0);
    EXPECT_FALSE(CharactersInventory::IsItemEquipped(ItemOf(InventoryItemCategory::Consumable, "ring-1")));
    EXPECT_EQ(CharactersInventory::GetEquipmentUses(ItemOf(InventoryItemCategory::Rings, "")), 0);

    // A hero whose data holds none of the keys gets a record with every slot free.
    AddHero("Mage");
    // Mage was added after the first load, so the roster has to be loaded again.
    ASSERT_TRUE(LoadRoster());
    // An empty optional does not equal an empty record, so this also proves that the hero has a
    // record.
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Mage"), HeroEquipments{});
    EXPECT_FALSE(CharactersInventory::IsFullyEquipped("Mage"));
    EXPECT_TRUE(CharactersInventory::GetCharacterInventoryItems("Mage").empty());
    EXPECT_EQ(CharactersInventory::GetCharactersEquipments().size(), 3u);
}

TEST_F(CharactersInventoryTest, FullyEquippedNeedsTheFourGearSlotsNotTheSkin) {
    const HeroEquipments full{.necklace = "n", .ring = "r", .weapon = "w", .skin = "", .rune = "u"};
    CharactersInventory::ChangeLocalEquipment("Paladin", full);
    EXPECT_TRUE(CharactersInventory::IsFullyEquipped("Paladin"));
    for (const char* key : {"Necklace", "Ring", "Weapon", "Rune"}) {
        // Starting from the full record on each pass keeps exactly one slot empty.
        HeroEquipments missing = full;
        CharactersInventory::Slot(missing, key)->clear();
        CharactersInventory::ChangeLocalEquipment("Paladin", missing);
        EXPECT_FALSE(CharactersInventory::IsFullyEquipped("Paladin")) << key;
    }
    EXPECT_FALSE(CharactersInventory::IsFullyEquipped("Nobody"));
}

TEST_F(CharactersInventoryTest, WornItemsComeInSlotOrderAndUnknownInstancesAreLeftOut) {
    const auto gear = GiveGear();
    CharactersInventory::ChangeLocalEquipment("Paladin", {.necklace = gear.at("Bow_Legendary"),
                                                          .ring = "sold-long-ago",
                                                          .weapon = gear.at("Sword_Common"),
                                                          .skin = "",
                                                          .rune = gear.at("Staff_Epic")});
    std::vector<std::string> worn;
    for (const InventoryItem& item : CharactersInventory::GetCharacterInventoryItems("Paladin"))
        worn.push_back(item.uniqueId.value_or(""));
    // Weapon comes before necklace, although the record declares necklace, ring and weapon in that
    // order. The ring id belongs to no owned item and drops out without leaving a gap.
    EXPECT_THAT(worn, ::testing::ElementsAre(gear.at("Sword_Common"), gear.at("Bow_Legendary"),
                                             gear.at("Staff_Epic")));
    EXPECT_EQ(CharactersInventory::GetInventoryItem(""), std::nullopt);
}

TEST_F(CharactersInventoryTest, WritingASlotChangesItLocallyAtOnceThenReloadsAndReports) {
    const std::string paladin = AddHero("Paladin", "6");
    for (const auto& [key, value] :
         std::map<std::string, std::string>{{"Weapon", "w"}, {"Ring", "r"}, {"Necklace", "n"}, {"Skin", "s"}})
        Wear(paladin, key, value);
    ASSERT_TRUE(LoadRoster());

    std::vector<std::string> order;
    // Subscribed after the load, so the load's own event is not in the list.
    CharactersDataManager::OnCharactersDataLoaded().Add([&] { order.push_back("event"); });
    CharactersInventory::CallEquipmentRequest("Skin", "", "Paladin", [&] { order.push_back("complete"); });
    // Read before the engine runs again, so this is the local change and not the backend's answer.
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Paladin")->skin, "");
    CharactersInventory::CallEquipmentRequest("Rune", "u", "Paladin");
    // Three entries are one completion and two load events, since the second write has no
    // callback; three reports are one from the load and two from the writes.
    ASSERT_TRUE(engine.RunUntil([&] { return order.size() == 3 && Reported("EquipAll").size() == 3; }, 2.0));
    EXPECT_THAT(order, ::testing::ElementsAre("complete", "event", "event"));
    EXPECT_EQ(store().GetCharacterValue(paladin, sandbox::DataKind::User, "Skin"), "");
    EXPECT_EQ(store().GetCharacterValue(paladin, sandbox::DataKind::User, "Rune"), "u");
    ASSERT_TRUE(engine.RunUntil([&] { return CharactersInventory::IsFullyEquipped("Paladin"); }, 1.0));
    // "EquipAll" after the full load (0), then after each write; the second write completed the set.
    EXPECT_EQ(Reported("EquipAll").front(), "0");
    EXPECT_EQ(Reported("EquipAll").back(), "1");
}

TEST_F(CharactersInventoryTest, AWriteForAHeroNotOwnedChangesNothingAndAFailedWritePutsTheSlotBack) {
    CharactersInventory::ChangeLocalEquipment("Mage", {});
    bool completed = false;
    CharactersInventory::CallEquipmentRequest("Weapon", "w", "Mage", [&] { completed = true; });
    EXPECT_TRUE(world.log().Contains(CharactersInventory::kNotOwned));
    EXPECT_EQ(world.backend().Pending(), 0u);
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Mage")->weapon, ""); // nothing sent, nothing shown

    const std::string paladin = AddHero("Paladin");
    Wear(paladin, "Ring", "old");
    ASSERT_TRUE(LoadRoster());
    // Taken before the failing write, so that an extra report would show.
    const std::size_t reports = Reported("EquipAll").size();
    world.backend().FailNext("UpdateCharacterData");
    bool failed = false;
    CharactersInventory::CallEquipmentRequest(
        "Ring", "r", "Paladin", [&] { completed = true; }, [&] { failed = true; });
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Paladin")->ring, "r"); // shown at once
    engine.RunFor(0.5);
    // The same flag was handed to the refused write for Mage, so this covers both calls.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Paladin")->ring, "old");
    EXPECT_EQ(store().GetCharacterValue(paladin, sandbox::DataKind::User, "Ring"), "old");
    EXPECT_EQ(Reported("EquipAll").size(), reports);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "Could not change the equipment").empty());

    // A failed write does not undo a later one to the same slot that the backend took.
    world.backend().FailNext("UpdateCharacterData");
    // The ring goes from "old" to "first" to "second". When the first write fails the slot already
    // shows "second", so putting "old" back would part the client from the store.
    CharactersInventory::CallEquipmentRequest("Ring", "first", "Paladin");
    CharactersInventory::CallEquipmentRequest("Ring", "second", "Paladin");
    engine.RunFor(0.5);
    EXPECT_EQ(store().GetCharacterValue(paladin, sandbox::DataKind::User, "Ring"), "second");
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Paladin")->ring, "second");

    CharactersInventory::CallEquipmentRequest("Helmet", "h", "Paladin");
    EXPECT_EQ(world.backend().Pending(), 0u);
}

} // namespace
} // namespace heroes_test
