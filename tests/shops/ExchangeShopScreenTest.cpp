// The exchange shop's panel: its showing, the two lists it reads on their own branches, the package
// chain over the inventory, the deal countdown on the server clock and the tabs.
#include "ExchangeShopWorld.h"

#include "engine/Toggle.h"
#include "world/CampaignManager.h"

namespace shops_test {
namespace {

using game::DealView;
using game::ExchangeManager;
using game::PackageView;
using namespace std::chrono;

struct ExchangeShopScreenTest : ExchangeShopWorld {};

TEST_F(ExchangeShopScreenTest, EachShowingTellsTheCampaignAndTheStartReadsBothLists) {
    // Subscribed before the shop opens, since opening is what raises the task.
    std::vector<game::CampaignManager::TaskTable> raised;
    const auto token = game::CampaignManager::taskEndedEvent().Add(
        [&](const game::CampaignManager::TaskTable& task) { raised.push_back(task); });
    ExchangeManager& shop = OpenShop();
    game::CampaignManager::taskEndedEvent().Remove(token);
    EXPECT_TRUE(Played("Popup"));
    EXPECT_EQ(raised, (std::vector<game::CampaignManager::TaskTable>{{{"Exchange", "Open"}}}));

    // The time branch reads the deals and the inventory again; the inventory branch the packages.
    std::vector<std::string> reads;
    // Keeps only the reads that build the lists. A call with an object argument gets a space and
    // its catalogue, or just the space if it names none, which explains the trailing spaces in the
    // expected names. Asking a JSON value that is not an object for a key would throw, hence the
    // check.
    for (const BackendCall& call : calls)
        if (call.name == "GetTime" || call.name == "GetUserInventory" || call.name == "GetCatalogItems")
            reads.push_back(call.name + (call.argument.is_object()
                                             ? " " + call.argument.value("CatalogVersion", "")
                                             : ""));
    // The exact order shows two branches running side by side. The time and the first inventory
    // read go out together, each is followed by its catalogue, and the last inventory read belongs
    // to the deals. Tests that fail the next call of a name rely on this order.
    EXPECT_EQ(reads, (std::vector<std::string>{"GetTime ", "GetUserInventory ", "GetCatalogItems Daily Deals",
                                               "GetCatalogItems Packages", "GetUserInventory "}));

    // Thursday's deal: its price, its limit and its currency as a bare amount.
    const auto deals = Cards<DealView>(shop.dealsParent);
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0]->bundleName->text, "Daily Gem Deal");
    EXPECT_EQ(deals[0]->bundlePrice->text, "1$");
    EXPECT_EQ(deals[0]->limitText->text, "3/3");
    EXPECT_EQ(deals[0]->dealItemViews[0].itemText->text, "120");

    // The first package of the chain and the key hoard, its key counted three times.
    EXPECT_EQ(PackageNames(shop), (std::vector<std::string>{"Starter Package", "Key Hoard"}));
    const auto packages = Cards<PackageView>(shop.packageParent);
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0]->bundlePrice->text, "3$");
    EXPECT_EQ(packages[0]->bundleImage->sprite, "WoodenChest");
    // An item shows its description and count even when the count is one. Currencies in packages
    // carry their name, unlike the bare amount on a deal.
    EXPECT_EQ(packages[0]->packageItemViews[0].itemText->text, "A chest of hero gear x1");
    EXPECT_EQ(packages[0]->packageItemViews[1].itemText->text, "Gold x10000");
    EXPECT_EQ(packages[1]->packageItemViews[0].itemText->text, "A boss key chest x3");
    EXPECT_TRUE(packages[1]->packageItemViews[0].itemParent->activeSelf());
    // The card has more slots than this package has contents, and the unused ones must be hidden.
    EXPECT_FALSE(packages[1]->packageItemViews[1].itemParent->activeSelf());
    // The three keys make one reward of amount 3, matching the single line on the card.
    ASSERT_EQ(shop.packages[1].rewards.size(), 1u);
    EXPECT_EQ(shop.packages[1].rewards[0].amount, 3);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ExchangeShopScreenTest, ThePackagesFollowTheChainOverTheInventory) {
    // The rows build on each other, because the inventory lasts through the whole test: each owned
    // list must contain the one before it. In the last row the key package disappears once owned,
    // while the royal one stays as the top of its chain.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{}, {"Starter Package", "Key Hoard"}},
        {{"package.starter"}, {"Knight Package", "Key Hoard"}},
        {{"package.starter", "package.knight"}, {"Royal Package", "Key Hoard"}},
        {{"package.starter", "package.knight", "package.royal", "package.keys"}, {"Royal Package"}},
    };
    for (const auto& [owned, listed] : cases) {
        SCOPED_TRACE(owned.size());
        for (const std::string& id : owned)
            if (!Inventory().GrantItem("Packages", id).ok())
                continue; // owned already in an earlier case
        // A new shop is opened for each row, after the grants, so that its first reads already see
        // them.
        ExchangeManager& shop = OpenShop();
        EXPECT_EQ(PackageNames(shop), listed);
        shop.ClosePanel();
        engine.RunFor(0.2);
    }
}

TEST_F(ExchangeShopScreenTest, AFailedReadLeavesItsOwnListEmpty) {
    // Both failures hit the deals. GetCatalogItems is called first for the deals and then for the
    // packages, and FailNext affects only the first call, so the two packages must still appear.
    const char* failures[] = {"GetTime", "GetCatalogItems"};
    for (const char* failing : failures) {
        SCOPED_TRACE(failing);
        // The errors of the previous round would otherwise satisfy the check below.
        world.log().Clear();
        world.backend().FailNext(failing);
        ExchangeManager& shop = OpenShop();
        EXPECT_TRUE(Cards<DealView>(shop.dealsParent).empty());
        EXPECT_EQ(PackageNames(shop).size(), 2u);
        EXPECT_FALSE(world.log().Of(engine::LogType::Error).empty());
        shop.ClosePanel();
        engine.RunFor(0.2);
    }
    // A failed inventory read leaves the packages empty; the deals read their own.
    world.backend().FailNext("GetUserInventory");
    ExchangeManager& shop = OpenShop();
    EXPECT_TRUE(Cards<PackageView>(shop.packageParent).empty());
    EXPECT_EQ(Cards<DealView>(shop.dealsParent).size(), 1u);
}

TEST_F(ExchangeShopScreenTest, TheCountdownRunsToMidnightAndThenBringsTheNextDaysDeal) {
    // Set before opening, so that the shop reads a Thursday just before midnight and lists that
    // day's deal.
    engine.clock().system().SetUtcNow(Thursday(hours(23) + minutes(59) + seconds(57)));
    ExchangeManager& shop = OpenShop();
    ASSERT_EQ(Cards<DealView>(shop.dealsParent).size(), 1u);
    // The server's clock, on a whole second for the texts.
    shop.serverTime = Thursday(hours(23) + minutes(59) + seconds(58));
    engine.clock().system().SetUtcNow(Thursday(hours(23) + minutes(59) + seconds(58)) + milliseconds(500));
    calls.clear();
    // The result is not checked here because the comparison below also prints the text on a
    // failure.
    engine.RunUntil([&] { return shop.remainTimeForDeals->text == "Time till next deal: 0H : 0M :1S"; }, 1.5);
    EXPECT_EQ(shop.remainTimeForDeals->text, "Time till next deal: 0H : 0M :1S");
    EXPECT_TRUE(CallsNamed("GetTime").empty());
    // The next tick reaches the day's end: the shop reads everything again, and Friday's deal shows once.
    ASSERT_TRUE(engine.RunUntil([&] { return !CallsNamed("GetTime").empty(); }, 1.5));
    engine.RunFor(0.2);
    // Reaching midnight must start one refresh and not another on each following tick.
    EXPECT_EQ(CallsNamed("GetTime").size(), 1u);
    const auto deals = Cards<DealView>(shop.dealsParent);
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0]->bundleName->text, "Daily Feast Deal");
    EXPECT_EQ(PackageNames(shop).size(), 2u);
    engine.RunFor(1.0);
    // The first 24 characters end right after the hours. Minutes and seconds are left out because
    // they depend on how long the test has run since midnight.
    EXPECT_EQ(shop.remainTimeForDeals->text.substr(0, 24), "Time till next deal: 23H");
}

TEST_F(ExchangeShopScreenTest, OverlappingRefreshesShowEachCardOnce) {
    ExchangeManager& shop = OpenShop();
    // The engine does not run between the two calls, so the second starts before the first has its
    // answers. Both then finish, and the cards must not be added twice.
    shop.UpdateShop();
    shop.UpdateShop();
    engine.RunFor(0.3);
    EXPECT_EQ(Cards<DealView>(shop.dealsParent).size(), 1u);
    EXPECT_EQ(PackageNames(shop).size(), 2u);
}

TEST_F(ExchangeShopScreenTest, TheBossAndMineTabsOpenTheGemExchangeAndThePackageTabItsOwn) {
    // No shop is open yet, so this call has to create one and select the tab on it.
    ExchangeManager::OpenAtTab(ExchangeManager::Tab::Package);
    engine.RunFor(0.3);
    ExchangeManager* shop = ExchangeManager::Instance();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->packageTab->isOn());
    EXPECT_TRUE(shop->packageParent->activeInHierarchy());
    // Asks about the hierarchy and not the tile itself, since the tile is hidden here by the tab
    // that contains it.
    EXPECT_FALSE(shop->adToFoodItem->activeInHierarchy());
    // The order makes each call change the tab: it starts on the package tab, goes to the
    // exchange, back to the packages and to the exchange again. Calls that did nothing would be
    // caught.
    for (auto open :
         {&ExchangeManager::OpenBossTab, &ExchangeManager::OpenPackageTab, &ExchangeManager::OpenMineTab}) {
        (shop->*open)();
        const bool packages = open == &ExchangeManager::OpenPackageTab;
        EXPECT_EQ(shop->exchangeTab->isOn(), !packages);
        EXPECT_EQ(shop->packageParent->activeInHierarchy(), packages);
    }
    // An open shop is switched, not opened again.
    ExchangeManager::OpenAtTab(ExchangeManager::Tab::Package);
    engine.RunFor(0.3);
    // The same pointer as before shows that the shop was kept.
    EXPECT_EQ(ExchangeManager::Instance(), shop);
    EXPECT_TRUE(shop->packageTab->isOn());
}

} // namespace
} // namespace shops_test
