// Buying in the exchange shop: gems for other currencies in the exchange's store after a confirmation,
// gem packs and the listed deals and packages for real money.
#include "ExchangeShopWorld.h"

#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Toggle.h"
#include "platform/analytics/AnalyticsClient.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/iap/RecordingStore.h"
#include "shops/IAPManager.h"

namespace shops_test {
namespace {

using game::DealView;
using game::ExchangeManager;
using platform::analytics::BusinessEvent;
using platform::analytics::ResourceEvent;
using platform::analytics::ResourceFlow;

struct ExchangeShopPurchaseTest : ExchangeShopWorld {
    // Presses the popup's main button. The caller must have opened a popup already, and the answer
    // arrives only once the engine runs on.
    void Confirm() {
        auto* popup = game::PopupHandler::Instance();
        ASSERT_TRUE(popup && popup->IsShowing());
        popup->view.button->Click();
    }
    // Also checks that the cancel button is visible, so it fails on a popup that offers no choice.
    void Cancel() {
        auto* popup = game::PopupHandler::Instance();
        ASSERT_TRUE(popup && popup->IsShowing());
        ASSERT_TRUE(popup->view.cancelButton->activeSelf());
        popup->view.cancelButton->GetComponent<engine::Button>()->Click();
    }
    // Real-money purchases need this first; the gem exchange does not. Initialisation finishes
    // while the engine runs, so the helper waits up to two seconds for it.
    void InitialiseStore() {
        game::IAPManager* store = game::IAPManager::Instance();
        ASSERT_NE(store, nullptr);
        store->RefreshIAPItems();
        ASSERT_TRUE(engine.RunUntil([&] { return store->IsInitialized(); }, 2.0));
    }
    // Copies the events of one type in the order they were recorded. Other types are skipped, so
    // comparing the whole result also proves that there are no extra events of that type.
    template <class E> std::vector<E> EventsOf() {
        std::vector<E> found;
        for (const auto& event : world.analytics().events())
            if (const E* e = std::get_if<E>(&event))
                found.push_back(*e);
        return found;
    }
    // The index of the first event of type E, or the number of events.
    template <class E> std::size_t FirstOf() {
        const auto& events = world.analytics().events();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (std::holds_alternative<E>(events[i]))
                return i;
        return events.size();
    }
};

TEST_F(ExchangeShopPurchaseTest, AConfirmedExchangeBuysInTheStoreAndShowsWhatItGranted) {
    // Tops up the gems so that one exchange at 200 is covered, while what is left is too little
    // for the second one below.
    ASSERT_TRUE(Inventory().AddCurrency("GM", 250).ok());
    const std::int32_t gems = Balance("GM");
    const std::int32_t keys = Balance("PK");
    ExchangeManager& shop = OpenShop();

    // Cancelling sends nothing.
    shop.ExchangeGemsToOtherCurrency("BossKey_Boss");
    EXPECT_EQ(PopupText(), ExchangeManager::ConfirmExchangeText("BossKey_Boss"));
    Cancel();
    // Gives a wrongly sent purchase time to appear before the check that there is none.
    engine.RunFor(0.3);
    EXPECT_TRUE(CallsNamed("PurchaseItem").empty());

    shop.ExchangeGemsToOtherCurrency("BossKey_Boss");
    Confirm();
    engine.RunFor(0.5);
    EXPECT_TRUE(Played("Buy"));
    // The exact JSON is compared, including the order of its fields. The price of 200 is the one
    // ChooseItemPrice gives for this id.
    EXPECT_EQ(
        CallsNamed("PurchaseItem"),
        std::vector<std::string>{R"({"CatalogVersion":"ExchangeShop","ItemId":"BossKey_Boss",)"
                                 R"("VirtualCurrency":"GM","Price":200,"StoreId":"Regular Exchange Shop"})"});
    EXPECT_EQ(Balance("GM"), gems - 200);
    EXPECT_EQ(Balance("PK"), keys + 1);
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"Boss Keys", "x1"}));
    EXPECT_EQ(EventsOf<ResourceEvent>(),
              (std::vector<ResourceEvent>{{ResourceFlow::Source, "GM", 20, "Exchange Shop", "200"}}));
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());

    // A second one with too few gems is refused by the store with its message; nothing is charged.
    game::RewardController::Instance()->ClosePanel();
    engine.RunFor(0.2);
    // The confirmation appears even with too few gems: the shop leaves the check of the balance to
    // the store.
    shop.ExchangeGemsToOtherCurrency("BossKey_Boss");
    Confirm();
    engine.RunFor(0.5);
    // A search from the end limited to position 0 is a test for a prefix. The text must also be
    // longer than the prefix, which proves that the store's own message follows it.
    EXPECT_EQ(PopupText().rfind(game::IAPManager::kPurchaseFailed, 0), 0u) << PopupText();
    EXPECT_GT(PopupText().size(), std::string(game::IAPManager::kPurchaseFailed).size());
    EXPECT_EQ(Balance("GM"), gems - 200);
    EXPECT_EQ(Balance("PK"), keys + 1);
    EXPECT_EQ(RewardLine().first, "");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(ExchangeShopPurchaseTest, AnExchangeTheCatalogueDoesNotHoldBuysNothing) {
    ExchangeManager& shop = OpenShop();
    // The confirmation still opens for an unknown id. The missing entry is noticed only after it,
    // and before a purchase is sent.
    shop.ExchangeGemsToOtherCurrency("Dragon_Egg");
    Confirm();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), ExchangeManager::kNotSold);
    EXPECT_TRUE(CallsNamed("PurchaseItem").empty());
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(ExchangeShopPurchaseTest, AGemPackReportsItsPriceAndShowsItsGems) {
    InitialiseStore();
    ExchangeManager& shop = OpenShop();
    const std::int32_t gems = Balance("GM");
    shop.PurchaseGemRequest("gem.chest.iron");
    // The reward line is the last visible step, so waiting for it covers the purchase and the
    // grant.
    ASSERT_TRUE(engine.RunUntil([&] { return !RewardLine().first.empty(); }, 3.0));
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"GM", "x1200"}));
    EXPECT_EQ(Balance("GM"), gems + 1200);
    // The business event first, with the pack's own item id.
    EXPECT_EQ(EventsOf<BusinessEvent>(),
              (std::vector<BusinessEvent>{{"USD", 10, "Gems", "Gem Package", "ExchangeShop"}}));
    EXPECT_EQ(FirstOf<BusinessEvent>(), 0u);
    const auto product = EventsOf<sandbox::RecordingAnalytics::ProductAnalyticsEvent>();
    ASSERT_EQ(product.size(), 1u);
    // The revenue is 8.5 while the business event above carries the full price of 10; here the two
    // differ by a factor of 0.85. The parameters are checked by position, so their order matters
    // too.
    EXPECT_EQ(product[0].parameters[2], (std::pair<std::string, std::string>{"REVENUE", "8.5"}));
    EXPECT_EQ(product[0].parameters[3], (std::pair<std::string, std::string>{"ItemId", "gem.chest.iron"}));

    // A declined pack shows nothing.
    game::RewardController::Instance()->ClosePanel();
    engine.RunFor(0.2);
    // Clears the events of the first pack, so that the empty list at the end speaks for the
    // declined one alone.
    world.analytics().Clear();
    world.iap().FailNextPurchase(platform::iap::PurchaseFailureReason::UserCancelled);
    shop.PurchaseGemRequest("gem.chest.pile");
    engine.RunFor(1.5);
    EXPECT_EQ(RewardLine().first, "");
    EXPECT_EQ(PopupText(), "");
    EXPECT_TRUE(world.analytics().events().empty());
}

TEST_F(ExchangeShopPurchaseTest, WithoutAReadyStoreNothingIsBought) {
    // The store is deliberately left uninitialised. Each of the two calls must log its own error,
    // hence the count of two, and neither may reach the platform's store.
    ExchangeManager& shop = OpenShop();
    shop.PurchaseGemRequest("gem.chest.iron");
    shop.BuyPackage("daily.gems", ExchangeManager::kDealsCatalog, 1, {});
    engine.RunFor(1.5);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, game::IAPManager::kNotInitialized).size(), 2u);
    EXPECT_TRUE(world.iap().purchaseCalls().empty());
    EXPECT_EQ(RewardLine().first, "");
}

TEST_F(ExchangeShopPurchaseTest, ABoughtDealIsReportedTheListsAreReadAgainAndItsLinesShow) {
    InitialiseStore();
    ExchangeManager& shop = OpenShop();
    engine::Object* tab = shop.gameObject().Find("Tabs")->Find("DealsTab");
    ASSERT_TRUE(tab && tab->GetComponent<engine::Toggle>()->Click());
    auto deals = Cards<DealView>(shop.dealsParent);
    ASSERT_EQ(deals.size(), 1u);
    // Opening the shop has already asked for the time. Without this the later GetTime check would
    // pass even if the purchase refreshed nothing.
    calls.clear();
    deals[0]->bundleButton->Click();
    ASSERT_TRUE(engine.RunUntil([&] { return !RewardLine().first.empty(); }, 3.0));
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"Gems", "x120"}));
    EXPECT_EQ(EventsOf<BusinessEvent>(),
              (std::vector<BusinessEvent>{{"USD", 1, "Daily Deals", "daily.gems", "ExchangeShop"}}));
    // The first business event is also the last event of the list. A deal is thus reported after
    // everything else, the opposite of a gem pack, whose business event comes first.
    EXPECT_EQ(FirstOf<BusinessEvent>(), world.analytics().events().size() - 1);
    engine.RunFor(0.3);
    EXPECT_FALSE(CallsNamed("GetTime").empty());
    // The refresh builds the cards anew, so they are fetched again before use. One purchase takes
    // the limit from 3/3 to 2/3.
    deals = Cards<DealView>(shop.dealsParent);
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0]->limitText->text, "2/3");

    // A declined deal reads the lists again and says why.
    game::RewardController::Instance()->ClosePanel();
    engine.RunFor(0.2);
    calls.clear();
    // Unlike the cancelled gem pack above, which stays silent, this failure shows a popup with the
    // reason appended.
    world.iap().FailNextPurchase(platform::iap::PurchaseFailureReason::PaymentDeclined);
    deals[0]->bundleButton->Click();
    engine.RunFor(1.5);
    EXPECT_EQ(PopupText(), std::string(game::IAPManager::kPurchaseFailed) + "PaymentDeclined");
    EXPECT_FALSE(CallsNamed("GetTime").empty());
    // Nothing was granted, so the count read back is the same as before.
    EXPECT_EQ(Cards<DealView>(shop.dealsParent).front()->limitText->text, "2/3");
    EXPECT_EQ(RewardLine().first, "");
}

} // namespace
} // namespace shops_test
