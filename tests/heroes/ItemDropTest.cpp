/*
 * Runs the drop lists, drop rates, drop row and inventory hub against a sandbox world. The backend
 * tests share one path: a JSON object becomes the sandbox's title data, the guest device signs in,
 * a static call is made, and a few frames are run so that its answer can arrive before anything is
 * checked. Results then show up in the static drop list, in a callback or in the error log. The
 * row and hub tests need no backend answer: they hand data straight to the object and read back
 * its fields.
 */
#include "backend/LoginManager.h"
#include "core/GameManager.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/DropRateItemHandler.h"
#include "heroes/InventoryHUB.h"
#include "heroes/ItemDropMaster.h"
#include "heroes/PlayerInventory.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Json;
using game::DropRate;
using game::ItemDropMaster;
using testing_support::TestWorld;
using testing_support::TestWorldOptions;

// Each top-level key of the JSON is one title data key, so a test picks what the backend holds by
// naming it here.
TestWorldOptions WithTitleData(Json titleData) {
    TestWorldOptions options;
    options.sandboxContent = Json{{"titleData", std::move(titleData)}};
    return options;
}

struct ItemDropTest : ::testing::Test {
    // Login answers through a callback, so the engine has to run until it fires; the wait ends
    // inside this function because the callback writes to a local. The return type is void because
    // ASSERT_TRUE needs it.
    void SignIn(TestWorld& world) {
        bool signedIn = false;
        world.backend().LoginWithAndroidDeviceID("device-1", true, [&](auto&) { signedIn = true; }, {});
        ASSERT_TRUE(world.engine().RunUntil([&] { return signedIn; }, 1.0));
    }
};

// The item of a level sits at index level + 1: with five entries, level 0 reads index 1 ("A") and
// level 3 reads index 4 ("D").
TEST_F(ItemDropTest, LevelDropItemsAreOneEntryAfterTheLevel) {
    TestWorld world{
        WithTitleData(Json::parse(R"({"MapItemDropLive": {"Items": ["", "A", "B", "C", "D"]}})"))};
    SignIn(world);
    EXPECT_EQ(ItemDropMaster::GetLevelDropItem(0), ""); // before the list arrived
    ItemDropMaster::GetItemDropInformation();
    world.engine().RunFrames(3);
    ASSERT_EQ(ItemDropMaster::mapDropItems().size(), 5u);
    // Level 4 would be index 5, past the end. Level -1 lands on index 0, whose entry is itself
    // empty, and -2 falls before the list. INT_MAX is here because adding one to it would overflow
    // an int.
    const std::pair<int, const char*> cases[] = {
        {0, "A"}, {3, "D"}, {4, ""}, {-1, ""}, {-2, ""}, {INT_MAX, ""}, {INT_MIN, ""},
    };
    for (const auto& [level, item] : cases)
        EXPECT_EQ(ItemDropMaster::GetLevelDropItem(level), item) << level;
}

// The entries are numbers where strings are expected, so the answer arrives but can't be read as a
// list.
TEST_F(ItemDropTest, AMissingOrMalformedListOrAFailedCallKeepsTheLastList) {
    TestWorld world{WithTitleData(Json::parse(R"({"MapItemDropLive": {"Items": [1, 2]}})"))};
    SignIn(world);
    // Seeded by hand through the returned reference; "Kept" is at index 1 so that level 0 finds
    // it.
    ItemDropMaster::mapDropItems() = {"", "Kept"};
    ItemDropMaster::GetItemDropInformation();
    world.engine().RunFrames(3);
    EXPECT_EQ(ItemDropMaster::GetLevelDropItem(0), "Kept");
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "MapItemDropLive").empty());

    // Without clearing, the error of the malformed list would satisfy the check for the failed
    // call too.
    world.log().Clear();
    world.backend().FailNext("GetTitleData");
    ItemDropMaster::GetItemDropInformation();
    world.engine().RunFrames(3);
    EXPECT_EQ(ItemDropMaster::GetLevelDropItem(0), "Kept");
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "MapItemDropLive").empty());
}

TEST_F(ItemDropTest, DropRatesOfTheAskedIdsInListOrderWithLetterCaseIgnored) {
    TestWorld world{WithTitleData(Json::parse(R"({"ItemsDropRate": {"Items": [
        {"rarity": "Epic", "totalItems": 50, "currentHalving": 3, "remainItems": 12, "itemID": "DragonBlade",
         "MergeItemID": "DragonBladePlus"},
        {"rarity": "Rare", "totalItems": 10, "currentHalving": 0, "remainItems": 10, "itemID": "Other"},
        {"rarity": "Mystic", "totalItems": 5, "currentHalving": 1, "remainItems": 1, "itemID": "Crown"}
    ]}})"))};
    SignIn(world);
    std::vector<std::vector<DropRate>> answers;
    // Asked in the opposite order to the list and in other letter case, with one id that has no
    // entry. Two rates come back: DragonBlade first, as in the list, then Crown; "Missing" adds no
    // blank entry.
    ItemDropMaster::GetItemsDropRate({"crown", "DRAGONBLADE", "Missing"},
                                     [&](const std::vector<DropRate>& rates) { answers.push_back(rates); });
    world.engine().RunFrames(3);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 2u);
    EXPECT_EQ(answers[0][0].itemID, "DragonBlade");
    EXPECT_EQ(answers[0][0].MergeItemID, "DragonBladePlus");
    EXPECT_EQ(answers[0][0].remainItems, 12);
    EXPECT_EQ(answers[0][1].itemID, "Crown");

    // On failure the callback stays silent rather than receiving an empty list, so the count of
    // answers remains one and the log alone tells of it.
    world.backend().FailNext("GetTitleData");
    ItemDropMaster::GetItemsDropRate({"Crown"},
                                     [&](const std::vector<DropRate>& rates) { answers.push_back(rates); });
    world.engine().RunFrames(3);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "ItemsDropRate").empty());
}

// An absent key differs from a malformed one: it leaves no fault in the log, and the rates
// callback isn't called even with an empty result.
TEST_F(ItemDropTest, WithoutTheKeysNothingChangesAndNothingIsCalled) {
    TestWorld world{WithTitleData(Json::object())};
    SignIn(world);
    int calls = 0;
    ItemDropMaster::GetItemsDropRate({"Crown"}, [&](const std::vector<DropRate>&) { ++calls; });
    ItemDropMaster::GetItemDropInformation();
    world.engine().RunFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ItemDropMaster::mapDropItems().empty());
    EXPECT_EQ(ItemDropMaster::GetLevelDropItem(0), "");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ItemDropTest, RowShowsTheSupplyOverTheHalvingStep) {
    TestWorld world;
    auto& manager = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    // The row looks its rarity up in these icons, so they must be filled before Setup.
    manager.assetsManager.icons = {"Rarity_Epic"};
    manager.assetsManager.gameSprites = {"Rarity_Common"}; // a game sprite is not a rarity icon
    auto& row = game::DropRateItemHandler::Build(engine::Object::Create("DropRow"));
    DropRate rate;
    // Lower case on purpose: the match ignores case, and the sprite takes the icon's own spelling.
    rate.rarity = "rarity_epic";
    rate.totalItems = 50;
    rate.remainItems = 12;
    rate.currentHalving = 3;
    row.Setup(rate);
    EXPECT_EQ(row.amountText->text, "12/50\nHalving: 3");
    EXPECT_EQ(row.rarityImage->sprite, "Rarity_Epic");
    // The same row is set up again, so the first pass also proves that the Epic picture is cleared
    // when no icon matches.
    for (const char* missing : {"Unknown", "Rarity_Common"}) {
        rate.rarity = missing;
        row.Setup(rate);
        EXPECT_EQ(row.rarityImage->sprite, "") << missing;
    }
}

TEST(InventoryHUBTest, FreshInventoryKeepsThePackagesAndFeedsTheItemModel) {
    TestWorld world{{.gameScreens = true}};
    world.Open("Login");
    ASSERT_NE(game::LoginManager::Instance(), nullptr);
    engine::Scene& scene = world.engine().scenes().activeScene();
    // The login scene holds the hub; a later one is not registered.
    ASSERT_NE(game::InventoryHUB::Instance(), nullptr);
    game::InventoryHUB& hub = *game::InventoryHUB::Instance();
    game::InventoryHUB& later = game::InventoryHUB::Build(scene);
    world.engine().RunFrames(1);
    EXPECT_EQ(game::InventoryHUB::Instance(), &hub);
    EXPECT_FALSE(later.IsDestroyed()); // not registered, but left alive

    auto instance = [](std::string itemId, std::string instanceId) {
        platform::backend::ItemInstance item;
        item.ItemId = std::move(itemId);
        item.ItemInstanceId = std::move(instanceId);
        // Every item gets the emotes catalogue, packages included, which is why the item model
        // counts four emotes below.
        item.CatalogVersion = "Emotes";
        return item;
    };
    platform::backend::GetUserInventoryResult inventory;
    // Two food packages with different lengths: the hub takes the first in inventory order, "f1",
    // not the longer one.
    inventory.Inventory = {instance("Wave", "w"), instance("UnlimitedFood7d", "f1"),
                           instance("UnlimitedFood30d", "f2"), instance("UnlimitedMines1d", "m1")};
    hub.SetLocalData(inventory);
    ASSERT_TRUE(hub.foodPackage);
    EXPECT_EQ(hub.foodPackage->ItemInstanceId, "f1");
    ASSERT_TRUE(hub.minePackage);
    EXPECT_EQ(hub.minePackage->ItemInstanceId, "m1");
    EXPECT_EQ(game::LoginManager::Instance()->view.logText->text, "Setting your local data");
    EXPECT_EQ(game::PlayerInventory::PlayerEmotes().size(), 4u);

    // A later inventory without packages must empty both fields, not leave the earlier ones in
    // place.
    inventory.Inventory = {instance("Wave", "w")};
    hub.SetLocalData(inventory);
    EXPECT_FALSE(hub.foodPackage);
    EXPECT_FALSE(hub.minePackage);
}

TEST(InventoryHUBTest, ItemSlotTemplateHasThePicture) {
    TestWorld world{{.gameScreens = true}};
    engine::Object* slot = world.engine().resources().Instantiate(game::InventoryHUB::kItemSlotTemplate);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->GetComponent<engine::Image>(), nullptr);
}

} // namespace
