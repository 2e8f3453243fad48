// The item tile of the item lists: what each form shows and what a change of its toggle reports.
#include "heroes/InventoryItemHandler.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::InventoryItemHandler;
using protocol::InventoryItem;
using testing::ElementsAre;

InventoryItem Ring(int prestige, int count) {
    InventoryItem item;
    item.itemName = "Ring of Dawn";
    item.iconName = "Ring_Dawn";
    item.uniqueId = "R-1";
    item.prestige = prestige;
    item.count = count;
    return item;
}

class InventoryItemHandlerTest : public testing::Test {
protected:
    void SetUp() override { world.Open("Login"); }

    InventoryItemHandler& NewTile() {
        engine::Object* object = world.engine().resources().Instantiate(InventoryItemHandler::kTemplate);
        EXPECT_TRUE(object);
        return *object->GetComponent<InventoryItemHandler>();
    }
    static bool Shown(const engine::Handle<engine::Object>& object) { return object->activeSelf(); }

    testing_support::TestWorld world{{.gameScreens = true}};
};

// Each form shows the icon and the prestige badge; the equipped mark and the count badge only where
// its list uses them.
TEST_F(InventoryItemHandlerTest, EachFormShowsWhatItsListNeeds) {
    InventoryItemHandler& panel = NewTile();
    panel.Setup(
        Ring(2, 3), [](const InventoryItem&, bool) {}, true, nullptr);
    EXPECT_EQ(panel.itemIcon->sprite, "Ring_Dawn");
    EXPECT_TRUE(Shown(panel.equippedOverlay));
    EXPECT_TRUE(Shown(panel.prestiageObject));
    EXPECT_EQ(panel.prestiageText->text, "2");
    EXPECT_FALSE(Shown(panel.itemCountObject));

    InventoryItemHandler& armory = NewTile();
    armory.Setup(
        Ring(0, 3), [](const InventoryItem&) {}, nullptr, true, 1);
    EXPECT_FALSE(Shown(armory.equippedOverlay));
    EXPECT_FALSE(Shown(armory.prestiageObject));
    EXPECT_TRUE(Shown(armory.itemCountObject));
    EXPECT_EQ(armory.itemCount, 2) << "the copies no hero wears";
    EXPECT_EQ(armory.itemCountText->text, "2");
    armory.UpdateView(-2);
    EXPECT_FALSE(Shown(armory.itemCountObject));
    armory.UpdateView(1);
    EXPECT_TRUE(Shown(armory.itemCountObject));
    EXPECT_EQ(armory.itemCountText->text, "1");

    InventoryItemHandler& noCount = NewTile();
    noCount.Setup(
        Ring(0, 3), [](const InventoryItem&) {}, nullptr, false, 0);
    EXPECT_FALSE(Shown(noCount.itemCountObject));

    InventoryItemHandler& skin = NewTile();
    skin.Setup(Ring(1, 1), [](const InventoryItem&) {});
    EXPECT_FALSE(Shown(skin.equippedOverlay));
    EXPECT_FALSE(Shown(skin.itemCountObject));
    EXPECT_TRUE(Shown(skin.prestiageObject));
}

// Every change of the toggle, on or off, calls the list back with the tile's item; in a group, choosing
// another tile switches this one off, which reports too. A second set-up replaces the first callback.
TEST_F(InventoryItemHandlerTest, EveryToggleChangeReportsTheItem) {
    std::vector<std::string> heard;
    auto* group =
        &world.engine().scenes().activeScene().CreateObject("Group").AddComponent<engine::ToggleGroup>();
    InventoryItemHandler& first = NewTile();
    InventoryItemHandler& second = NewTile();
    InventoryItem other = Ring(0, 1);
    other.itemName = "Blade";
    first.Setup(
        Ring(0, 1),
        [&](const InventoryItem& item, bool equipped) {
            heard.push_back(item.itemName.value_or("") + (equipped ? " worn" : ""));
        },
        true, group);
    second.Setup(
        other, [&](const InventoryItem& item, bool) { heard.push_back(item.itemName.value_or("")); }, false,
        group);

    ASSERT_TRUE(first.ItemButton()->Click());
    ASSERT_TRUE(second.ItemButton()->Click());
    EXPECT_THAT(heard, ElementsAre("Ring of Dawn worn", "Ring of Dawn worn", "Blade"));

    heard.clear();
    first.Setup(Ring(0, 1), [&](const InventoryItem&) { heard.push_back("again"); });
    first.ItemButton()->Click();
    EXPECT_THAT(heard, ElementsAre("Blade", "again")); // the group switches the other off first
}

} // namespace
