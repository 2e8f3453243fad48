// The skins panel: the owned tab and the showroom, the preview on the hero's model (chromas included),
// the action button's three rules with the skin slot write, the hero panel for a hero not owned, Close.
#include "HeroTestWorld.h"

#include "battle/UnitSkin.h"
#include "battle/UnitSkinSprite.h"
#include "core/LoadingManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/SkinsManager.h"

#include <gmock/gmock.h>

namespace heroes_test {
namespace {

using game::InventoryItemHandler;
using game::SkinsManager;
using protocol::HeroClass;
using ::testing::ElementsAre;

// Builds a catalogue record whose weaponName is the id plus " look", so a test can tell the
// display name from the id. The category decides whether the panel takes it as a skin or chroma or
// leaves it out; hero and rarity are given as text.
game::ItemDB Record(const char* id, const char* category, const char* hero, const char* rarity) {
    game::ItemDB record;
    record.itemID = id;
    record.weaponName = std::string(id) + " look";
    record.category = category;
    record.heroClass = hero;
    record.Rarity = rarity;
    record.itemSprite = id;
    return record;
}

// Builds an owned item. Every instance gets the catalogue version "Skin", the sword included, so
// that field alone cannot be what keeps the sword off the panel. The display name is the plain id,
// without the " look" of the catalogue record.
platform::backend::ItemInstance Instance(const char* itemId, const char* instanceId) {
    platform::backend::ItemInstance instance;
    instance.ItemId = itemId;
    instance.ItemInstanceId = instanceId;
    instance.CatalogVersion = "Skin";
    instance.DisplayName = itemId;
    return instance;
}

// Fixture with two owned heroes, Tamberlow and Barbarian, and a skin for a Mage who is not owned.
// The inventory holds the same Tamberlow skin twice under different instance ids, which lets the
// tests tell comparing instances from comparing items.
struct SkinsPanelTest : ::testing::Test, HeroWorld {
    // The character id that AddHero returns, needed to read and write that hero's skin slot in the
    // store.
    std::string tamberlow;

    void SetUp() override {
        tamberlow = AddHero("Tamberlow");
        AddHero("Barbarian");
        // The heroes were added to the store, so the roster has to be loaded before the panel can
        // know them as owned.
        ASSERT_TRUE(LoadRoster());
        // The catalogue: skins and chromas mixed with a weapon, in this order.
        game::PlayerInventory::UpdateItemsDB(
            {Record("Tamberlow_Chroma_Crimson", "Chroma", "Tamberlow", "Rare"),
             Record("Tamberlow_Skin_Rare", "Skin", "Tamberlow", "Rare"),
             Record("Sword_Common", "Weapons", "All", "Common"),
             Record("Barbarian_Skin_Epic", "Skin", "Barbarian", "Epic"),
             Record("Mage_Skin_Mystic", "Skin", "Mage", "Mystic")},
            {}, {});
        game::PlayerInventory::UpdatePlayerPlayfabItems(
            {Instance("Tamberlow_Skin_Rare", "skin-t1"), Instance("Sword_Common", "sword-1"),
             Instance("Tamberlow_Chroma_Crimson", "chroma-t"), Instance("Mage_Skin_Mystic", "mystic-m"),
             Instance("Barbarian_Skin_Epic", "skin-b"), Instance("Tamberlow_Skin_Rare", "skin-t2")});
        // Comes after the catalogue and the owned instances have both been handed over.
        game::PlayerInventory::UpdatePlayerInventory();
        // A Mystic skin is a model of its own.
        engine.resources().RegisterTemplate("Units/Mage_Skin_Mystic", [](engine::Object& root) {
            auto& skin = root.AddComponent<game::UnitSkinSprite>();
            auto& picture = root.AddChild("Sprite").AddComponent<engine::SpriteRenderer>();
            skin.spriteSkins = {{"Mage_Skin_Mystic", "Mage_Skin_Mystic_Idle"}};
            skin.spriteRenderers = {&picture};
        });
    }

    // Opens through the loading manager and runs a few frames, so the panel and its tiles exist
    // before a test asks for them.
    void Open() {
        game::LoadingManager::Instance()->Open(SkinsManager::kSceneName);
        engine.RunFrames(5);
        ASSERT_NE(Panel(), nullptr);
    }
    // Searched anew on each call; null once the scene is closed, which the closing test relies on.
    SkinsManager* Panel() {
        engine::Scene* scene = engine.scenes().GetSceneByName(SkinsManager::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(SkinsManager::kSceneName) : nullptr;
        return root ? root->GetComponent<SkinsManager>() : nullptr;
    }
    void Press(const char* button) {
        engine::Object* found = Panel()->gameObject().Find(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->GetComponent<engine::Button>()->Click()) << button;
        engine.RunFrames(5);
    }
    // The tiles shown, each as its item's instance id, or its item id when it has none.
    std::vector<std::string> Tiles() {
        std::vector<std::string> shown;
        // Children without an item handler, or whose handler holds no item, are left out of the
        // result.
        engine::Object& list = *Panel()->itemsListParent;
        for (std::size_t i = 0; i < list.childCount(); ++i)
            if (auto* tile = list.child(i).GetComponent<InventoryItemHandler>(); tile && tile->item())
                shown.push_back(tile->item()->uniqueId.value_or(tile->item()->itemId.value_or("")));
        return shown;
    }
    // Chooses the tile of the item (instance id, else item id).
    void Choose(const std::string& id) {
        // The first tile that matches is clicked and the search ends there. An owned tile must be
        // named by its instance id, since its item id is ignored once it has one.
        engine::Object& list = *Panel()->itemsListParent;
        for (std::size_t i = 0; i < list.childCount(); ++i) {
            auto* tile = list.child(i).GetComponent<InventoryItemHandler>();
            if (tile && tile->item() &&
                tile->item()->uniqueId.value_or(tile->item()->itemId.value_or("")) == id) {
                ASSERT_TRUE(tile->ItemButton()->Click());
                engine.RunFrames(1);
                return;
            }
        }
        // Reached when no tile matched, so a wrong id fails with its name instead of leaving the
        // earlier choice in place.
        FAIL() << "no tile " << id;
    }
    std::string Action() { return Panel()->actionText->text; }
    // Looks at the whole parent chain, so a button inside a hidden panel counts as not shown.
    bool ActionShown() { return Panel()->actionButton->gameObject().activeInHierarchy(); }
    // The preview's models that show, as "name: skin/chroma".
    std::vector<std::string> Shown() {
        std::vector<std::string> models;
        // Models stay under the preview camera when another is chosen and are merely switched off,
        // so the inactive ones are skipped here.
        engine::Object& preview = *Panel()->previewCamera;
        for (std::size_t i = 0; i < preview.childCount(); ++i) {
            engine::Object& model = preview.child(i);
            if (!model.activeSelf())
                continue;
            // A Mystic model carries a UnitSkinSprite and is found through UnitSkin as well; it
            // wears no skin or chroma, which gives "Mage_Skin_Mystic: /".
            const auto* skin = model.GetComponent<game::UnitSkin>();
            models.push_back(model.name() + ": " + skin->WornSkin() + "/" + skin->WornChroma());
        }
        return models;
    }
    std::optional<std::string> StoredSkin() {
        return store().GetCharacterValue(tamberlow, sandbox::DataKind::User, "Skin");
    }
};

TEST_F(SkinsPanelTest, TheOwnedTabListsEachInstanceAndTheShowroomSkinsBeforeChromas) {
    Open();
    // Five of the six instances, in the order they were given: the sword is left out and both
    // copies of the Tamberlow skin have a tile of their own.
    EXPECT_THAT(Tiles(), ElementsAre("skin-t1", "chroma-t", "mystic-m", "skin-b", "skin-t2"));
    EXPECT_FALSE(ActionShown()); // nothing chosen, nothing to offer
    Choose("skin-t1");
    EXPECT_TRUE(ActionShown());
    // Child 0 is the tile of skin-t1, the one just chosen; being chosen switches its background
    // off.
    auto* first = Panel()->itemsListParent->child(0).GetComponent<InventoryItemHandler>();
    EXPECT_FALSE(first->ItemBackground()->enabled());

    Press("ShowroomTab");
    // The chroma stands first in the catalogue but comes last here, while the three skins keep
    // their catalogue order among themselves.
    EXPECT_THAT(Tiles(), ElementsAre("Tamberlow_Skin_Rare", "Barbarian_Skin_Epic", "Mage_Skin_Mystic",
                                     "Tamberlow_Chroma_Crimson"));
    EXPECT_FALSE(ActionShown());
    EXPECT_EQ(Panel()->itemsHistory.size(), 4u);
    // A showroom tile is the catalogue record, for display only.
    Choose("Barbarian_Skin_Epic");
    ASSERT_TRUE(Panel()->selectedItem);
    // The record holds "Barbarian" and "Epic" as text; the tile's item must carry them as enum
    // values.
    EXPECT_EQ(Panel()->selectedItem->itemClass, HeroClass::Barbarian);
    EXPECT_EQ(Panel()->selectedItem->itemRarity, protocol::InventoryItemRarity::Epic);
    EXPECT_EQ(Panel()->selectedItem->itemName, "Barbarian_Skin_Epic look");
    EXPECT_FALSE(Panel()->selectedItem->uniqueId);
    EXPECT_THAT(Shown(), ElementsAre("Barbarian: Barbarian_Skin_Epic/"));
    EXPECT_FALSE(ActionShown());

    // The choice outlives the tab, but a catalogue record is nothing to equip: the owned tab offers no
    // action for it, and an equip would have written an empty instance id, taking the hero's skin off.
    Wear(tamberlow, "Skin", "skin-t1");
    // Wear changed the stored slot, so the roster is loaded again for the panel to see skin-t1 as
    // worn.
    ASSERT_TRUE(LoadRoster());
    Press("ShowroomTab");
    Choose("Tamberlow_Skin_Rare");
    Press("OwnedTab");
    EXPECT_EQ(Tiles().size(), 5u);
    EXPECT_EQ(Panel()->selectedItem->itemId, "Tamberlow_Skin_Rare");
    EXPECT_FALSE(ActionShown());
    // The button is hidden, so the method is called directly to show that it refuses a record
    // without an instance id by itself.
    Panel()->EquipSkin();
    engine.RunFrames(5);
    EXPECT_EQ(StoredSkin(), "skin-t1");
    // Choosing an owned instance again brings the action back, so the refusal does not outlast the
    // catalogue choice.
    Choose("skin-t2");
    EXPECT_TRUE(ActionShown());
}

TEST_F(SkinsPanelTest, OneModelPerHeroShowsTheChosenLookAndTheChromaItself) {
    Open();
    Choose("skin-t1");
    EXPECT_THAT(Shown(), ElementsAre("Tamberlow: Tamberlow_Skin_Rare/"));
    EXPECT_EQ(Panel()->skinName->text, "Tamberlow_Skin_Rare");
    // The first hero chosen was Tamberlow, so its model is the preview's first child.
    engine::Object& model = Panel()->previewCamera->child(0);
    EXPECT_FLOAT_EQ(model.transform().localPosition.y, -0.37f);
    EXPECT_FLOAT_EQ(model.transform().localPosition.z, 30);

    // The chroma recolours its skin on the same model, rather than falling back to the default look.
    Choose("chroma-t");
    EXPECT_THAT(Shown(), ElementsAre("Tamberlow: Tamberlow_Skin_Rare/Tamberlow_Chroma_Crimson"));

    // The Tamberlow model is switched off when the Barbarian one appears; Shown() must never list
    // two at a time.
    Choose("skin-b");
    EXPECT_THAT(Shown(), ElementsAre("Barbarian: Barbarian_Skin_Epic/"));
    Choose("mystic-m");
    EXPECT_THAT(Shown(), ElementsAre("Mage_Skin_Mystic: /"));
    Choose("skin-t2");
    EXPECT_THAT(Shown(), ElementsAre("Tamberlow: Tamberlow_Skin_Rare/"));
    // Five choices made three models: skin-t1, chroma-t and skin-t2 share the Tamberlow one, and
    // the Barbarian skin and the Mystic skin have one each.
    EXPECT_EQ(Panel()->previewCamera->childCount(), 3u);
    EXPECT_EQ(Panel()->unitSkins.size(), 3u);
    // The Mystic model is filed under its item id and not under its hero, as it cannot be shared
    // with the hero's other skins.
    EXPECT_EQ(Panel()->unitSkins.count("Mage_Skin_Mystic"), 1u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(SkinsPanelTest, TheActionEquipsAndTakesOffOnTheSkinsOwnHero) {
    Open();
    Choose("chroma-t");
    EXPECT_EQ(Action(), "Equip");
    Press("ActionButton");
    // A chroma goes into the same "Skin" slot as a skin, and what is stored is the instance id,
    // not the item id.
    EXPECT_EQ(StoredSkin(), "chroma-t");
    // The roster in memory must follow the write without being loaded again, since the button's
    // text depends on it.
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Tamberlow")->skin, "chroma-t");
    EXPECT_EQ(Action(), "UnEquip");

    // Another instance of a skin is not the one worn.
    Choose("skin-t1");
    EXPECT_EQ(Action(), "Equip");
    Choose("chroma-t");
    EXPECT_EQ(Action(), "UnEquip");
    Press("ActionButton");
    // Taking a skin off writes an empty string into the slot.
    EXPECT_EQ(StoredSkin(), "");
    EXPECT_EQ(Action(), "Equip");

    const auto plays = engine.audio().plays();
    // Other sounds may play along the way, so only the two clips of the action are kept. One of
    // each, in this order, also shows that choosing tiles plays neither.
    std::vector<std::string> clips;
    for (const auto& play : plays)
        if (play.clip == "Equip" || play.clip == "UnEquip")
            clips.push_back(play.clip);
    EXPECT_THAT(clips, ElementsAre("Equip", "UnEquip"));
}

TEST_F(SkinsPanelTest, ASkinWornAlreadyOffersTakingItOff) {
    // Worn before the panel opens, so the state comes from the roster and not from a press in the
    // panel.
    Wear(tamberlow, "Skin", "skin-t2");
    ASSERT_TRUE(LoadRoster());
    Open();
    Choose("skin-t2");
    EXPECT_EQ(Action(), "UnEquip");
    // skin-t1 and skin-t2 are the same item; the differing action shows that instance ids are
    // compared.
    Choose("skin-t1");
    EXPECT_EQ(Action(), "Equip");
}

TEST_F(SkinsPanelTest, ASkinOfAHeroNotOwnedOpensTheHeroPanelOnThatHero) {
    Open();
    Choose("mystic-m");
    EXPECT_EQ(Action(), "Get Hero");
    Press("ActionButton");
    EXPECT_NE(engine.scenes().GetSceneByName(SkinsManager::kHeroPanelScene), nullptr);
    ASSERT_NE(game::HeroStoreManager::Instance(), nullptr);
    // The panel opens on the class of the chosen skin, Mage, although the player has no such
    // character.
    EXPECT_EQ(game::HeroStoreManager::Instance()->selectedHero, HeroClass::Mage);
    EXPECT_EQ(store().GetCharacters(playFabId).size(), 2u); // nothing bought or written
}

TEST_F(SkinsPanelTest, CloseTakesThePanelAndItsModelsAway) {
    Open();
    Choose("skin-t1");
    // The handle gives null once its object is destroyed, so the last check tells a destroyed
    // model from one that is merely hidden. A plain pointer could not be tested after the scene is
    // gone.
    engine::Handle<engine::Object> model(&Panel()->previewCamera->child(0));
    Press("CloseButton");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(model.Get(), nullptr);
}

} // namespace
} // namespace heroes_test
