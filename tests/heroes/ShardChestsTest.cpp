// The shard chests: the two tabs' chests with their prices, browsing, the drop lists with their stock,
// opening a chest through the sandbox, and the refusals that leave the screen as it was.
#include "HeroTestWorld.h"

#include "backend/LoginManager.h"
#include "core/LoadingManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "heroes/CraftingController.h"
#include "sandbox/backend/ShardChestFunctions.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>

namespace heroes_test {
namespace {

using game::CraftingController;
using game::CraftingModel;
using ::testing::AnyOf;
using ::testing::ElementsAre;

// Works on a bare CraftingModel, with no engine or screen. Item A costs GD 5 or RS 50 and PriceOf
// picks RS 50, so a price in another currency is passed over even when it stands first. Item B has
// no prices and yields an empty code with amount 0.
TEST(CraftingModelTest, PricesAndChestsInOrder) {
    platform::backend::CatalogItem a{.ItemId = "A", .VirtualCurrencyPrices = {{"GD", 5}, {"RS", 50}}};
    platform::backend::CatalogItem b{.ItemId = "B"};
    EXPECT_EQ(CraftingModel::PriceOf(a), (CraftingModel::Price{"RS", 50}));
    EXPECT_EQ(CraftingModel::PriceOf(b), (CraftingModel::Price{"", 0}));
    CraftingModel model;
    model.AddWeaponChestData(a, CraftingModel::PriceOf(a));
    model.AddWeaponChestData(b, {"US", 7});
    model.AddWeaponChestData(a, {"RS", 60}); // the same chest again keeps its place
    EXPECT_EQ(model.GetChestsDataCount(0), 2u);
    // Weapon chests fill tab 0, so tab 1 stays empty; tab 2 does not exist and is counted as 0
    // rather than read out of range.
    EXPECT_EQ(model.GetChestsDataCount(1), 0u);
    EXPECT_EQ(model.GetChestsDataCount(2), 0u);
    // Adding A again replaced its price, 50 by 60, without adding a third entry or moving B from
    // position 1.
    EXPECT_EQ(model.GetChest(0, 0)->second, (CraftingModel::Price{"RS", 60}));
    EXPECT_EQ(model.GetChest(0, 1)->first.ItemId, "B");
    // Two chests hold positions 0 and 1, so position 2 gives null, as does the first position of
    // the empty tab.
    EXPECT_EQ(model.GetChest(0, 2), nullptr);
    EXPECT_EQ(model.GetChest(1, 0), nullptr);
}

// Fixture for the screen tests. HeroWorld brings the engine, store and sandbox inventory; the
// fixture adds the catalogue and drop lists the screen reads, and collects in sharding each value
// the campaign event carries under the key "Sharding".
struct ShardChestsTest : ::testing::Test, HeroWorld {
    std::vector<std::string> sharding;
    // The subscription is made while the fixture is constructed, before SetUp, and its handler
    // captures this. The event is reached through a static function and so outlives the fixture,
    // which is why the token is kept for removal.
    engine::EventToken taskToken =
        game::CampaignManager::taskEndedEvent().Add([this](const game::CampaignManager::TaskTable& table) {
            if (const auto found = table.find("Sharding"); found != table.end())
                sharding.push_back(found->second);
        });

    void SetUp() override {
        // The item catalogue of the drops, as the login reads it.
        std::vector<std::optional<game::ItemDB>> catalogue;
        for (const auto& [id, name] : {std::pair{"Sword_Common", "Iron Sword"},
                                       {"Axe_Rare", "Raider's Axe"},
                                       {"Bow_Legendary", "Dawn Bow"},
                                       {"Staff_Epic", "Staff of Embers"}}) {
            game::ItemDB record;
            record.itemID = id;
            record.weaponName = name;
            record.itemSprite = id;
            record.category = "Weapons";
            catalogue.emplace_back(record);
        }
        // The records go in before any test opens the screen. Their weapon names differ from their
        // ids, so a test can tell from the text shown which of the two the screen used.
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
        // The drop lists, as the full start-up reads them with the rest of title data.
        const auto drops = store().GetTitleData({CraftingController::kShardDropKey});
        // The next line takes front(), which needs at least one entry, so an empty answer has to
        // end the set-up here.
        ASSERT_EQ(drops.size(), 1u);
        game::LoginManager::titleData()[CraftingController::kShardDropKey] = drops.front().second;
    }
    // Without the removal, the next raised event would call a handler whose fixture has been
    // destroyed.
    void TearDown() override { game::CampaignManager::taskEndedEvent().Remove(taskToken); }

    // Sets the sandbox balance of a shard currency and reads the currencies again.
    void SetShards(const std::string& code, std::int32_t amount) {
        // The balance is moved by the difference, as the sandbox offers adding and subtracting.
        // Going from 49 to 50 adds 1, going from 150 to 0 subtracts 150, and an equal amount calls
        // neither.
        const std::int32_t now = Inventory().Balances()[code];
        if (amount > now)
            ASSERT_TRUE(Inventory().AddCurrency(code, amount - now).ok());
        if (amount < now)
            ASSERT_TRUE(Inventory().SubtractCurrency(code, now - amount).ok());
        bool read = false;
        // The sandbox balance and the game's own copy are separate, so the game has to read it
        // again. The answer comes while the engine runs, hence the flag and the wait of up to 5
        // seconds.
        PlayfabManager::Instance()->UpdatePlayerCurrency([&](const auto&) { read = true; });
        ASSERT_TRUE(engine.RunUntil([&] { return read; }, 5.0));
    }
    void Open() {
        game::LoadingManager::Instance()->Open(CraftingController::kSceneName);
        // One second of engine time lets the scene load and the catalogue calls answer before a
        // test looks at the view.
        engine.RunFor(1.0);
        ASSERT_NE(Screen(), nullptr);
    }
    // Looks the screen up afresh on each call instead of keeping a pointer, since closing the
    // scene destroys it. Null therefore means the screen is not open, which the tests use to check
    // closing.
    CraftingController* Screen() {
        engine::Scene* scene = engine.scenes().GetSceneByName(CraftingController::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(CraftingController::kSceneName) : nullptr;
        return root ? root->GetComponent<CraftingController>() : nullptr;
    }
    // Needs an open screen, because Screen() is dereferenced without a check.
    game::CraftingView& View() { return Screen()->craftingView; }
    // Takes a name or a path such as "Chest/OpenButton", looked up below the screen's root. The
    // click must report success, and a second of engine time then lets its effects play out.
    void Press(const char* button) {
        engine::Object* found = Screen()->gameObject().Find(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->GetComponent<engine::Button>()->Click()) << button;
        engine.RunFor(1.0);
    }
    // Gives one string per tile in list order: name, stock and halving text, as in "Axe_Rare
    // 37/120 Halving: 2". When both texts are empty the separators remain, so the name ends in two
    // spaces. A chest without a list gives an empty vector.
    std::vector<std::string> Tiles(const std::string& chest) {
        std::vector<std::string> tiles;
        if (engine::Object* list = View().dropsRoot->Find(chest))
            for (std::size_t i = 0; i < list->childCount(); ++i) {
                engine::Object& tile = list->child(i);
                tiles.push_back(tile.name() + " " + tile.Find("Stock")->GetComponent<engine::Text>()->text +
                                " " + tile.Find("Halving")->GetComponent<engine::Text>()->text);
            }
        return tiles;
    }
    // Gives the instance id of the first match in the sandbox's inventory, not the screen's, or an
    // empty string when the player has no such item.
    std::string Owned(const std::string& itemId) {
        for (const auto& item : Inventory().Items())
            if (item.ItemId == itemId)
                return item.ItemInstanceId;
        return "";
    }
};

TEST_F(ShardChestsTest, TabsHoldTheCataloguesBundlesWithTheirPrices) {
    Open();
    struct Case {
        int tab, position;
        const char* id;
        const char* code;
        std::uint32_t amount;
    };
    // "RandomItem" and the plain weapons of the "Weapons" catalogue are no chests.
    const Case cases[] = {{0, 0, "WeaponChest_Common", "RS", 50},
                          {0, 1, "WeaponChest_Heroic", "RS", 150},
                          {1, 0, "AccessoryChest_Jewel", "US", 80}};
    const CraftingModel& model = Screen()->craftingModel;
    EXPECT_EQ(model.GetChestsDataCount(0), 2u);
    EXPECT_EQ(model.GetChestsDataCount(1), 1u);
    // The positions are fixed as well as the contents: a chest that changed its place in the tab
    // would fail here even with the right price.
    for (const Case& entry : cases) {
        const auto* chest = model.GetChest(entry.tab, entry.position);
        ASSERT_NE(chest, nullptr) << entry.id;
        EXPECT_EQ(chest->first.ItemId, entry.id);
        EXPECT_EQ(chest->second, (CraftingModel::Price{entry.code, entry.amount})) << entry.id;
    }
}

TEST_F(ShardChestsTest, PriceAgainstBalanceSetsColourAndButton) {
    struct Case {
        std::int32_t shards;
        int forward; // chests to browse forward
        const char* shown;
        bool enabled;
    };
    // Each price is tried one shard short and at the exact amount, so a balance equal to the price
    // must be enough. The last row steps forward twice over two chests, which leads back to the
    // first one, priced 50.
    const Case cases[] = {{49, 0, "49/50", false},
                          {50, 0, "50/50", true},
                          {149, 1, "149/150", false},
                          {150, 1, "150/150", true},
                          {0, 2, "0/50", false}};
    for (const Case& entry : cases) {
        // The balance is set before the screen opens, so every case starts from a fresh screen at
        // the first chest.
        SetShards("RS", entry.shards);
        Open();
        for (int i = 0; i < entry.forward; ++i)
            Press("ForwardButton");
        EXPECT_EQ(View().shardNumber->text, entry.shown);
        // Entry 0 of the view's colours marks a price that can be paid, entry 1 one that cannot.
        EXPECT_EQ(View().shardNumber->color, View().color[entry.enabled ? 0 : 1]) << entry.shown;
        EXPECT_EQ(View().openButton->interactable, entry.enabled) << entry.shown;
        EXPECT_TRUE(View().shardPanel->activeSelf());
        Press("CloseButton");
        // The screen has to be gone here, or the next round would find the old one with its
        // browsing position.
        EXPECT_EQ(Screen(), nullptr);
    }
}

TEST_F(ShardChestsTest, BrowsingWrapsAroundAndTabsStartAtTheFirstChest) {
    Open();
    auto shownChest = [&] { return View().chestName->text; };
    EXPECT_EQ(shownChest(), "Common weapon chest");
    // Going back from position 0 wraps to the last of the two weapon chests; the forward press
    // then wraps to the first again.
    Press("BackwardButton");
    EXPECT_EQ(shownChest(), "Heroic weapon chest");
    Press("ForwardButton");
    EXPECT_EQ(shownChest(), "Common weapon chest");
    // Switching the toggle on is enough to change the tab; no separate call to the controller is
    // made.
    Screen()->gameObject().Find("Tabs/AccessoriesTab")->GetComponent<engine::Toggle>()->SetIsOn(true);
    EXPECT_EQ(Screen()->currentTabIndex, 1);
    EXPECT_EQ(shownChest(), "Jewel chest");
    // This tab holds a single chest, so a step forward wraps onto the same one.
    Press("ForwardButton");
    EXPECT_EQ(shownChest(), "Jewel chest");
    Screen()->gameObject().Find("Tabs/WeaponsTab")->GetComponent<engine::Toggle>()->SetIsOn(true);
    // The weapons tab starts over at position 0 rather than taking up an earlier position.
    EXPECT_EQ(Screen()->currentChestIndex, 0);
    EXPECT_EQ(shownChest(), "Common weapon chest");
    // Every showing of a chest tells the campaign.
    EXPECT_GE(sharding.size(), 6u);
    // The six showings are the opening, the back and forward presses, the accessories tab, the
    // forward press there and the return to the weapons tab.
    EXPECT_THAT(sharding, ::testing::Each("Open"));
}

TEST_F(ShardChestsTest, DropListsShowStockAndOneTilePerItem) {
    Open();
    // Axe_Rare drops from both weapon chests: one tile, under the first. Staff_Epic has no stock document.
    EXPECT_THAT(Tiles("WeaponChest_Common"),
                ElementsAre("Sword_Common 480/500 Halving: 0", "Axe_Rare 37/120 Halving: 2"));
    EXPECT_THAT(Tiles("WeaponChest_Heroic"), ElementsAre("Bow_Legendary 3/10 Halving: 4", "Staff_Epic  "));
    // The lists name Axe_Rare twice, yet the tiles come to two per chest, four in all.
    EXPECT_EQ(View().createdNfts.size(), 4u);
}

TEST_F(ShardChestsTest, OpeningTakesTheShardsShowsTheGrantedItemAndLowersItsStockDocument) {
    // 60 shards cover the first chest's price of 50 once and leave 10, too few for a second
    // opening.
    SetShards("RS", 60);
    std::vector<engine::Json> writes;
    // Keeps two kinds of journal line, in the order they are written: document database entries,
    // found by the prefix "docdb.", and the backend call that opens a chest. Everything else is
    // dropped, so the count and order checked later concern this purchase alone.
    engine.journal().SetSink([&](const std::string& line) {
        auto entry = engine::ParseJson(line);
        if (entry && entry->value("kind", "").rfind("docdb.", 0) == 0)
            writes.push_back(*entry);
        if (entry && entry->value("kind", "") == "backend.call" &&
            entry->value("name", "") == sandbox::kOpenShardChest)
            writes.push_back(*entry);
    });
    // Taken before the opening, to compare with the same title data afterwards.
    const std::string titleStock = store().GetTitleData({"ItemsDropRate"}).front().second;
    Open();
    ASSERT_TRUE(View().openButton->interactable);
    Press("Chest/OpenButton");
    // Time beyond the second that Press already runs, for the call, the grant and the stock write
    // to finish.
    engine.RunFor(2.0);
    EXPECT_EQ(Inventory().Balances()["RS"], 10);
    // The chest drops one of its two items; the sandbox's choice follows its clock.
    const std::string granted = View().itemName->text;
    EXPECT_THAT(granted, AnyOf("Iron Sword", "Raider's Axe"));
    // Either item is a valid result, so the expected id, stock and tiles below all follow from the
    // one that was granted.
    const bool axe = granted == "Raider's Axe";
    const std::string id = axe ? "Axe_Rare" : "Sword_Common";
    EXPECT_FALSE(Owned(id).empty());
    EXPECT_TRUE(View().animationPanel->activeSelf());
    // The trigger list must hold exactly this one entry, so a second start of the animation would
    // fail too.
    EXPECT_THAT(View().chestAnimator->triggers(), ElementsAre("Chest_Wood"));
    // Its stock document lost the one granted (the other one kept its stock), through one merge write
    // after the call; the showroom's title data is as it was.
    EXPECT_EQ(world.documents().Read("ItemsDropRate", "Axe_Rare")->value("remainItems", 0), axe ? 36 : 37);
    EXPECT_EQ(world.documents().Read("ItemsDropRate", "Sword_Common")->value("remainItems", 0),
              axe ? 480 : 479);
    // The size is checked first because the lines below index both entries.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0]["kind"], "backend.call");
    EXPECT_EQ(writes[1]["kind"], "docdb.merge");
    EXPECT_EQ(writes[1]["collection"], "ItemsDropRate");
    EXPECT_EQ(writes[1]["id"], id);
    EXPECT_EQ(store().GetTitleData({"ItemsDropRate"}).front().second, titleStock);
    // The new balance is on screen: 10 of 50 no longer opens.
    EXPECT_EQ(View().shardNumber->text, "10/50");
    EXPECT_FALSE(View().openButton->interactable);
    EXPECT_EQ(PopupText(), "");

    // Shown again, the drop list reads the lowered stock.
    Press("CloseButton");
    Open();
    // The sizes 500 and 120 and the halving counts stay as they were; just the remaining number of
    // the granted item is one lower.
    EXPECT_THAT(Tiles("WeaponChest_Common"),
                ElementsAre(axe ? "Sword_Common 480/500 Halving: 0" : "Sword_Common 479/500 Halving: 0",
                            axe ? "Axe_Rare 36/120 Halving: 2" : "Axe_Rare 37/120 Halving: 2"));
}

TEST_F(ShardChestsTest, RefusedChestShowsItsMessageAndKeepsTheScreen) {
    // Enough for one chest at 50, so the first case has to lower the balance itself to be refused.
    SetShards("RS", 60);
    Open();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::uint32_t price;
        const char* code;
        const char* chest;
        std::string_view message;
    };
    // The cases build on each other, as nothing is restored between them. The first leaves 40
    // shards and the second empties both stocks, yet each later case expects its own message. The
    // order of the rows therefore shows which check comes first: the price before the stock, and
    // the stock before the balance. Reordering them changes what they prove.
    const Case cases[] = {
        {"too few shards", [&] { ASSERT_TRUE(Inventory().SubtractCurrency("RS", 20).ok()); }, 50, "RS",
         "WeaponChest_Common", sandbox::kNotEnoughShards},
        {"out of stock",
         [&] {
             world.documents().Merge("ItemsDropRate", "Sword_Common", {{"remainItems", 0}});
             world.documents().Merge("ItemsDropRate", "Axe_Rare", {{"remainItems", 0}});
         },
         50, "RS", "WeaponChest_Common", sandbox::kShardChestEmpty},
        {"another price", [] {}, 5, "RS", "WeaponChest_Common", sandbox::kShardChestPriceChanged},
        {"another currency", [] {}, 50, "GD", "WeaponChest_Common", sandbox::kShardChestPriceChanged},
        {"no such chest", [] {}, 50, "RS", "Sword_Common", sandbox::kUnknownShardChest},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto items = Inventory().Items().size();
        entry.arrange();
        // Read after arrange, because the first case itself takes 20 shards; what must stay
        // unchanged is the state just before the call. The stock documents below are read at this
        // point for the same reason.
        const auto arranged = Inventory().Balances();
        const auto stock = world.documents().Snapshot("ItemsDropRate").documents;
        // Called directly instead of through the button, so that a price, currency or chest id can
        // be sent that differs from the one on screen.
        Screen()->CraftChest(entry.price, entry.code, entry.chest, "Weapons");
        engine.RunFor(2.0);
        EXPECT_EQ(PopupText(), entry.message);
        EXPECT_EQ(Inventory().Balances(), arranged);
        EXPECT_EQ(Inventory().Items().size(), items);
        // Compared before the loop, which uses the earlier count to index the new snapshot.
        EXPECT_EQ(world.documents().Snapshot("ItemsDropRate").documents.size(), stock.size());
        for (std::size_t i = 0; i < stock.size(); ++i)
            EXPECT_EQ(world.documents().Snapshot("ItemsDropRate").documents[i].data, stock[i].data);
        EXPECT_FALSE(View().animationPanel->activeSelf());
        EXPECT_EQ(View().itemName->text, "");
        // The popup is hidden by hand so that the next case does not start with this one's message
        // on screen.
        game::PopupHandler::Instance()->view.popup->SetActive(false);
    }
}

// A catalogue that does not answer leaves its tab without chests: logged, nothing to open, browsing safe.
TEST_F(ShardChestsTest, TabWithoutItsCatalogueHasNothingToOpen) {
    // 500 shards would pay for either weapon chest, so the disabled button below must come from
    // the missing chest and not from the balance.
    SetShards("RS", 500);
    // Makes the next catalogue call fail. That is the one for "Weapons", as the log line shows,
    // while the accessories tab still gets its chest. It has to be set before the screen opens and
    // loads.
    world.backend().FailNext("GetCatalogItems");
    Open();
    EXPECT_TRUE(world.log().Contains("Could not load the shard chests of \"Weapons\""));
    EXPECT_EQ(Screen()->craftingModel.GetChestsDataCount(0), 0u);
    EXPECT_EQ(Screen()->craftingModel.GetChestsDataCount(1), 1u);
    Press("ForwardButton");
    Press("BackwardButton");
    // With no chests there is nothing to wrap around, and the position must stay 0 after a step
    // either way.
    EXPECT_EQ(Screen()->currentChestIndex, 0);
    EXPECT_FALSE(View().openButton->interactable);
    EXPECT_FALSE(View().shardPanel->activeSelf());
    EXPECT_EQ(View().chestName->text, "");
    // The balance display does not depend on the tab's chests and still shows the full 500.
    EXPECT_EQ(View().shardViews.front().shardText->text, "500");
}

} // namespace
} // namespace heroes_test
