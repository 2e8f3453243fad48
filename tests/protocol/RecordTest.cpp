/*
 * Checks how the protocol records are copied and how they travel as JSON. The copy tests compare a
 * copied unit or hero with its source field by field, and by pointer where an object is shared.
 * The JSON tests run text through the engine's read and write functions and look at which fields
 * arrive, which keep their defaults and how absent values are written. Sample heroes come from the
 * shared wire samples; the tests keep no state between them.
 */
#include "WireSamples.h"

#include "engine/JsonHelper.h"
#include "protocol/EffectDetails.h"
#include "protocol/UnitDetails.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace protocol {
namespace {

TEST(DeepCopyTest, UnitCopyTakesTheSixUnitFieldsEvenOfAHero) {
    const CharacterData hero = wire_samples::FullHero();
    // The cast picks the base record's DeepCopy; called on the hero itself, the name would resolve
    // to the hero's own version, which returns a CharacterData.
    const UnitData copy = static_cast<const UnitData&>(hero).DeepCopy();
    EXPECT_EQ(copy, static_cast<const UnitData&>(hero));
    EXPECT_EQ(copy.name, Text("Paladin"));
    EXPECT_EQ(copy.ownerPlayfabId, Text("ABC123"));
}

TEST(DeepCopyTest, HeroCopySharesTheSkillAndLeavesEffectsAndItemsAbsent) {
    CharacterData hero = wire_samples::FullHero();
    // A default hero has attackPower 50 and maxEnergy 100, so 77 and 120 expose a copy that fell
    // back to the defaults.
    hero.attackPower = 77;
    hero.maxEnergy = 120;
    const CharacterData copy = hero.DeepCopy();
    EXPECT_EQ(static_cast<const UnitData&>(copy), static_cast<const UnitData&>(hero));
    EXPECT_EQ(copy.attackPower, 77);
    EXPECT_EQ(copy.maxEnergy, 120);
    EXPECT_EQ(copy.energyType, EnergyType::Rage);
    // Compares the pointers, not the contents: a change to the skill through one hero is visible
    // through the other.
    EXPECT_EQ(copy.activeSkillData.get(), hero.activeSkillData.get());
    EXPECT_FALSE(copy.passiveEffects.has_value());
    EXPECT_FALSE(copy.inventoryItems.has_value());
}

TEST(RecordJsonTest, InventoryItemWritesTheItemFieldsFirstAndAbsentValuesInTheirEmptyForm) {
    InventoryItem item;
    item.itemName = "Axe";
    item.itemId = "w1";
    const std::string json = engine::WriteRecord(item);
    // The prefix match fixes the key order, with the base's item fields ahead of itemId. The
    // binary encoding has it the other way round, with the base's fields last.
    EXPECT_THAT(
        json, ::testing::StartsWith(R"({"itemName":"Axe","desc":"","count":0,"iconName":"","itemId":"w1",)"));
    // An absent effect is written as the effect with its defaults, its absent range likewise.
    EXPECT_THAT(json, ::testing::HasSubstr(R"("passiveEffect":{"duration":0,)"));
    EXPECT_THAT(json, ::testing::HasSubstr(R"("range":{"horizontal":{"x":0.0,"y":0.0})"));
}

TEST(RecordJsonTest, ReadsWhatTheBackendStores) {
    const auto profile = engine::ReadRecord<ProfileData>(
        R"({"playerName":"Rin","level":3,"color":{"r":1.0,"g":0.5,"b":0.0,"a":1.0},"image":"TamberlowIcon",)"
        R"("emotes":["HelloEmote","Thumbup"],"unknown":1})");
    ASSERT_TRUE(profile.ok()) << profile.error();
    // The unlisted key "unknown" in the input does not make the read fail.
    EXPECT_EQ(profile->playerName, Text("Rin"));
    EXPECT_EQ(profile->color, (Color{1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(profile->title, Text("")); // missing: keeps its default
    EXPECT_EQ(profile->frame, std::nullopt);
    EXPECT_EQ(profile->emotes, (List<Text>(std::vector<Text>{"HelloEmote", "Thumbup"})));

    const auto rewards =
        engine::JsonHelper::FromJson<DroppedRewards>(R"({"Items":[{"itemType":"GD","amount":5}]})");
    ASSERT_TRUE(rewards.ok()) << rewards.error();
    // The type asked for is one reward, yet the result is a list, filled from the "Items" array of
    // the wrapping object.
    ASSERT_EQ(rewards->size(), 1u);
    EXPECT_EQ(rewards->front(), (DroppedRewards{"GD", 5}));

    const auto item = engine::ReadRecord<InventoryItem>(
        R"({"itemId":"w1","passiveEffect":{"name":"Burn","power":4,"range":null},"itemCategory":1})");
    ASSERT_TRUE(item.ok()) << item.error();
    ASSERT_TRUE(item->passiveEffect);
    EXPECT_EQ(item->passiveEffect->name, Text("Burn"));
    EXPECT_EQ(item->passiveEffect->power, 4);
    // An explicit null reads as an absent range, while the category arrives as a number, 1 for
    // Weapons.
    EXPECT_FALSE(item->passiveEffect->range.has_value());
    EXPECT_EQ(item->itemCategory, InventoryItemCategory::Weapons);

    // A number where a text is expected, even one level down in the nested effect, refuses the
    // whole item.
    EXPECT_FALSE(engine::ReadRecord<InventoryItem>(R"({"passiveEffect":{"name":7}})").ok());
}

TEST(RecordJsonTest, PresentationRecordsReadTheirAuthoredFields) {
    const auto details =
        engine::ReadRecord<EffectDetails>(R"({"effectName":"Burn","vfxPrefabs":["Fx/Fire"]})");
    ASSERT_TRUE(details.ok()) << details.error();
    // The input does not mention this flag, so true is the record's default surviving the read.
    EXPECT_TRUE(details->autoActivateVisual);
    EXPECT_EQ(details->vfxPrefabs, std::vector<std::string>{"Fx/Fire"});
    const auto unit =
        engine::ReadRecord<UnitDetails>(R"({"unitName":"Paladin","skillVfxPrefabs":["a","b"]})");
    ASSERT_TRUE(unit.ok()) << unit.error();
    EXPECT_EQ(unit->skillVfxPrefabs.size(), 2u);
}

} // namespace
} // namespace protocol
