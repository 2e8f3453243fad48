// The item description pop-up: what it shows for an owned item and for a catalogue entry, and the same
// call closing it when it is open.
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/ItemDB.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using game::ItemDB;
using game::RewardUIEffectManager;
using protocol::InventoryItem;
using protocol::PassiveEffectData;
using testing_support::TestWorld;

// Everything the pop-up displays, gathered as plain strings so that one comparison covers it all.
// Values are given by position, so the order here must match the one in Current and in the
// expectations; a new field has to be added there and to the printing below.
struct Shown {
    std::string attack, defence, health, effect, name, picture, description;
    bool operator==(const Shown&) const = default;
};

// GoogleTest uses this to print both sides when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << shown.attack << "/" << shown.defence << "/" << shown.health << "/" << shown.effect << "/"
               << shown.name << "/" << shown.picture << "/" << shown.description;
}

// Builds the pop-up straight into the active scene, next to a bare game manager, with no login or
// town. The members depend on each other in the order they stand: the engine comes from the world,
// and the two objects are created in that engine.
struct ItemDescriptionTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    game::GameManager& game = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    RewardUIEffectManager& effects = RewardUIEffectManager::Build(engine.scenes().activeScene());

    void SetUp() override {
        // The single picture the game knows. The owned item asks for "fire_skill" and still gets
        // it, so the search ignores case, while an unknown name gives an empty picture.
        game.assetsManager.gameSprites = {"Fire_Skill"};
        engine.localization().AddTerm("English", "Burn_Desc", "Burns for");
    }

    // Reads the labels whether the pop-up is open or not, which lets a test look at them after
    // closing.
    Shown Current() const {
        return {effects.attackFactor->text,      effects.defenceFactor->text, effects.healthFactor->text,
                effects.effectValueFactor->text, effects.itemName->text,      effects.skillImage->sprite,
                effects.descriptionText->text};
    }

    static std::shared_ptr<PassiveEffectData> Effect(int power, int percentage) {
        auto effect = std::make_shared<PassiveEffectData>();
        effect->power = power;
        effect->percentage = percentage;
        return effect;
    }
    // A null effect is allowed and stands for an item without a passive one. The skill power of 12
    // is what appears as the effect value.
    static InventoryItem Owned(std::shared_ptr<PassiveEffectData> effect) {
        InventoryItem item;
        item.itemName = "Flame Sword";
        item.desc = "Burn_Desc";
        item.skillIcon = "fire_skill";
        item.attack = 40;
        item.defence = 5;
        item.health = 100;
        item.skillPower = 12;
        item.prestige = 2;
        item.passiveEffect = std::move(effect);
        return item;
    }
};

TEST_F(ItemDescriptionTest, AnOwnedItemOpensWithItsValuesAndTheSameCallClosesIt) {
    struct Case {
        std::shared_ptr<PassiveEffectData> effect;
        std::string description;
    };
    // The power wins over the percentage; an effect with neither, or none, leaves the bare text.
    for (const Case& c : {Case{Effect(15, 20), "Burns for 15"}, Case{Effect(0, 20), "Burns for 20%"},
                          Case{Effect(0, 0), "Burns for"}, Case{nullptr, "Burns for"}}) {
        const InventoryItem item = Owned(c.effect);
        // Since one call both opens and closes, a pop-up left open by the case before would turn
        // the next call into a closing one. The test stops here instead of comparing the wrong
        // state.
        ASSERT_FALSE(effects.ItemDescriptionShown());
        effects.ShowItemDescription(item, item.prestige);
        ASSERT_TRUE(effects.ItemDescriptionShown());
        EXPECT_EQ(Current(), (Shown{"40", "5", "100", "12", "Flame Sword", "Fire_Skill", c.description}));
        effects.ShowItemDescription(item, item.prestige);
        EXPECT_FALSE(effects.ItemDescriptionShown());
        EXPECT_EQ(Current().description, c.description); // closing changes nothing it shows
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ItemDescriptionTest, ACatalogueEntryShowsTheTierOfItsRarityAsItsEffectValue) {
    ItemDB entry;
    entry.itemID = "Axe";
    entry.weaponName = "Storm Axe";
    entry.skillDescription = "Burn_Desc";
    entry.skillIcon = "Unknown_Skill";
    entry.attack = 70;
    entry.defence = 0;
    entry.health = 10;
    entry.Rarity = "Legendary";
    entry.passiveEffect = Effect(0, 35);
    // The entry has no skill power to show, so the effect value comes from the rarity: "Legendary"
    // gives 6. With a power of 0 the description falls back on the percentage, 35%.
    effects.ShowItemDescription(entry);
    EXPECT_EQ(Current(), (Shown{"70", "0", "10", "6", "Storm Axe", "", "Burns for 35%"}));

    // Any item closes an open pop-up, an absent entry included; alone, an absent entry opens nothing.
    effects.ShowItemDescription(std::optional<ItemDB>{});
    // The empty entry met an open pop-up and closed it. The second call finds it closed and has
    // nothing to open, which leaves a line in the log.
    EXPECT_FALSE(effects.ItemDescriptionShown());
    effects.ShowItemDescription(std::optional<ItemDB>{});
    EXPECT_FALSE(effects.ItemDescriptionShown());
    EXPECT_TRUE(world.log().Contains("no catalogue entry"));

    // A rarity the tier table lacks shows no tier instead of failing.
    entry.Rarity = "Shiny";
    effects.ShowItemDescription(entry);
    EXPECT_TRUE(effects.ItemDescriptionShown());
    EXPECT_EQ(Current().effect, "0");
    EXPECT_TRUE(world.log().Contains("unknown rarity 'Shiny'"));

    // The pop-up's own button closes it too.
    effects.itemDescriptionObject->Find("CloseButton")->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(effects.ItemDescriptionShown());
    const InventoryItem item = Owned(nullptr);
    // Opens again after the button, so the button must have reset the same state the calls look
    // at; otherwise this call would count as a closing one.
    effects.ShowItemDescription(item, 0);
    EXPECT_TRUE(effects.ItemDescriptionShown());
}

} // namespace
