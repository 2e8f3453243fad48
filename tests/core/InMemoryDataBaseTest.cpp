/*
 * Exercises the static store that keeps level maps, event drops, shop entries and the item
 * catalogue. The fixture opens the login screen and signs in to the test backend before a test
 * body touches the store. FillItemDictionaryAtLaunch works in two stages: drops, shop entries and
 * the finish callback are done before it returns, while the picture and frame catalogues arrive
 * over later frames, and only then does PlayerInventory receive the items. The tests therefore
 * check some results straight after the call and run the engine until
 * PlayerInventory::HasItemsDB() for the others.
 */
#include "core/InMemoryDataBase.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::InMemoryDataBase;
using game::ItemDB;
using game::LevelDetails;
using game::PlayerInventory;
using testing_support::TestWorld;

LevelDetails Level(int level, std::string name) {
    LevelDetails details;
    details.level = level;
    details.name = std::move(name);
    return details;
}

// The list starts as an explicit JSON array so that no ids give "WeaponsData":[] rather than null,
// which would not be an array at all. Each id also serves as the sprite name.
std::string Database(std::initializer_list<const char*> ids) {
    engine::Json weapons = engine::Json::array();
    for (const char* id : ids)
        weapons.push_back(
            {{"itemID", id}, {"category", "Weapons"}, {"Rarity", "Common"}, {"itemSprite", id}});
    return engine::DumpJson(engine::Json{{"WeaponsData", weapons}});
}

struct InMemoryDataBaseTest : ::testing::Test {
    // The world has to stay declared above the engine reference, because members are initialised
    // in declaration order and the reference is taken from the world.
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();

    void SetUp() override {
        world.Open("Login");
        bool signedIn = false;
        world.backend().LoginWithAndroidDeviceID("device-1", true, [&](auto&) { signedIn = true; }, {});
        // The sign-in is answered over later frames, so the engine must run before the flag can
        // change. A failed ASSERT in SetUp keeps the test body from running without a signed-in
        // player.
        ASSERT_TRUE(engine.RunUntil([&] { return signedIn; }, 1.0));
    }
};

TEST_F(InMemoryDataBaseTest, LevelLookupsAreOneBasedAndAnswerNoneOutsideTheStoredLevels) {
    InMemoryDataBase::CreateWorldMap({Level(1, "Meadow"), Level(2, "Ford")});
    InMemoryDataBase::CreateEventStages({Level(1, "Feast")});
    InMemoryDataBase::CreateUnderworldMap({Level(1, "Crypt"), Level(2, "Deeps"), Level(3, "Abyss")});
    InMemoryDataBase::CreateUnderworldInformation({{"Dark", "Crypt", 5}});
    ASSERT_TRUE(InMemoryDataBase::GetMapLevelInfo(1));
    EXPECT_EQ(InMemoryDataBase::GetMapLevelInfo(1)->name, "Meadow");
    EXPECT_EQ(InMemoryDataBase::GetMapLevelInfo(2)->name, "Ford");
    EXPECT_EQ(InMemoryDataBase::GetEventStageInfo(1)->name, "Feast");
    EXPECT_EQ(InMemoryDataBase::GetUnderworldLevelInfo(1)->levelName, "Crypt");
    EXPECT_EQ(InMemoryDataBase::GetUnderworldLevelSize(), 3);
    EXPECT_EQ(InMemoryDataBase::GetEventLevelSize(), 1);
    // With two levels stored, 0 and -1 lie below the one-based range and 3 is the first number
    // past its end. Each must give an empty result rather than a neighbouring level.
    for (int level : {0, -1, 3, 1000}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(InMemoryDataBase::GetMapLevelInfo(level));
    }
    EXPECT_FALSE(InMemoryDataBase::GetEventStageInfo(2));
    EXPECT_FALSE(InMemoryDataBase::GetUnderworldLevelInfo(2)); // three levels, one description
    EXPECT_FALSE(InMemoryDataBase::GetEventStageDropInfo(1));  // no drops stored yet
}

TEST_F(InMemoryDataBaseTest, StageLayoutsReadFromTitleDataJson) {
    // The levels sit inside an "Items" wrapper and come out as a list, which CreateWorldMap takes
    // whole. Level 1 is then the first element of that list.
    const auto levels = engine::JsonHelper::FromJson<LevelDetails>(R"({"Items":[{"level":1,"name":"Meadow",
        "mineType":0,"gameMode":0,"gridDetails":{"startPoint":{"x":1,"y":2},"gridSize":{"x":6,"y":8}},
        "enemyTeam":[{"name":"Goblin","hp":300,"position":{"x":4,"y":5}}],
        "obstacles":[{"name":"Rock","position":{"x":2,"y":3}}]}]})");
    ASSERT_TRUE(levels) << levels.error();
    InMemoryDataBase::CreateWorldMap(levels.value());
    const auto first = InMemoryDataBase::GetMapLevelInfo(1);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->enemyTeam.size(), 1u);
    EXPECT_EQ(first->enemyTeam[0].name, "Goblin");
    EXPECT_EQ(first->enemyTeam[0].hp, 300);
    EXPECT_EQ(first->enemyTeam[0].position.x, 4);
    EXPECT_EQ(first->obstacles.at(0).position.y, 3);
    EXPECT_EQ(first->gridDetails.gridSize.y, 8);
}

TEST_F(InMemoryDataBaseTest, LaunchStoresDropsAndShopAtOnceAndHandsTheCatalogueOverAfterBothReads) {
    int done = 0;
    game::EventStageDrop drop;
    drop.loot.push_back({"Gem", "Events", 3});
    InMemoryDataBase::FillItemDictionaryAtLaunch(Database({"Sword_Common", "Axe_Rare"}), {drop},
                                                 {{"Axe_Rare", "GM", "Weapons", 40}}, [&] { ++done; });
    EXPECT_EQ(done, 1); // the login goes on before the catalogues have arrived
    EXPECT_FALSE(PlayerInventory::HasItemsDB());
    EXPECT_EQ(InMemoryDataBase::GetEventStageDropInfo(1), drop);
    EXPECT_EQ(InMemoryDataBase::ShopItemDatas().at(0).itemPrice, 40);
    // HasItemsDB() turns true only once both catalogue reads have been answered, so this wait is
    // what separates the immediate results above from the delayed ones below.
    ASSERT_TRUE(engine.RunUntil([] { return PlayerInventory::HasItemsDB(); }, 2.0));
    ASSERT_TRUE(PlayerInventory::GetItemDataBase("Axe_Rare"));
    EXPECT_FALSE(PlayerInventory::ProfilePictures().empty()); // from the sandbox's "ProfilePictures"
    EXPECT_EQ(InMemoryDataBase::ItemsDB().size(), 2u);
}

TEST_F(InMemoryDataBaseTest, AnEmptyItemDatabaseStillReadsBothCatalogues) {
    // The last argument is an empty finish callback, which the launch has to accept. No items is
    // also different from not loaded: HasItemsDB() still becomes true, and a lookup then answers
    // nothing.
    InMemoryDataBase::FillItemDictionaryAtLaunch(Database({}), {}, {}, {});
    ASSERT_TRUE(engine.RunUntil([] { return PlayerInventory::HasItemsDB(); }, 2.0));
    EXPECT_TRUE(InMemoryDataBase::ItemsDB().empty());
    EXPECT_FALSE(PlayerInventory::GetItemDataBase("Sword_Common"));
}

TEST_F(InMemoryDataBaseTest, AFailedCatalogueReadIsTriedAgain) {
    world.backend().FailNext("GetCatalogItems", 2); // pictures fail, then frames fail once
    InMemoryDataBase::FillItemDictionaryAtLaunch(Database({"Sword_Common"}), {}, {}, {});
    // One second is enough for the reads to be tried but not for the retries to get past both
    // failures, so the items must still be held back here.
    engine.RunFor(1.0);
    EXPECT_FALSE(PlayerInventory::HasItemsDB());
    ASSERT_TRUE(engine.RunUntil([] { return PlayerInventory::HasItemsDB(); }, 10.0));
    EXPECT_TRUE(PlayerInventory::GetItemDataBase("Sword_Common"));

    // A backend that never answers is given up on after a bounded number of attempts.
    world.log().Clear();
    // A hundred failures outlast the five attempts the log speaks of, so this launch can never
    // finish its reads and PlayerInventory keeps the catalogue with Sword_Common.
    world.backend().FailNext("GetCatalogItems", 100);
    InMemoryDataBase::FillItemDictionaryAtLaunch(Database({"Axe_Rare"}), {}, {}, {});
    engine.RunFor(60.0);
    EXPECT_TRUE(world.log().Contains("after 5 attempts"));
    EXPECT_FALSE(PlayerInventory::GetItemDataBase("Axe_Rare")); // the earlier catalogue stays
}

TEST_F(InMemoryDataBaseTest, UnreadableItemDatabasesAreLoggedAndTheLoginGoesOn) {
    // The three texts fail at different depths: broken syntax, a missing "WeaponsData" member, and
    // a "WeaponsData" that is an object instead of an array. Each must log exactly one error and
    // still run the finish callback, or the login would hang.
    for (const char* text : {"{broken", R"({"Weapons":[]})", R"({"WeaponsData":{}})"}) {
        SCOPED_TRACE(text);
        int done = 0;
        world.log().Clear();
        InMemoryDataBase::FillItemDictionaryAtLaunch(text, {}, {}, [&] { ++done; });
        EXPECT_EQ(done, 1);
        EXPECT_EQ(world.log().Of(engine::LogType::Error).size(), 1u);
    }
    // One bad entry is logged and passed over; the entries after it keep their indices.
    world.log().Clear();
    InMemoryDataBase::FillItemDictionaryAtLaunch(
        R"({"WeaponsData":[{"itemID":"A"},{"itemID":7},{"itemID":"C"}]})", {}, {}, {});
    // The numeric itemID leaves an empty optional in slot 1 instead of being dropped. The size
    // stays 3 and "C" stays at index 2, which matters to code that refers to items by index.
    ASSERT_EQ(InMemoryDataBase::ItemsDB().size(), 3u);
    EXPECT_EQ(InMemoryDataBase::ItemsDB()[0]->itemID, "A");
    EXPECT_FALSE(InMemoryDataBase::ItemsDB()[1].has_value());
    EXPECT_EQ(InMemoryDataBase::ItemsDB()[2]->itemID, "C");
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "entry 1").size(), 1u);
    ASSERT_TRUE(engine.RunUntil([] { return PlayerInventory::HasItemsDB(); }, 2.0));
    EXPECT_TRUE(PlayerInventory::GetItemDataBase("C"));
}

TEST_F(InMemoryDataBaseTest, ItemSlotsAreMadeOnlyForRealItemsOfACategory) {
    auto& parent = engine.scenes().activeScene().CreateObject("Rewards");
    ItemDB sword;
    sword.itemID = "Sword_Common";
    sword.category = "Weapons";
    sword.itemSprite = "Sword_Common";
    engine::Object* slot = InMemoryDataBase::CreateItemUIObject(sword, &parent);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->parent(), &parent);
    ASSERT_NE(slot->GetComponent<engine::Image>(), nullptr);

    ItemDB byNumber = sword;
    // A category may also arrive as a number written as text, and it has to be accepted just as
    // the name is.
    byNumber.category = "8";
    EXPECT_NE(InMemoryDataBase::CreateItemUIObject(byNumber, &parent), nullptr);

    const std::size_t children = parent.childCount();
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // four lambdas would have four different types and the braced list would not compile. The
    // cases cover "None", an unknown name, a name in the wrong letter case and an empty item id.
    for (auto change :
         {+[](ItemDB& item) { item.category = "None"; }, +[](ItemDB& item) { item.category = "Boots"; },
          +[](ItemDB& item) { item.category = "weapons"; }, +[](ItemDB& item) { item.itemID.clear(); }}) {
        ItemDB item = sword;
        change(item);
        EXPECT_EQ(InMemoryDataBase::CreateItemUIObject(item, &parent), nullptr);
    }
    EXPECT_EQ(InMemoryDataBase::CreateItemUIObject(std::nullopt, &parent), nullptr);
    // A refused item must leave nothing behind, so the parent is also checked for an object that
    // was created and then abandoned.
    EXPECT_EQ(parent.childCount(), children);
}

} // namespace
