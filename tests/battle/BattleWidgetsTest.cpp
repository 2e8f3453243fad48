// The small widgets of the battle interface: cards, drop counters, unit rows with their equipment icons,
// damage rows, the hit-effect spawner and the highest-damage rule.
#include "battle/CardView.h"
#include "battle/DamageDoneIcon.h"
#include "battle/DragonHitscript.h"
#include "battle/DropInfo.h"
#include "battle/EquipmentInfo.h"
#include "battle/UnitInfo.h"
#include "battle/Utility.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::CardView;
using game::DamageDoneIcon;
using game::DropInfo;
using game::EquipmentInfo;
using game::UnitInfo;
using protocol::InventoryItem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing_support::TestWorld;

// A world with every template of the game, a sprite catalogue and the item pop-up's service.
struct BattleWidgetsTest : ::testing::Test {
    // Members are built in the order they are declared: the world first, then the engine reference
    // taken from it, then the game manager and the pop-up service created inside that engine.
    // Moving `world` below the others would leave them reaching into an engine that does not exist
    // yet.
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    game::GameManager& game = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    game::RewardUIEffectManager& effects = game::RewardUIEffectManager::Build(engine.scenes().activeScene());

    void SetUp() override {
        // Icons and game sprites are two separate lists. Tests ask for these names in another
        // letter case, such as "gold_icon" or "SWORD_SPRITE", and expect the spelling stored here
        // back, so changing the case here changes what they compare against.
        game.assetsManager.icons = {"Gold_Icon"};
        game.assetsManager.gameSprites = {"Sword_Sprite", "Ring_Sprite"};
        // The one translated term. Card tests use "Card_Attack" to get "Attack up", and a term
        // that is not added here to reach the untranslated case.
        engine.localization().AddTerm("English", "Card_Attack", "Attack up");
    }

    // Instantiates the template at `path` and returns the T found on the instance itself, so T
    // must sit on the template's root object and not on a child. The checks are EXPECT because
    // gtest's ASSERT macros return without a value, which a function returning a reference cannot
    // do.
    template <class T> T& Copy(const std::string& path, engine::Object* parent = nullptr) {
        engine::Object* object = engine.resources().Instantiate(path, parent);
        EXPECT_NE(object, nullptr) << path;
        T* found = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // Builds a worn item. `uniqueId` is an optional field, so a caller can also reset it to get an
    // item with no id. A prestige of 0, the default, is the case in which the icon's prestige mark
    // stays hidden.
    static InventoryItem Item(std::string uniqueId, std::string iconName, int prestige = 0) {
        InventoryItem item;
        item.uniqueId = std::move(uniqueId);
        item.iconName = std::move(iconName);
        // Reads the id back from the item because the parameter has already been moved from.
        // "sword-1" gives "Item sword-1", the name the pop-up test expects.
        item.itemName = "Item " + *item.uniqueId;
        item.prestige = prestige;
        return item;
    }
};

// ---- DropInfo -----------------------------------------------------------------------------------------

// Every distinct label the counter shows from now until it rests, in order.
std::vector<int> CountsUntilRest(engine::Engine& engine, DropInfo& drop, int frames = 400) {
    // Runs exactly `frames` frames and does not detect the rest by itself, so the caller must
    // allow at least as many frames as the count has steps. The label is read before each frame,
    // which makes the first entry the number already showing at the call.
    std::vector<int> seen;
    for (int frame = 0; frame < frames; ++frame) {
        const int shown = std::stoi(drop.amountText->text);
        // Compares with the previous entry only. A label that went back down would be recorded
        // again, and that is what lets the sorted checks notice it.
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
        engine.RunFrames(1);
    }
    return seen;
}

// OneTo(3) is 1, 2, 3, the labels of a count-up that skips nothing. A `last` below 1 gives an
// empty list.
std::vector<int> OneTo(int last) {
    std::vector<int> counts;
    for (int i = 1; i <= last; ++i)
        counts.push_back(i);
    return counts;
}

TEST_F(BattleWidgetsTest, ADropCountedUpWhileAnotherArrivesStepsByOneToTheNewTotalAndNeverPastIt) {
    DropInfo& drop = Copy<DropInfo>(DropInfo::kTemplate);
    // The third argument chooses a count-up. With false the total is shown at once, as the next
    // test does.
    drop.Setup("Gold_Icon", 20, true, "GD");
    std::vector<int> seen;
    // The sampling loop is written out here because the second update has to land in the middle of
    // the count, which CountsUntilRest cannot do.
    for (int frame = 0; frame < 200; ++frame) {
        const int shown = std::stoi(drop.amountText->text);
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
        // By frame 5 the label has been read six times, giving 1 to 6, all before the second
        // count-up starts. That is why the first six entries are compared with OneTo(6) below.
        if (frame == 5)
            drop.UpdateDrop(5); // a second count-up now runs beside the first, on the same count
        engine.RunFrames(1);
    }
    // One shared count that both routines advance: it climbs faster but never past the new total.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_THAT(std::vector<int>(seen.begin(), seen.begin() + 6), ElementsAreArray(OneTo(6)));
    // 20 from the setup and 5 from the update. The maximum is checked apart from the last label so
    // that an overshoot which later settled back would still fail.
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 25);
    EXPECT_EQ(seen.back(), 25);
    // A single routine would show 25 different labels. With two advancing the same count between
    // two readings some numbers are passed over, so fewer are seen.
    EXPECT_LT(seen.size(), 25u);
    EXPECT_EQ(drop.GetDropInfoTotal(), 25);
    EXPECT_EQ(drop.GetDropType(), "GD");
    EXPECT_EQ(drop.GetDropInfoSprite(), "Gold_Icon");
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

TEST_F(BattleWidgetsTest, ADropShownAtOnceCountsFromOneOnItsNextUpdate) {
    DropInfo& drop = Copy<DropInfo>(DropInfo::kTemplate);
    drop.Setup("Gold_Icon", 40, false, "GD");
    EXPECT_EQ(drop.amountText->text, "40");
    // A few frames pass to show that no count-up is running behind the label.
    engine.RunFrames(3);
    EXPECT_EQ(drop.amountText->text, "40");
    drop.UpdateDrop(40);
    // The total becomes 40 + 40 = 80, yet the labels start at 1 and not at 41: showing a drop at
    // once does not advance the count. The default 400 frames leave ample room for the 80 steps.
    EXPECT_EQ(CountsUntilRest(engine, drop), OneTo(80));
}

TEST_F(BattleWidgetsTest, AHiddenDropShowsItsTotalInsteadOfStoppingShortOfIt) {
    DropInfo& drop = Copy<DropInfo>(DropInfo::kTemplate);
    drop.Setup("Gold_Icon", 30, true, "GD");
    // Four frames of a count that moves by one leave the label well short of 30, so the 30 read
    // after hiding can only come from the deactivation itself.
    engine.RunFrames(4);
    drop.gameObject().SetActive(false); // stops the count-up part way
    EXPECT_EQ(drop.amountText->text, "30");
    drop.UpdateDrop(10); // cannot count while hidden
    // A hidden drop adds to its total and shows it directly: 30 + 10 = 40.
    EXPECT_EQ(drop.amountText->text, "40");
    drop.gameObject().SetActive(true);
    drop.UpdateDrop(2);
    // The count goes on from the 40 reached while hidden. The list starts at 41 because the first
    // step is already taken within UpdateDrop, before any frame runs.
    EXPECT_THAT(CountsUntilRest(engine, drop, 20), ElementsAre(41, 42));
    EXPECT_THAT(world.log().Faults(), IsEmpty());
    // Updating a hidden drop must not even try to start a count-up that the engine would remark on
    // in the log.
    EXPECT_FALSE(world.log().Contains("inactive"));
}

TEST_F(BattleWidgetsTest, AHugeDropIsHeldAtTheLargestAmountAndCountedUpInBoundedTime) {
    constexpr int highest = std::numeric_limits<int>::max();
    DropInfo& drop = Copy<DropInfo>(DropInfo::kTemplate);
    drop.Setup("Gold_Icon", highest, true, "GD");
    // Twice the largest int does not fit in an int, so the sum has to be held at the limit before
    // it can wrap to a negative total.
    drop.UpdateDrop(highest);
    EXPECT_EQ(drop.GetDropInfoTotal(), highest);
    // Large steps to the last thousand, then one by one as an ordinary drop counts.
    const std::vector<int> seen = CountsUntilRest(engine, drop, DropInfo::kOneByOne + 100);
    // A count that wrapped around would show a negative label after a positive one and break the
    // order.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), highest);
    // The label before the last is one less than the total, so the final step was a single one.
    EXPECT_EQ(seen[seen.size() - 2], highest - 1);
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

// ---- DamageDoneIcon and the highest damage --------------------------------------------------------------

TEST_F(BattleWidgetsTest, ADamageRowShowsItsDamageUnlessItIsZeroAndTheBadgeOnlyForTheMvp) {
    struct Case {
        int damage;
        bool isMvp;
        std::string shown;
    };
    // The damage text and the badge are decided separately: a zero shows the no-damage text even
    // for the MVP, who still gets the badge. The second case writes "-" out, which pins the value
    // of the constant used in the first. A negative amount is shown as it is, since only zero is
    // replaced.
    for (const Case& c : {Case{0, false, DamageDoneIcon::kNoDamageText}, Case{0, true, "-"},
                          Case{250, true, "250"}, Case{-15, false, "-15"}}) {
        // Each case takes a fresh row, so neither a badge nor a text can be left over from the
        // case before.
        DamageDoneIcon& row = Copy<DamageDoneIcon>(DamageDoneIcon::kTemplate);
        row.Setup("Knight_Square", c.damage, c.isMvp);
        EXPECT_EQ(row.unitDamageText->text, c.shown) << c.damage;
        EXPECT_EQ(row.mvpBadge->activeSelf(), c.isMvp) << c.damage;
        EXPECT_EQ(row.unitIcon->sprite, "Knight_Square");
    }
}

TEST(UtilityTest, TheHighestDamageIsTakenOverBothSidesAndEveryUnitThatDealtItIsMvp) {
    // The arena result as the backend writes it: every field read, in either order of keys.
    const auto one = engine::ReadRecord<protocol::DamageDoneData>(engine::Json::parse(R"({
        "totalDamage":350,"playerName":"Ann","playerId":"P1","unitDamages":[
        {"unitInfo":{"unitName":"Archer","skinId":"s1","weaponId":"w1","neckaclesId":"n1","ringId":"r1",
                     "attack":30,"defense":20,"hp":400},"damage":100},
        {"damage":250,"unitInfo":{"unitName":"Knight"}}]})"));
    // This side leaves out the player's fields and most of the unit's, and must still be read:
    // absent keys do not make a record fail.
    const auto two = engine::ReadRecord<protocol::DamageDoneData>(engine::Json::parse(
        R"({"unitDamages":[{"unitInfo":{"unitName":"Mage"},"damage":250},{"unitInfo":{"unitName":"Monk"},"damage":30}]})"));
    // Both results are dereferenced from here on, so the test must stop if either record could not
    // be read.
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->playerName, "Ann");
    const protocol::UnitInfoData& archer = one->unitDamages.at(0).unitInfo;
    // The four ids are compared together, so two fields read from each other's keys would show up.
    // The keys must be spelled as in the text above, `neckaclesId` included.
    EXPECT_EQ((std::vector<std::string>{archer.skinId, archer.weaponId, archer.neckaclesId, archer.ringId}),
              (std::vector<std::string>{"s1", "w1", "n1", "r1"}));
    EXPECT_EQ(archer.hp, 400);

    // The damages are 100 and 250 on one side, 250 and 30 on the other. The call returns only the
    // number; who reached it is worked out by comparing each unit's damage with it.
    const int highest = game::Utility::SetTheHighestDamage(one->unitDamages, two->unitDamages);
    EXPECT_EQ(highest, 250);
    // Names are collected side by side in list order, so the tie at 250 gives Knight from the
    // first side and then Mage from the second.
    std::vector<std::string> mvps;
    for (const auto* side : {&one->unitDamages, &two->unitDamages})
        for (const protocol::UnitDamage& unit : *side)
            if (unit.damage == highest)
                mvps.push_back(unit.unitInfo.unitName);
    EXPECT_THAT(mvps, ElementsAre("Knight", "Mage"));

    // Units with nothing but a damage set, for the edge cases below.
    auto Damages = [](std::vector<int> values) {
        std::vector<protocol::UnitDamage> units;
        for (int value : values)
            units.push_back({.damage = value});
        return units;
    };
    // With no unit on either side the result is 0.
    EXPECT_EQ(game::Utility::SetTheHighestDamage({}, {}), 0);
    // An empty side adds nothing to the comparison, and the other side alone decides.
    EXPECT_EQ(game::Utility::SetTheHighestDamage({}, Damages({7, 3})), 7);
    // The highest of -5 and -2 is -2. A search that started from 0 would wrongly answer 0, so the
    // starting value has to come from the units themselves.
    EXPECT_EQ(game::Utility::SetTheHighestDamage(Damages({-5, -2}), {}), -2);
}

// ---- UnitInfo and EquipmentInfo -------------------------------------------------------------------------

TEST_F(BattleWidgetsTest, AUnitRowKeepsOneIconPerWornItemAndFollowsTheListOnEachUpdate) {
    UnitInfo& row = Copy<UnitInfo>(UnitInfo::kTemplate);
    // The sprite name is in lower case on purpose, while the catalogue holds "Sword_Sprite".
    const InventoryItem sword = Item("sword-1", "sword_sprite", 2);
    const InventoryItem ring = Item("ring-1", "Ring_Sprite");
    // Two ways for an item to lack a usable id: an empty string here and an absent value below.
    // Neither may get an icon, because icons are kept by id.
    const InventoryItem nameless = Item("", "Ring_Sprite");
    InventoryItem absentId = Item("x", "Ring_Sprite");
    absentId.uniqueId.reset();
    // Of the six entries only two make an icon. The empty slot and the two items without an id are
    // skipped, and the second sword finds its id already present.
    row.Setup(120, 30, 15, "Knight_Square",
              UnitInfo::Items{{sword, std::nullopt, nameless, absentId, ring, sword}});
    EXPECT_EQ(row.hp->text, "120");
    EXPECT_EQ(row.attack->text, "30");
    EXPECT_EQ(row.defense->text, "15");
    EXPECT_EQ(row.unitIcon->sprite, "Knight_Square");
    // Collects the ids in the order Equipments() yields them. The expected order is ring before
    // sword although the sword was worn first, so it follows the ids and not the list.
    auto Keys = [&] {
        std::vector<std::string> keys;
        for (const auto& [key, icon] : row.Equipments())
            keys.push_back(key);
        return keys;
    };
    EXPECT_THAT(Keys(), ElementsAre("ring-1", "sword-1"));
    EXPECT_EQ(row.equipmentParent->childCount(), 2u); // the repeated sword has one icon
    EquipmentInfo& swordIcon = *row.Equipments().at("sword-1").Get();
    EXPECT_EQ(swordIcon.itemImage->sprite, "Sword_Sprite"); // looked up without letter case
    EXPECT_TRUE(swordIcon.prestigeObject->activeSelf());
    EXPECT_EQ(swordIcon.prestigeText->text, "2");
    // The ring has prestige 0, so its mark stays off.
    EXPECT_FALSE(row.Equipments().at("ring-1")->prestigeObject->activeSelf());
    EXPECT_EQ(swordIcon.transform().localPosition.z, 0);

    // The sword is taken off, then worn again: it loses its icon and gets a new one.
    row.UpdateInfo(100, 31, 16, UnitInfo::Items{{ring}});
    // A removed icon is still a child of its parent until the frame is over, so a frame has to run
    // before the children are counted.
    engine.RunFrames(1);
    EXPECT_THAT(Keys(), ElementsAre("ring-1"));
    EXPECT_EQ(row.equipmentParent->childCount(), 1u);
    EXPECT_EQ(row.hp->text, "100");
    EXPECT_EQ(row.attack->text, "31");
    EXPECT_EQ(row.defense->text, "16");
    // The address is remembered so that the next update can be shown to reuse this very icon and
    // not an equal one.
    const EquipmentInfo* ringIcon = row.Equipments().at("ring-1").Get();
    row.UpdateInfo(100, 31, 16, UnitInfo::Items{{ring, sword}});
    EXPECT_THAT(Keys(), ElementsAre("ring-1", "sword-1"));
    EXPECT_EQ(row.Equipments().at("ring-1").Get(), ringIcon); // kept, not rebuilt

    // No list at all is no item worn; a second setup starts from an empty row.
    row.UpdateInfo(90, 31, 16, std::nullopt);
    engine.RunFrames(1);
    EXPECT_THAT(Keys(), IsEmpty());
    EXPECT_EQ(row.equipmentParent->childCount(), 0u);
    // Two setups with no frame between them: the ring's icon from the first must be gone from the
    // row although the engine has had no frame to clear it away.
    row.Setup(120, 30, 15, "Knight_Square", UnitInfo::Items{{ring}});
    row.Setup(120, 30, 15, "Knight_Square", UnitInfo::Items{{sword}});
    engine.RunFrames(1);
    EXPECT_THAT(Keys(), ElementsAre("sword-1"));
    EXPECT_EQ(row.equipmentParent->childCount(), 1u);
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

TEST_F(BattleWidgetsTest, AnEquipmentIconTapOpensAndClosesTheItemDescription) {
    UnitInfo& row = Copy<UnitInfo>(UnitInfo::kTemplate);
    // This name is in neither list of the catalogue, and the item must still get an icon that can
    // be tapped.
    InventoryItem sword = Item("sword-1", "Unknown_Sprite", 0);
    sword.attack = 44;
    row.Setup(1, 1, 1, "", UnitInfo::Items{{sword}});
    EquipmentInfo& icon = *row.Equipments().at("sword-1").Get();
    EXPECT_EQ(icon.itemImage->sprite, ""); // a sprite the catalogue lacks shows no picture
    EXPECT_FALSE(icon.prestigeObject->activeSelf());
    // The icon is never handed the pop-up; it reaches the service that the fixture built in the
    // active scene. The first tap opens the description and a second tap on the same icon closes
    // it.
    ASSERT_TRUE(icon.button->Click());
    EXPECT_TRUE(effects.ItemDescriptionShown());
    // The pop-up's figures come from the tapped item: the attack set above and the name composed
    // by Item().
    EXPECT_EQ(effects.attackFactor->text, "44");
    EXPECT_EQ(effects.itemName->text, "Item sword-1");
    icon.button->Click();
    EXPECT_FALSE(effects.ItemDescriptionShown());
}

// ---- CardView -----------------------------------------------------------------------------------------

protocol::UnitDetails Hero(std::string name, std::string triangle) {
    protocol::UnitDetails details;
    details.unitName = std::move(name);
    details.triangleIcon = std::move(triangle);
    return details;
}

TEST_F(BattleWidgetsTest, ACardShowsItsBonusAndAPictureOfEachFavouredHeroByItsTriangleIcon) {
    CardView& card = Copy<CardView>(CardView::TemplateFor(protocol::CardTier::Gold));
    protocol::CardData data;
    data.cardDesc = "Card_Attack";
    data.cardValue = 15;
    data.cardIcon = "gold_icon";
    // Four entries for the four outcomes: a hero found twice in the cache, one not found, one
    // found once and an entry with no name.
    data.herosNames = std::vector<protocol::Text>{"Archer", "Nobody", "Knight", std::nullopt};
    // The cache also holds an empty entry, which the search must pass over, and two Archers, of
    // which the first one wins.
    const std::vector<std::optional<protocol::UnitDetails>> cached{std::nullopt, Hero("Knight", "Knight_Tri"),
                                                                   Hero("Archer", "Archer_Tri"),
                                                                   Hero("Archer", "Second_Tri")};
    int clicks = 0;
    card.Setup(data, cached, [&] { ++clicks; });

    // A card without an item shows the translated term, a space and the value.
    EXPECT_EQ(card.cardText->text, "Attack up 15");
    EXPECT_EQ(card.cardImage->sprite, "Gold_Icon");
    // The pictures are read in child order, which must follow `herosNames`. An unknown or nameless
    // hero still takes its place with an empty picture, so four entries give four children.
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < card.herosParent->childCount(); ++i)
        pictures.push_back(card.herosParent->child(i).GetComponent<engine::Image>()->sprite);
    EXPECT_THAT(pictures, ElementsAre("Archer_Tri", "", "Knight_Tri", ""));
    EXPECT_FALSE(card.itemButton->gameObject().activeSelf()); // no item on this card
    card.button->Click();
    card.button->Click();
    // The action runs on each click; the card does not disarm itself after the first.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(effects.ItemDescriptionShown());

    // The template's own pictures go: a card shows only its heroes.
    CardView& other = Copy<CardView>(CardView::TemplateFor(protocol::CardTier::Bronze));
    // Puts a hero picture under the card before its setup, in the way a template may carry one of
    // its own. Setup has to remove it before adding the card's heroes.
    engine.resources().Instantiate(CardView::kHeroTemplate, other.herosParent.Get());
    data.herosNames = std::vector<protocol::Text>{"Knight"};
    other.Setup(data, cached, nullptr);
    other.button->Click(); // no action: nothing happens
    // The old picture only leaves its parent once a frame has run. Counting earlier could still
    // include it.
    engine.RunFrames(1);
    ASSERT_EQ(other.herosParent->childCount(), 1u);
    EXPECT_EQ(other.herosParent->child(0).GetComponent<engine::Image>()->sprite, "Knight_Tri");
}

TEST_F(BattleWidgetsTest, AnItemCardShowsOnlyTheTranslatedDescriptionAndItsItemOpensTheDescription) {
    CardView& card = Copy<CardView>(CardView::TemplateFor(protocol::CardTier::Silver));
    protocol::CardData data;
    data.cardDesc = "Card_Attack";
    data.cardValue = 15;
    data.cardIcon = "Missing_Icon";
    // Upper case this time; the item's picture goes through the same lookup that ignores letter
    // case.
    InventoryItem sword = Item("sword-1", "SWORD_SPRITE", 3);
    sword.defence = 12;
    // Having an item is what makes this an item card. The value of 15 is still set, but the text
    // must leave it out.
    data.inventoryItem = sword;
    card.Setup(data, {}, nullptr);
    EXPECT_EQ(card.cardText->text, "Attack up");
    EXPECT_EQ(card.cardImage->sprite, "");
    EXPECT_EQ(card.itemImage->sprite, "Sword_Sprite");
    // Stronger than `activeSelf`: the objects above the button must be active as well, or the
    // player could not see or tap it.
    ASSERT_TRUE(card.itemButton->gameObject().activeInHierarchy());
    card.itemButton->Click();
    EXPECT_TRUE(effects.ItemDescriptionShown());
    EXPECT_EQ(effects.defenceFactor->text, "12");
    card.itemButton->Click();
    EXPECT_FALSE(effects.ItemDescriptionShown());

    // An item card whose description has no translation shows nothing, not the term.
    CardView& untranslated = Copy<CardView>(CardView::TemplateFor(protocol::CardTier::Silver));
    // The item stays in `data`, so only the term differs from the card above.
    data.cardDesc = "No_Such_Card_Term";
    untranslated.Setup(data, {}, nullptr);
    EXPECT_EQ(untranslated.cardText->text, "");
}

TEST(CardViewTest, EachTierHasItsTemplateAndAnUnknownTierTheBronzeOne) {
    EXPECT_EQ(CardView::TemplateFor(protocol::CardTier::Bronze), "Cards/Bronze");
    EXPECT_EQ(CardView::TemplateFor(protocol::CardTier::Silver), "Cards/Silver");
    EXPECT_EQ(CardView::TemplateFor(protocol::CardTier::Gold), "Cards/Gold");
    // A number outside the enumeration, as might come from data that knows more tiers, must still
    // lead to an existing template.
    EXPECT_EQ(CardView::TemplateFor(static_cast<protocol::CardTier>(9)), "Cards/Bronze");
}

// ---- DragonHitscript ----------------------------------------------------------------------------------

struct DragonHitscriptTest : BattleWidgetsTest, ::testing::WithParamInterface<bool> {
    // Hits() looks for objects named "TestHit", the last part of this path, so the two must be
    // changed together.
    static constexpr const char* kHit = "Effects/TestHit";

    void SetUp() override {
        // This override replaces the base one, so the catalogue and the term are only there if it
        // is called here.
        BattleWidgetsTest::SetUp();
        // The template is tilted by 30 degrees so that the test can tell a rotation that was reset
        // from one that was never touched.
        engine.resources().RegisterTemplate(kHit, [](engine::Object& root) {
            root.transform().localEulerAngles = {0, 0, 30};
        });
    }
    // Looks at the roots of the active scene only, so a hit attached to the effect or its parent
    // would not be counted. Objects already being destroyed are left out.
    std::vector<engine::Object*> Hits() const {
        std::vector<engine::Object*> hits;
        engine::Scene& scene = engine.scenes().activeScene();
        for (std::size_t i = 0; i < scene.rootCount(); ++i)
            if (engine::Object& root = scene.root(i); root.name() == "TestHit" && !root.IsDestroying())
                hits.push_back(&root);
        return hits;
    }
};

TEST_P(DragonHitscriptTest, HalfASecondAfterEachEnableItLeavesAHitJustLeftOfItselfThenEnds) {
    const bool onlyDeactivate = GetParam();
    engine::Object& parent = engine::Object::Create("Dragon");
    // The parent is moved by 1 so that world and local positions differ: the effect stands at (1 +
    // 2, 3) = (3, 3).
    parent.transform().localPosition = {1, 0, 0};
    engine::Object& effect = parent.AddChild("Breath");
    effect.transform().localPosition = {2, 3, 0};
    // With the effect turned by 90 degrees, an offset taken along its own axes would move the hit
    // up or down and not to the left.
    effect.transform().localEulerAngles = {0, 0, 90};
    // The effect is switched off before the component is added, because its sequence starts on
    // enable and must not start before the two fields are set.
    effect.SetActive(false);
    auto& script = effect.AddComponent<game::DragonHitscript>();
    script.OnlyDeactivate = onlyDeactivate;
    script.targetHit = kHit;
    // The handle turns false once the object is destroyed, which a plain reference could not tell.
    engine::Handle<engine::Object> alive(&effect);

    effect.SetActive(true);
    // 0.48 s is just short of the half second, and the further 0.04 s passes it. The small margins
    // hold the moment down without depending on one exact frame.
    engine.RunFor(0.48);
    EXPECT_THAT(Hits(), IsEmpty());
    engine.RunFor(0.04);
    ASSERT_EQ(Hits().size(), 1u);
    const engine::Object& hit = *Hits().front();
    EXPECT_EQ(hit.parent(), nullptr);
    // The hit lands 0.1 to the left of the effect's world position: 3 - 0.1 = 2.9, with y
    // unchanged.
    EXPECT_NEAR(hit.transform().position().x, 2.9f, 1e-5);
    EXPECT_NEAR(hit.transform().position().y, 3.0f, 1e-5);
    EXPECT_EQ(hit.transform().localEulerAngles, engine::Vector3{});
    // 0.58 s after the enable the effect is still on; after another 0.1 s, at 0.68 s, it must have
    // ended.
    engine.RunFor(0.06);
    EXPECT_TRUE(effect.activeSelf()); // still there just before its end
    engine.RunFor(0.1);
    if (!onlyDeactivate) {
        EXPECT_FALSE(alive);
        // `effect` no longer refers to a living object here, so the rest applies only to the run
        // that deactivates.
        return;
    }
    ASSERT_TRUE(alive);
    EXPECT_FALSE(effect.activeSelf());
    engine.RunFor(1.0);
    EXPECT_EQ(Hits().size(), 1u); // nothing happens while hidden
    effect.SetActive(true);       // and the whole sequence again on the next enable
    engine.RunFor(0.52);
    // The first hit is still in the scene, since nothing here removes it, so the second run makes
    // two.
    EXPECT_EQ(Hits().size(), 2u);
    // 0.52 + 0.12 = 0.64 s after the second enable, which narrows the end to between 0.58 and 0.64
    // s.
    engine.RunFor(0.12);
    EXPECT_FALSE(effect.activeSelf());
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

// Bool() runs the test with false and then true. The names given here replace the bare parameter
// index in the test output.
INSTANTIATE_TEST_SUITE_P(EndOfSequence, DragonHitscriptTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Deactivates" : "Destroys"; });

} // namespace
