// The town shop of a visit to the town over the repository's stock and item records: the tiles and
// their price tags, the tabs, the detail panel's quantity, price and funds, and the three purchases
// against the sandbox, with their refusals.
#include "heroes/HeroTestWorld.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/RewardController.h"
#include "shops/TownShop.h"
#include "shops/TownShopController.h"
#include "shops/TownShopManager.h"
#include "world/CampaignManager.h"

#include <gtest/gtest.h>

namespace {

using game::ShopOffer;
using game::TownShop;
using game::TownShopManager;

// SetUp plays the way into the shop: item records, the four stocks, then the town scene, then the
// open panel. Every test thus starts with a visible shop built from loaded data. The helpers
// address the panel's objects by path and read what a player would see.
struct TownShopTest : ::testing::Test {
    heroes_test::HeroWorld heroes;
    // Bound from heroes, which therefore has to stay declared above it.
    engine::Engine& engine = heroes.engine;
    std::vector<game::CampaignManager::TaskTable> tasks;
    engine::EventToken taskToken;

    void SetUp() override {
        // The records must be there before the town opens, since an offer without an item record
        // gets no tile.
        heroes.LoadTitleItems();
        TownShopManager* manager = TownShopManager::Instance();
        ASSERT_NE(manager, nullptr);
        bool done = false;
        manager->GetTownShopDatafromTitle([&] {
            manager->GetShopItemsFromStore([&] {
                manager->GetRingShopItemsFromStore(
                    [&] { manager->GetNecklaceShopItemsFromStore([&] { done = true; }); });
            });
        });
        // The town is opened only after all four stocks are in, because its shop builds the tiles
        // from what the manager holds at that time.
        ASSERT_TRUE(engine.RunUntil([&] { return done; }, 3.0));
        // Subscribed before the shop is first opened, so the report of that opening is already in
        // tasks when a test begins.
        taskToken = game::CampaignManager::taskEndedEvent().Add(
            [this](const game::CampaignManager::TaskTable& table) { tasks.push_back(table); });
        heroes.world.Open("Town");
        engine.RunFrames(2);
        game::TownShopController::OpenShop();
        engine.RunFrames(1);
    }
    // The event outlives the fixture and the handler captures this, so a handler left behind would
    // write into a destroyed object.
    void TearDown() override { game::CampaignManager::taskEndedEvent().Remove(taskToken); }

    // Valid only while the town scene is open: the manager holds no shop elsewhere.
    TownShop& Shop() { return *TownShopManager::Instance()->theShop; }
    // The root from which the paths given to Find start.
    engine::Object& Panel() { return *Shop().shopPanel.Get(); }
    engine::Object& Find(const std::string& path) {
        engine::Object* found = Panel().Find(path);
        EXPECT_NE(found, nullptr) << path;
        static engine::Object* none = nullptr;
        return found ? *found : *none;
    }
    engine::Object& Window() { return Find("ShopItemSelectedPanel/Window"); }
    std::string TextAt(const std::string& path) { return Find(path).GetComponent<engine::Text>()->text; }
    engine::Button& Button(const std::string& path) { return *Find(path).GetComponent<engine::Button>(); }
    // The tiles of a section as "id price icon".
    std::vector<std::string> Tiles(const std::string& content) {
        std::vector<std::string> tiles;
        engine::Object& parent = Find(content);
        for (std::size_t i = 0; i < parent.childCount(); ++i) {
            engine::Object& tile = parent.child(i);
            // The tag carries the template's name. A tile without one is listed by its id alone,
            // so a missing tag shows up in the comparison.
            engine::Object* tag = tile.Find(TownShop::kPriceTagTemplate);
            std::string text = tile.name();
            if (tag) {
                text += " " + tag->Find("Price")->GetComponent<engine::Text>()->text;
                // The first child of the tag holds one icon for each currency, and only the active
                // ones are listed. A tile with two icons lit would give two codes and fail the
                // comparison.
                engine::Object& icons = tag->child(0);
                for (std::size_t k = 0; k < icons.childCount(); ++k)
                    if (icons.child(k).activeSelf())
                        text += " " + icons.child(k).name();
            }
            tiles.push_back(text);
        }
        return tiles;
    }
    // Balances in the sandbox and, after a refresh, in the client.
    void Funds(const char* code, std::int32_t amount) {
        // Empties the balance before adding, so the result is exactly the amount, whatever the
        // player started with. The currency must already have a balance, as at() throws for an
        // unknown code.
        auto inventory = heroes.Inventory();
        const std::int32_t now = inventory.Balances().at(code);
        // Skips the subtraction when there is nothing to take; the addition below is skipped in
        // the same way for an amount of zero.
        if (now > 0)
            ASSERT_TRUE(inventory.SubtractCurrency(code, now).ok());
        if (amount > 0)
            ASSERT_TRUE(inventory.AddCurrency(code, amount).ok());
        // The shop judges funds by the client's balances, which follow the sandbox only after this
        // refresh has been answered.
        game::PlayfabManager::Instance()->UpdatePlayerInventory();
        engine.RunFor(0.5);
    }
    std::string PopupText() { return heroes.PopupText(); }
    int Plays(const char* clip) {
        int count = 0;
        for (const auto& play : engine.audio().plays())
            count += play.clip == clip;
        // The comparison adds 1 for a match and 0 otherwise, so this is how often the clip was
        // played since the start, SetUp included.
        return count;
    }
    // Collects resource events of any flow, not sinks alone. The tests compare the flow as part of
    // the event.
    std::vector<platform::analytics::ResourceEvent> Sinks() {
        std::vector<platform::analytics::ResourceEvent> sinks;
        for (const auto& event : heroes.world.analytics().events())
            if (const auto* resource = std::get_if<platform::analytics::ResourceEvent>(&event))
                sinks.push_back(*resource);
        return sinks;
    }
};

// Compares the tiles of the sections with the stocks behind them. For the limited ones the base
// price is multiplied by one plus the halving: 500 x 5 = 2500 for the bow and 2000 x 3 = 6000 for
// the axe.
TEST_F(TownShopTest, EachSectionHasATilePerOfferWithItsPriceTag) {
    constexpr const char* kWeapons = "Background/InventoryPanel/WeaponsView/Viewport/Content";
    // The store tile keeps the plain price of 45 for the axe. Only the panel that it opens applies
    // the drop document.
    EXPECT_EQ(Tiles(kWeapons),
              (std::vector<std::string>{"Sword_Common 250 GD", "Axe_Rare 45 GM", "Staff_Epic 120 RN"}));
    // Limited tiles show the rule's price: Bow 500 gems at halving 4, Axe 2000 gold at halving 2.
    EXPECT_EQ(Tiles("Background/InventoryPanel/NFTWeaponsView/Viewport/Content"),
              (std::vector<std::string>{"Bow_Legendary 2500 GM", "Axe_Rare 6000 GD"}));
    // The boss stock's texts are split for display: "BT150" becomes the price 150 and the icon BT.
    EXPECT_EQ(Tiles("Background/InventoryPanel/FiendWeaponView/Viewport/Content"),
              (std::vector<std::string>{"Staff_Epic 150 BT", "Axe_Rare_M 40 RT"}));
    // The rings and necklaces of the store have no item record here: left out, with a warning each.
    EXPECT_TRUE(Tiles("Background/InventoryPanel/WeaponsView/Viewport/RingContent").empty());
    EXPECT_EQ(heroes.world.log().Of(engine::LogType::Warning, "no item record of Ring_Common").size(), 1u);

    // A tile opens the panel with its offer: the gem price of the axe.
    Find(std::string(kWeapons) + "/Axe_Rare").GetComponent<engine::Button>()->Click();
    // Checks the whole chain of parents, as the window could be active itself and still be hidden
    // by the panel around it.
    EXPECT_TRUE(Window().activeInHierarchy());
    EXPECT_TRUE(Find("ShopItemSelectedPanel/Window/Price/GM").activeSelf());
    EXPECT_FALSE(Find("ShopItemSelectedPanel/Window/Price/GD").activeSelf());
    // Axe_Rare has a drop document at halving 2: the panel sells it at 45 x 3.
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Price"), "135");
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/HalvingDone"), "Remain: 37/120 \n Halving: 2");
    // The panel shows the name of the item record, not the id "Axe_Rare" that the tile carries.
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Name"), "Raider's Axe");
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/HeroClass"), "Hero: Barbarian");
    EXPECT_TRUE(heroes.world.log().Faults().empty());
}

// The sections and their focus lines are parallel lists, where one index means the same tab in
// both. A section counts as shown only if both its content and its line are active.
TEST_F(TownShopTest, TabsShowOneSectionAndEachShowingTellsTheTasks) {
    auto* controller = Panel().GetComponent<game::TownShopController>();
    ASSERT_NE(controller, nullptr);
    const auto shown = [&] {
        std::vector<bool> visible;
        for (std::size_t i = 0; i < controller->shopContentParents.size(); ++i)
            visible.push_back(controller->shopContentParents[i].Get()->activeSelf() &&
                              controller->tabFocusLines[i].Get()->activeSelf());
        return visible;
    };
    // The boss section is the last of the five and the armour section the first, which is why the
    // single true moves from one end to the other.
    Button("Tabs/Boss").Click();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true}));
    controller->SelectCorrectShopCategory("Armour");
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
    // One sound for the tab's button and one for the direct call, so the sound belongs to the
    // selection itself and not to the click. Opening the shop in SetUp played none.
    EXPECT_EQ(Plays("Select"), 2);

    Button("CloseShop").Click();
    game::TownShopController::OpenShop();
    engine.RunFrames(1);
    // One report comes from the opening in SetUp and one from the reopening here. Changing tabs
    // adds no further report of this kind.
    const game::CampaignManager::TaskTable open{{"Shop", "Open"}};
    EXPECT_EQ(std::count(tasks.begin(), tasks.end(), open), 2);
}

TEST_F(TownShopTest, TheQuantityPriceAndFundsFollowTheTable) {
    // 120 gems pay for two at 50 each, 100 in all, but not for three at 150. The steps below cross
    // that limit between the second and the third item.
    Funds("GM", 120);
    ShopOffer offer;
    offer.itemID = "Staff_Epic"; // no drop document: the price stays as given
    offer.currencyId = "GM";
    offer.price = 50;
    offer.itemActualName = "Staff of Embers";
    // The panel is opened with an offer made by hand, so the price and currency do not depend on
    // any stock.
    Shop().OpenITemSelectedPanel(offer);
    engine::Button& plus = Button("ShopItemSelectedPanel/Window/Amount/Plus");
    engine::Button& minus = Button("ShopItemSelectedPanel/Window/Amount/Minus");
    engine::Button& buy = Button("ShopItemSelectedPanel/Window/PurchaseButton");
    const auto price = [&] {
        return Find("ShopItemSelectedPanel/Window/Price").GetComponent<engine::Text>();
    };
    // The button to press and what the panel must show afterwards. The rows build on each other,
    // since the quantity carries over from one to the next.
    struct Step {
        engine::Button* press;
        const char* quantity;
        const char* total;
        bool affordable;
    };
    const std::vector<Step> steps{
        {&minus, "1", "50", true}, // minus at 1 keeps 1
        {&plus, "2", "100", true},
        {&plus, "3", "150", false},
    };
    for (const Step& step : steps) {
        step.press->Click();
        EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Amount/Count"), step.quantity);
        EXPECT_EQ(price()->text, step.total);
        // The colour and the button's state follow the same answer: white and enabled when the
        // funds suffice, red and disabled when they do not.
        EXPECT_EQ(price()->color, step.affordable ? engine::Color::White() : (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(buy.interactable, step.affordable) << step.quantity;
    }
    // Twelve more presses from 3 would make 15, but the quantity stops at 10.
    for (int i = 0; i < 12; ++i)
        plus.Click();
    EXPECT_EQ(Shop().quantity(), 10);
    // The disabled button's action, should it run, only tells the player.
    buy.onClick.Invoke();
    EXPECT_EQ(PopupText(), TownShop::kNotEnoughFunds);
    // No purchase was sent and so nothing was reported.
    EXPECT_TRUE(heroes.world.analytics().events().empty());
}

TEST_F(TownShopTest, FundsComeFromOneBalanceOrOneTokenEntry) {
    Funds("GD", 500); // a refresh rebuilds the items from the backend: before the local ones
    using platform::backend::ItemInstance;
    std::vector<ItemInstance> items;
    // Two entries of the same token with different instance ids. Together they hold 70 uses, but
    // neither holds more than 40.
    for (std::int32_t uses : {30, 40}) {
        ItemInstance token;
        token.ItemId = "Boss Token";
        token.ItemInstanceId = "token-" + std::to_string(uses);
        token.CatalogVersion = "Events";
        token.RemainingUses = uses;
        items.push_back(token);
    }
    // The tokens are put into the client only. The second call then rebuilds the player's
    // inventory from them, without asking the backend.
    game::PlayerInventory::UpdatePlayerPlayfabItems(items);
    game::PlayerInventory::UpdatePlayerInventory();
    struct Case {
        std::int32_t price, amount;
        const char* code;
        bool enough;
    };
    // The price is multiplied by the amount before it is compared: 20 x 2 = 40 is just covered by
    // the entry of 40. A balance equal to the total is enough, as 500 and 501 gold show.
    // 2,000,000,000 x 2 does not fit into 32 bits and counts as too expensive.
    const std::vector<Case> cases{
        {60, 1, "BT", false}, // 30 + 40 are two entries: neither holds 60
        {40, 1, "BT", true},
        {20, 2, "BT", true},
        {500, 1, "GD", true},
        {501, 1, "GD", false},
        {1, 1, "RT", false},
        {1, 1, "XX", false},
        {1, 1, "NJ", false},             // the Enjin balance stays 0
        {2'000'000'000, 2, "GD", false}, // past the 32-bit range: never affordable, never wrapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(TownShop::CheckForEnoughFunds(c.price, c.amount, c.code), c.enough)
            << c.price << " x " << c.amount << " " << c.code;
    // Token currencies are looked up among the items by this name. A code without a name gives an
    // empty text.
    EXPECT_EQ(TownShop::GetItemNameFromCurrencyCode("BT"), "Boss Token");
    EXPECT_EQ(TownShop::GetItemNameFromCurrencyCode("PT"), "Premium Event Token");
    EXPECT_EQ(TownShop::GetItemNameFromCurrencyCode("RT"), "");
}

TEST_F(TownShopTest, AStorePurchaseChargesWhatThePanelShowsAndReportsIt) {
    // A thousand gold pays for three swords at 250 and leaves 250, which is too little for another
    // three.
    Funds("GD", 1000);
    Find("Background/InventoryPanel/WeaponsView/Viewport/Content/Sword_Common")
        .GetComponent<engine::Button>()
        ->Click();
    Button("ShopItemSelectedPanel/Window/Amount/Plus").Click();
    Button("ShopItemSelectedPanel/Window/Amount/Plus").Click();
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Price"), "750");
    engine::Button& buy = Button("ShopItemSelectedPanel/Window/PurchaseButton");
    // The loading state and the disabled button are checked straight after the click, before any
    // frame runs, so both are set at once and not when the answer comes.
    ASSERT_TRUE(buy.Click());
    EXPECT_TRUE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_FALSE(buy.interactable); // one tap buys once
    ASSERT_TRUE(
        engine.RunUntil([&] { return engine.scenes().GetSceneByName("RewardPanel") != nullptr; }, 3.0));
    // The reward screen can appear before the refreshed balances do, so the gold and the reports
    // are checked a second later.
    engine.RunFor(1.0);
    EXPECT_EQ(game::Profile::GetGold(), 250);
    EXPECT_EQ(Plays("Buy"), 1);
    // The number reported is the quantity bought and not the price. The second report joins the
    // item's id to the same name, so missions can count either any purchase or a particular item.
    EXPECT_EQ(heroes.Reported("BuyFromTownShop"), std::vector<std::string>{"3"});
    EXPECT_EQ(heroes.Reported("BuyFromTownShopSword_Common"), std::vector<std::string>{"3"});
    ASSERT_EQ(Sinks().size(), 1u);
    // The event carries the full amount, 3 x 250 = 750, in one entry and not one for each sword.
    EXPECT_EQ(Sinks()[0], (platform::analytics::ResourceEvent{platform::analytics::ResourceFlow::Sink, "GD",
                                                              750, "Weapons", "Sword_Common"}));
    auto* reward = game::RewardController::Instance();
    ASSERT_NE(reward, nullptr);
    // Counts entries in the sandbox's inventory, not in the client's: three swords are three
    // separate entries.
    std::int32_t owned = 0;
    for (const auto& item : heroes.Inventory().Items())
        owned += item.ItemId == "Sword_Common";
    EXPECT_EQ(owned, 3);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    // With 250 gold left three more are red again.
    EXPECT_FALSE(buy.interactable);
}

// The client's check of the funds is only a first filter and the backend decides. Here the two
// disagree: the client believes in 1000 gold, while 100 are left for a purchase of 2 x 250 = 500.
TEST_F(TownShopTest, ARefusedPurchaseShowsItsMessageAndNothingElse) {
    Funds("GD", 1000);
    Find("Background/InventoryPanel/WeaponsView/Viewport/Content/Sword_Common")
        .GetComponent<engine::Button>()
        ->Click();
    Button("ShopItemSelectedPanel/Window/Amount/Plus").Click();
    // The gold goes elsewhere before the purchase arrives: the client still believes it has it.
    ASSERT_TRUE(heroes.Inventory().SubtractCurrency("GD", 900).ok());
    // The click is accepted because no refresh has followed the subtraction, so the button is
    // still enabled.
    ASSERT_TRUE(Button("ShopItemSelectedPanel/Window/PurchaseButton").Click());
    engine.RunFor(1.0);
    EXPECT_EQ(PopupText(), "Not enough funds for purchase");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    // The sound, the mission report, the analytics event and the reward screen all belong to a
    // successful purchase, so a refusal must leave out all four.
    EXPECT_EQ(Plays("Buy"), 0);
    EXPECT_TRUE(heroes.Reported("BuyFromTownShop").empty());
    EXPECT_TRUE(Sinks().empty());
    EXPECT_EQ(engine.scenes().GetSceneByName("RewardPanel"), nullptr);
    // The choice stays as it was and the button works again, so the player can try once more
    // without reopening the panel.
    EXPECT_EQ(Shop().quantity(), 2);
    EXPECT_TRUE(Button("ShopItemSelectedPanel/Window/PurchaseButton").interactable);
}

TEST_F(TownShopTest, ALimitedSaleLowersTheStockTheReopenedPanelShows) {
    // The bow costs 2500 at halving 4, so 500 gems are left after the sale.
    Funds("GM", 3000);
    Button("Tabs/Enjin").Click();
    // The tile is kept, because clicking it again after the sale opens the panel with the stock as
    // it is then.
    engine::Object& bow = Find("Background/InventoryPanel/NFTWeaponsView/Viewport/Content/Bow_Legendary");
    bow.GetComponent<engine::Button>()->Click();
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/HalvingDone"), "Remain: 3/10 \n Halving: 4");
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Price"), "2500");
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Name"), "Dawn Bow");
    ASSERT_TRUE(Button("ShopItemSelectedPanel/Window/PurchaseButton").Click());
    ASSERT_TRUE(
        engine.RunUntil([&] { return engine.scenes().GetSceneByName("RewardPanel") != nullptr; }, 3.0));
    engine.RunFor(0.5);
    EXPECT_EQ(game::Profile::GetGem(), 500);
    // The stock is lowered in the backend's document, from 3 to 2. The reopened panel below shows
    // that number, with the halving unchanged at 4.
    EXPECT_EQ(heroes.world.documents().Read("ItemsDropRate", "Bow_Legendary")->value("remainItems", 0), 2);
    bow.GetComponent<engine::Button>()->Click();
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/HalvingDone"), "Remain: 2/10 \n Halving: 4");
    // The limited sale reports no missions and sends no sink event.
    EXPECT_TRUE(heroes.Reported("BuyFromTownShop").empty());
    EXPECT_TRUE(Sinks().empty());
}

// The player holds no boss tokens here. The panel opens all the same and shows the price, but
// offers no way to buy.
TEST_F(TownShopTest, ABossItemThePlayerCannotPayIsRedAndDisabled) {
    Button("Tabs/Boss").Click();
    Find("Background/InventoryPanel/FiendWeaponView/Viewport/Content/Staff_Epic")
        .GetComponent<engine::Button>()
        ->Click();
    EXPECT_EQ(TextAt("ShopItemSelectedPanel/Window/Price"), "150");
    EXPECT_TRUE(Find("ShopItemSelectedPanel/Window/Price/BT").activeSelf());
    EXPECT_EQ(Find("ShopItemSelectedPanel/Window/Price").GetComponent<engine::Text>()->color,
              (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(Button("ShopItemSelectedPanel/Window/PurchaseButton").interactable);
}

TEST_F(TownShopTest, ABossPurchaseSpendsTokensAndReportsTheBossShop) {
    // The grants add up to 150 tokens, exactly the price of the staff. Nothing may remain
    // afterwards.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(heroes.Inventory().GrantItem("Events", "Boss Token").ok());
    Funds("GD", 1000); // and the refresh that brings the tokens
    Button("Tabs/Boss").Click();
    Find("Background/InventoryPanel/FiendWeaponView/Viewport/Content/Staff_Epic")
        .GetComponent<engine::Button>()
        ->Click();
    // The same button serves all three kinds of purchase. The open offer decides which one is
    // sent.
    ASSERT_TRUE(Button("ShopItemSelectedPanel/Window/PurchaseButton").Click());
    ASSERT_TRUE(
        engine.RunUntil([&] { return engine.scenes().GetSceneByName("RewardPanel") != nullptr; }, 3.0));
    engine.RunFor(1.0);
    EXPECT_EQ(Plays("Buy"), 1);
    // The spent token's name is no instance id, so only the plain report goes.
    EXPECT_EQ(heroes.Reported("BuyFromBossShop"), std::vector<std::string>{"1"});
    EXPECT_TRUE(heroes.Reported("BuyFromTownShop").empty());
    // The event names the token item and the staff's display name, where the store purchase
    // reports the currency code "GD" and the item's id.
    ASSERT_EQ(Sinks().size(), 1u);
    EXPECT_EQ(Sinks()[0],
              (platform::analytics::ResourceEvent{platform::analytics::ResourceFlow::Sink, "Boss Token", 150,
                                                  "Weapons", "Staff of Embers"}));
    // Counts uses and not entries, because the tokens can be stacked in one. An entry without a
    // number of uses counts as a single token.
    std::int32_t tokens = 0;
    for (const auto& item : heroes.Inventory().Items())
        if (item.ItemId == "Boss Token")
            tokens += item.RemainingUses.value_or(1);
    EXPECT_EQ(tokens, 0);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

} // namespace
