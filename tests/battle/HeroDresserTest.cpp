// Dressing a hero's model from its items, and what the board then shows the unit wearing.
#include "PlaybackFixture.h"

#include "app/frontend/BoardReader.h"
#include "battle/HeroDresser.h"
#include "battle/UnitSkin.h"
#include "battle/UnitSkinSpriteMesh.h"
#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/SpriteMeshRenderer.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace playback_test {
namespace {

using game::HeroDresser;
using protocol::InventoryItem;
using protocol::InventoryItemCategory;
using Names = std::vector<std::string>;
using ::testing::HasSubstr;

// Keeps every wear call, in order.
class RecordingSkin : public game::UnitSkin {
public:
    // Each entry holds the kind of call and its id, so one comparison of this list checks the
    // routing, the order and that nothing extra was called.
    Names calls;
    void WearWeapon(std::string id) override { calls.push_back("weapon " + id); }
    void WearSkin(std::string id) override { calls.push_back("skin " + id); }
    void WearChroma(std::string id) override { calls.push_back("chroma " + id); }
};

// The dresser works on any model; the board's unit line needs a battle scene.
class HeroDresserTest : public PlaybackTest {};

// Returns an optional so that it can stand in a list beside std::nullopt, which is how an empty
// slot is written. Only the category and the id are set; the item's other fields keep their
// defaults.
std::optional<InventoryItem> Item(InventoryItemCategory category, std::string itemId) {
    InventoryItem item;
    item.itemCategory = category;
    item.itemId = std::move(itemId);
    return item;
}

// An empty vector passed here still makes a list that is present, unlike a CharacterData whose
// inventoryItems was never assigned. Dress returns true for the first and false for the second.
protocol::CharacterData Wearing(std::vector<std::optional<InventoryItem>> items) {
    protocol::CharacterData data;
    data.name = "Tamberlow";
    data.inventoryItems = std::move(items);
    return data;
}

TEST_F(HeroDresserTest, EachItemGoesOnTheModelByItsCategoryInOrder) {
    engine::Object& model = engine::Object::Create("Model");
    auto& skin = model.AddComponent<RecordingSkin>();
    using C = InventoryItemCategory;
    // Eight entries lead to five calls. The empty slot, the ring and the armour are passed over,
    // both weapons are worn in turn rather than just the last one, and the skin with an empty id
    // is still handed on, which records "skin " with nothing after the space.
    EXPECT_TRUE(HeroDresser::Dress(
        model, Wearing({Item(C::Weapons, "Sword_Common"), std::nullopt, Item(C::Rings, "Ring_Common"),
                        Item(C::Skin, "Skin_A"), Item(C::Chroma, "Chroma_A"), Item(C::Weapons, "Axe_Rare"),
                        Item(C::Armors, "Plate"), Item(C::Skin, "")})));
    EXPECT_EQ(skin.calls,
              (Names{"weapon Sword_Common", "skin Skin_A", "chroma Chroma_A", "weapon Axe_Rare", "skin "}));
}

TEST_F(HeroDresserTest, ARecordWithoutItemsOrAModelWithoutASkinIsNotDressed) {
    engine::Object& model = engine::Object::Create("Model");
    auto& skin = model.AddComponent<RecordingSkin>();
    protocol::CharacterData bare;
    EXPECT_FALSE(HeroDresser::Dress(model, bare));
    EXPECT_TRUE(skin.calls.empty());
    EXPECT_TRUE(HeroDresser::Dress(model, Wearing({}))); // an empty list dresses with nothing
    EXPECT_TRUE(skin.calls.empty());

    // This model has no UnitSkin component, so Dress returns false although the record does carry
    // a weapon.
    engine::Object& plain = engine::Object::Create("Plain");
    EXPECT_FALSE(HeroDresser::Dress(plain, Wearing({Item(InventoryItemCategory::Weapons, "Sword_Common")})));
}

TEST_F(HeroDresserTest, TheBoardShowsWhatADressedHeroWears) {
    UnitView& hero = Hero("t", 1, 1, Record("Tamberlow"));
    ASSERT_NE(hero.UnitObject(), nullptr);
    // Record() leaves the item list unset, so the hero spawned above has not been dressed and its
    // board line has no "wears" part.
    EXPECT_THAT(frontend::ReadBoard(), ::testing::Not(HasSubstr("wears")));

    using C = InventoryItemCategory;
    // No skin is among these items, yet the board goes on to name Tamberlow_Skin_Rare between the
    // weapon and the chroma: the unit's skin component supplies one itself. The newline in the
    // expected text also pins the chroma as the last thing on the line.
    HeroDresser::Dress(*hero.UnitObject(), Wearing({Item(C::Weapons, "Sword_Common_M"),
                                                    Item(C::Chroma, "Tamberlow_Chroma_Crimson")}));
    EXPECT_THAT(frontend::ReadBoard(),
                HasSubstr("energy 0, wears Sword_Common_M, Tamberlow_Skin_Rare, Tamberlow_Chroma_Crimson\n"));
    const auto* skin = hero.UnitObject()->GetComponent<game::UnitSkinSpriteMesh>();
    // The chroma reaches the meshes too: the body mesh at index 1 is named by the chroma id
    // followed by "_Torso".
    EXPECT_EQ(skin->bodyMeshInstance[1]->spriteMesh, "Tamberlow_Chroma_Crimson_Torso");

    // An unknown weapon shows, and is read as, the default one.
    HeroDresser::Dress(*hero.UnitObject(), Wearing({Item(C::Weapons, "Bow_Legendary")}));
    EXPECT_THAT(frontend::ReadBoard(), HasSubstr("wears Sword_Common, Tamberlow_Skin_Rare"));
}

// The unit view dresses its hero when it is spawned and again with every status the server sends.
TEST_F(HeroDresserTest, AHeroIsDressedFromItsItemsWhenSpawnedAndOnEachStatus) {
    using C = InventoryItemCategory;
    protocol::CharacterData record = Record("Tamberlow");
    // The items have to be in the record before Hero() is called. Hero() takes its record by
    // value, so later changes to this variable reach the unit only through UpdateStatus.
    record.inventoryItems = std::vector<std::optional<InventoryItem>>{Item(C::Weapons, "Sword_Common_M")};
    UnitView& hero = Hero("t", 1, 1, record);
    ASSERT_NE(hero.UnitObject(), nullptr);
    const auto* skin = hero.UnitObject()->GetComponent<game::UnitSkin>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->WornWeapon(), "Sword_Common_M");
    EXPECT_NE(hero.UnitObject()->GetComponent<engine::Animator>(), nullptr); // its animations can play

    record.inventoryItems = std::vector<std::optional<InventoryItem>>{Item(C::Weapons, "Sword_Common"),
                                                                      Item(C::Skin, "Tamberlow_Skin_Rare")};
    hero.UpdateStatus(record);
    // Comparing the pointers shows that the status kept the component, which is also what lets the
    // checks below go on reading through skin.
    EXPECT_EQ(hero.UnitObject()->GetComponent<game::UnitSkin>(), skin); // the same model, dressed anew
    EXPECT_EQ(skin->WornWeapon(), "Sword_Common");
    EXPECT_EQ(skin->WornSkin(), "Tamberlow_Skin_Rare");
    EXPECT_THAT(frontend::ReadBoard(), HasSubstr("wears Sword_Common, Tamberlow_Skin_Rare"));
}

} // namespace
} // namespace playback_test
