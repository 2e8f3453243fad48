// The real-money store: the product list read from the five catalogues and registered with the app
// store once per run, and the purchases with their fulfilment, grants, refusals and failures.
#include "ShopsTestWorld.h"

#include "backend/LoginManager.h"
#include "protocol/ResponseBody.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/FunctionContext.h"
#include "shops/IAPManager.h"

#include <iterator>
#include <variant>

namespace shops_test {
namespace {

using game::IAPManager;
using platform::iap::ProductType;
using platform::iap::PurchaseFailureReason;

struct IAPManagerTest : ShopsWorld {
    IAPManager* manager = nullptr;
    std::vector<std::string> grants; // "function argument", as the sandbox received them
    protocol::ResponseBody grantAnswer;

    void SetUp() override {
        ShopsWorld::SetUp();
        // The login scene holds the service.
        manager = IAPManager::Instance();
        ASSERT_NE(manager, nullptr);
        for (const char* name : {IAPManager::kGrantExtraJsonItems, IAPManager::kBuyMythicSkin})
            world.sandbox().RegisterFunction(name, [this, name](sandbox::FunctionContext& context) {
                grants.push_back(std::string(name) + " " +
                                 (context.argument && context.argument->is_string()
                                      ? context.argument->get<std::string>()
                                      : std::string("?")));
                return sandbox::FunctionOutcome::Value(engine::Json(engine::WriteRecord(grantAnswer)));
            });
    }
    // Every item id of the named catalogues of the sandbox, in order.
    std::vector<std::string> ItemsOf(std::initializer_list<const char*> catalogs) {
        std::vector<std::string> ids;
        for (const char* catalog : catalogs)
            if (const auto* items = world.sandbox().economy().FindCatalog(catalog))
                for (const auto& item : *items)
                    ids.push_back(item.ItemId);
        return ids;
    }
    std::vector<std::string> CatalogIds() {
        std::vector<std::string> ids;
        for (const auto& item : manager->Catalog)
            ids.push_back(item.ItemId);
        return ids;
    }
    void Initialise() {
        manager->RefreshIAPItems();
        ASSERT_TRUE(engine.RunUntil([&] { return manager->IsInitialized(); }, 2.0));
    }
};

TEST_F(IAPManagerTest, RefreshRegistersEveryItemOfTheFiveCataloguesInOrderOncePerRun) {
    const std::vector<std::string> expected =
        ItemsOf({"IAP Store", "Packages", "Daily Deals", "Hot Deals", "Skin"});
    ASSERT_GE(expected.size(), 20u);
    Initialise();
    EXPECT_EQ(
        CallsNamed("GetCatalogItems"),
        (std::vector<std::string>{R"({"CatalogVersion":"IAP Store"})", R"({"CatalogVersion":"Packages"})",
                                  R"({"CatalogVersion":"Daily Deals"})", R"({"CatalogVersion":"Hot Deals"})",
                                  R"({"CatalogVersion":"Skin"})"}));
    EXPECT_EQ(CatalogIds(), expected);
    ASSERT_EQ(world.iap().initializeCalls().size(), 1u);
    std::vector<std::string> registered;
    for (const auto& product : world.iap().initializeCalls()[0].products) {
        registered.push_back(product.id);
        EXPECT_EQ(product.type, ProductType::Consumable) << product.id;
    }
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(IAPManager::StoreController(), &world.iap());

    // A second login appends the catalogues again and leaves the store as it is.
    manager->RefreshIAPItems();
    ASSERT_TRUE(engine.RunUntil([&] { return manager->Catalog.size() == 2 * expected.size(); }, 2.0));
    engine.RunFor(0.5);
    EXPECT_EQ(world.iap().initializeCalls().size(), 1u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(IAPManagerTest, AFailedCatalogueEndsTheChainAndPurchasesAreRefused) {
    const std::size_t gemPacks = ItemsOf({"IAP Store"}).size();
    manager->RefreshIAPItems();
    // The read of "Packages" is on its way once the gem packs are in: the next read, "Daily Deals", fails.
    ASSERT_TRUE(engine.RunUntil([&] { return manager->Catalog.size() == gemPacks; }, 1.0));
    world.backend().FailNext("GetCatalogItems");
    engine.RunFor(1.0);
    EXPECT_EQ(CallsNamed("GetCatalogItems").size(), 3u);
    EXPECT_EQ(CatalogIds(), ItemsOf({"IAP Store", "Packages"}));
    EXPECT_TRUE(world.iap().initializeCalls().empty());
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "The catalogue Daily Deals could not be read").size(),
              1u);

    bool succeeded = false;
    EXPECT_FALSE(manager->BuyGooglePlayProduct("gem.chest.pile", "IAP Store", false, false,
                                               [&] { succeeded = true; }));
    engine.RunFor(0.5);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, IAPManager::kNotInitialized).size(), 1u);
    EXPECT_TRUE(world.iap().purchaseCalls().empty());
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(manager->PendingPurchase("gem.chest.pile"), nullptr); // nothing was started
}

TEST_F(IAPManagerTest, ACompletedPurchaseRefreshesTheInventoryGrantsWhatItNeedsAndRunsTheSuccess) {
    struct Case {
        const char* productId;
        const char* catalog;
        bool extraItems;
        bool skin;
        bool refused; // the grant answers error true
        std::vector<std::string> grants;
    };
    const std::vector<Case> cases{
        {"gem.chest.pile", "IAP Store", false, false, false, {}},
        {"knight.deal",
         "Hot Deals",
         true,
         false,
         false,
         {R"(GrantExtraJsonItems {"itemId":"knight.deal","catalog":"Hot Deals","amount":0})"}},
        {"skin.paladin.mythic",
         "Skin",
         false,
         true,
         false,
         {R"(BuyMythicSkin {"itemId":"skin.paladin.mythic","catalog":"Skin","amount":0})"}},
        {"hero.deal1",
         "Hot Deals",
         true,
         false,
         true,
         {R"(GrantExtraJsonItems {"itemId":"hero.deal1","catalog":"Hot Deals","amount":0})"}},
    };
    Initialise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productId);
        grants.clear();
        calls.clear();
        grantAnswer = {};
        grantAnswer.error = c.refused;
        grantAnswer.errorMessage = c.refused ? "This package has already been granted" : "";
        int successes = 0;
        std::vector<std::string> failures;
        ASSERT_TRUE(manager->BuyGooglePlayProduct(
            c.productId, c.catalog, c.extraItems, c.skin, [&] { ++successes; },
            [&](const std::string& reason) { failures.push_back(reason); }));
        ASSERT_TRUE(engine.RunUntil([&] { return successes > 0; }, 2.0));
        engine.RunFor(1.0);
        EXPECT_EQ(successes, 1);
        EXPECT_TRUE(failures.empty());
        EXPECT_EQ(grants, c.grants);
        EXPECT_EQ(CallsNamed("GetUserInventory").size(), 1u);
        EXPECT_EQ(PopupText(), c.refused ? grantAnswer.errorMessage : "");
        EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
        EXPECT_EQ(manager->PendingPurchase(c.productId), nullptr);
        if (auto* popup = game::PopupHandler::Instance())
            popup->view.popup->SetActive(false);
    }
    // The fulfilment reports nothing: each caller reports from its own success action.
    EXPECT_TRUE(world.analytics().events().empty());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(IAPManagerTest, AFailedPurchaseRunsTheFailActionWithItsReason) {
    Initialise();
    world.iap().FailNextPurchase(PurchaseFailureReason::UserCancelled);
    bool succeeded = false;
    std::vector<std::string> failures;
    ASSERT_TRUE(manager->BuyGooglePlayProduct(
        "daily.gold", "Daily Deals", false, false, [&] { succeeded = true; },
        [&](const std::string& reason) { failures.push_back(reason); }));
    engine.RunFor(0.5);
    EXPECT_EQ(failures, std::vector<std::string>{"UserCancelled"});
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(world.log().Contains(
        "OnPurchaseFailed: FAIL. Product: 'sandbox.daily.gold', PurchaseFailureReason: UserCancelled"));
    EXPECT_TRUE(CallsNamed("GetUserInventory").empty());

    // Without a fail action (the gem packs) nothing further happens.
    world.iap().FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
    ASSERT_TRUE(manager->BuyGooglePlayProduct("gem.chest.iron", "IAP Store", false, false,
                                              [&] { succeeded = true; }));
    engine.RunFor(0.5);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(failures.size(), 1u);
}

// Each purchase keeps its own context: a second product refused by the store while the first is under way
// fails through its own action, and the first is fulfilled with its own grant. Starting the same product
// again while it is pending fails at once and leaves the pending one as it was.
TEST_F(IAPManagerTest, ASecondPurchaseWhileTheFirstIsPendingFailsThroughItsOwnAction) {
    Initialise();
    std::vector<std::string> outcomes;
    const auto buy = [&](const char* product, const char* catalog, bool extra, bool skin,
                         const std::string& who) {
        return manager->BuyGooglePlayProduct(
            product, catalog, extra, skin, [&outcomes, who] { outcomes.push_back(who + " succeeded"); },
            [&outcomes, who](const std::string& reason) { outcomes.push_back(who + " failed " + reason); });
    };
    ASSERT_TRUE(buy("knight.deal", "Hot Deals", true, false, "deal"));
    ASSERT_TRUE(buy("knight.deal", "Hot Deals", false, false, "deal again"));
    EXPECT_EQ(outcomes, std::vector<std::string>{"deal again failed ExistingPurchasePending"});
    ASSERT_NE(manager->PendingPurchase("knight.deal"), nullptr);
    EXPECT_TRUE(manager->PendingPurchase("knight.deal")->grantExtraJsonItems);
    ASSERT_TRUE(buy("skin.tamberlow.mythic", "Skin", false, true, "skin"));
    engine.RunFor(2.0);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"deal again failed ExistingPurchasePending",
                                                  "skin failed ExistingPurchasePending", "deal succeeded"}));
    EXPECT_EQ(grants,
              std::vector<std::string>{
                  R"(GrantExtraJsonItems {"itemId":"knight.deal","catalog":"Hot Deals","amount":0})"});
    EXPECT_EQ(manager->PendingPurchase("knight.deal"), nullptr);
    EXPECT_EQ(manager->PendingPurchase("skin.tamberlow.mythic"), nullptr);
}

// The report of each caller: the product-analytics event with its five parameters in order, the
// attribution event with the revenue (the price less the store's share, as a 32-bit float) and the
// business event; the revenue text follows the device's number form.
TEST_F(IAPManagerTest, TheRealMoneyReportSendsTheThreeEventsOfEachCaller) {
    using Analytics = sandbox::RecordingAnalytics;
    struct Case {
        const char* caller;
        std::int32_t price;
        const char* itemId;
        const char* itemType;
        const char* cartType;
        const char* culture;
        const char* revenueText;
        double revenue;
    };
    const std::vector<Case> cases{
        {"hot deal", 10, "knight.deal", "Hot Deals", "Packages", "en-US", "8.5", 8.5},
        {"skin", 5, "skinpack.tamberlow.mythic", "Skin", "SkinShop", "en-US", "4.25", 4.25},
        {"daily deal", 20, "daily.gold", "Daily Deals", "ExchangeShop", "en-US", "17", 17},
        {"package in a decimal-comma culture", 5, "pack.1", "Packages", "ExchangeShop", "fr-FR", "4,25",
         4.25},
    };
    auto* login = game::LoginManager::Instance();
    ASSERT_NE(login, nullptr);
    login->accountInfo.PlayFabId = playFabId; // as the login flow keeps it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        world.analytics().Clear();
        engine.clock().system().SetCulture(c.culture);
        IAPManager::ReportRealMoneyPurchase(c.price, c.itemId, c.itemType, c.cartType);
        const auto& events = world.analytics().events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(std::get<Analytics::ProductAnalyticsEvent>(events[0]),
                  (Analytics::ProductAnalyticsEvent{"in_app-purchase",
                                                    {{"Currency", "USD"},
                                                     {"PlayerId", playFabId},
                                                     {"REVENUE", c.revenueText},
                                                     {"ItemId", c.itemId},
                                                     {"Amount", "1"}}}));
        EXPECT_EQ(std::get<Analytics::RevenueEvent>(events[1]),
                  (Analytics::RevenueEvent{"a4rzq7", c.revenue, "USD"}));
        EXPECT_EQ(std::get<platform::analytics::BusinessEvent>(events[2]),
                  (platform::analytics::BusinessEvent{"USD", c.price, c.itemType, c.itemId, c.cartType}));
    }
    // A float product that is not exact is written to seven digits, as the device writes a float.
    engine.clock().system().SetCulture("en-US");
    EXPECT_EQ(IAPManager::RevenueText(3), "2.55");
}

} // namespace
} // namespace shops_test
