// The town's hot-deal panel: the catalogue table, the cards of the current packages with their countdown
// and clean-up, the arrows, and buying a package with real money through the store.
#include "ShopsTestWorld.h"

#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "heroes/CharactersDataManager.h"
#include "missions/RewardController.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/ShopFunctions.h"
#include "shops/IAPManager.h"
#include "shops/PackagesController.h"

#include <chrono>

namespace shops_test {
namespace {

using game::HotDealPackageView;
using game::PackagesController;
using platform::iap::PurchaseFailureReason;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Fixture for the hot-deal tests: Offer writes what the player is offered into the sandbox, Build
// creates the panel that reads it, and the remaining helpers read the view back. Offer by itself
// changes nothing on screen; it takes effect at Build or at a later ReadCurrentPackages. The
// controller pointer is null until Build has run, so every view helper needs Build first.
struct HotDealPackagesTest : ShopsWorld {
    PackagesController* controller = nullptr;

    // Expiry dates are counted from the fixed DefaultNow and not from the engine's clock, so they
    // stay put when a test moves the time. A negative duration gives a package that has already
    // expired. Each package becomes one entry of the Items array, in the order passed, and the
    // array is stored as text under the current-packages key.
    void Offer(const std::vector<std::pair<std::string, engine::UtcTime::duration>>& packages) {
        engine::Json items = engine::Json::array();
        for (const auto& [name, left] : packages)
            items.push_back(
                {{"packageName", name},
                 {"expiryDate", engine::ToInvariantText(testing_support::TestWorld::DefaultNow() + left)}});
        world.sandbox().store().SetData(playFabId, sandbox::DataKind::ReadOnly,
                                        std::string(sandbox::kCurrentPackagesKey),
                                        engine::DumpJson(engine::Json{{"Items", items}}), "Private",
                                        testing_support::TestWorld::DefaultNow());
    }
    void Build() {
        engine::Object& canvas = LoginScene().CreateObject("Canvas");
        controller = &PackagesController::Build(canvas);
        engine.RunFrames(1);
        // The wait is for a count of exactly one, so Build suits a test that has recorded no such
        // read before; a higher count would run into the timeout. The two frames after it let the
        // panel take in the answer. A failed assertion here leaves only Build, not the calling
        // test.
        ASSERT_TRUE(engine.RunUntil([&] { return CallsNamed("GetUserReadOnlyData").size() == 1; }, 2.0));
        engine.RunFrames(2);
    }
    game::PackagesView& View() { return controller->packagesView; }
    // Lists the entries in view order without looking at their objects, so an entry left behind
    // after its card was destroyed would still appear here.
    std::vector<std::string> Cards() {
        std::vector<std::string> names;
        for (const auto& [name, card] : View().packagesView)
            names.push_back(name);
        return names;
    }
    // The name of the card shown, "" when none is.
    std::string Shown() {
        // Names are appended rather than the first one returned: if two cards were active the
        // result would be both names joined, so comparing with a single name also proves that just
        // one card is visible.
        std::string shown;
        for (const auto& [name, card] : View().packagesView)
            if (card.Get() && card.Get()->activeSelf())
                shown += name;
        return shown;
    }
    // Gives null both for a name that is not listed and for an entry whose object is gone. Tests
    // that dereference the result directly rely on the card being there.
    HotDealPackageView* Card(const std::string& name) {
        for (const auto& [cardName, card] : View().packagesView)
            if (cardName == name && card.Get())
                return card.Get()->GetComponent<HotDealPackageView>();
        return nullptr;
    }
    std::string Count() { return View().currentActivePackages.Get()->text; }
    bool ButtonShown() { return View().openPackageButton.Get()->activeSelf(); }
    bool PanelShown() { return View().packagesPanel.Get()->activeSelf(); }
};

// No package is offered here: the catalogue table fills without one. The second half calls
// ReadCatalog directly with handmade items, which leaves the controller's own table untouched for
// the failed read at the end.
TEST_F(HotDealPackagesTest, TheCatalogueTableHoldsEachBundleWithItsLinesPriceAndValue) {
    Build();
    const game::HotDealEntry* knight = controller->packagesData.GetCatalogItemById("knight.deal");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->name, "Knight Deal");
    EXPECT_EQ(knight->price, 5);
    EXPECT_EQ(knight->value, 200);
    ASSERT_EQ(knight->rewards.size(), 2u);
    EXPECT_EQ(knight->rewards[0], (game::RewardModel{"", "Common Sword", 1, true}));
    EXPECT_EQ(knight->rewards[1].name, "Gems");
    EXPECT_EQ(knight->rewards[1].reward, "GM");
    EXPECT_EQ(knight->rewards[1].amount, 100);
    EXPECT_FALSE(knight->rewards[1].glow);
    EXPECT_EQ(controller->packagesData.catalogItems.size(), PackagesController::PackageNames().size());

    // Items without a bundle or custom data are left out; internal items give no line; no price is 1.
    platform::backend::CatalogItem plain{.ItemId = "plain", .CustomData = R"({"items":[],"value":1})"};
    // Has a bundle and two lines, of which the Internal one must vanish, leaving Axe_Rare at index
    // 0. It sets no price, which is what the expected 1 below rests on.
    platform::backend::CatalogItem internal{
        .ItemId = "internal",
        .CustomData =
            R"({"items":[{"ItemId":"Secret","CatalogVersion":"Internal"},{"ItemId":"Axe_Rare","CatalogVersion":"Weapons"}],"value":30})",
        .Bundle = platform::backend::CatalogItemBundleInfo{}};
    // The bundle is present, so only the cut-off JSON can keep this item out. The table size of 1
    // shows that it is skipped without losing the item read before it.
    platform::backend::CatalogItem bad{
        .ItemId = "bad", .CustomData = "{", .Bundle = platform::backend::CatalogItemBundleInfo{}};
    const auto table = PackagesController::ReadCatalog({plain, internal, bad});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("internal").price, 1);
    ASSERT_EQ(table.at("internal").rewards.size(), 1u);
    EXPECT_EQ(table.at("internal").rewards[0].name, "Axe_Rare");

    // A failed read keeps the table.
    world.backend().FailNext("GetCatalogItems");
    bool followed = false;
    // The follow-up action belongs to a successful read only, so it must stay unrun. The
    // knight.deal entry checked afterwards comes from the read made during Build.
    controller->ReadCatalogUpdate([&] { followed = true; });
    engine.RunFor(0.5);
    EXPECT_FALSE(followed);
    EXPECT_NE(controller->packagesData.GetCatalogItemById("knight.deal"), nullptr);
}

TEST_F(HotDealPackagesTest, CardsShowTheUnexpiredPackagesOneAtATime) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, engine::UtcTime::duration>> offered; // none: the key is absent
        std::vector<std::string> cards;
    };
    // The order matters. The absent key has to come first, because the key stays in the store once
    // a case has offered something. The last case expects two cards from four entries: the second
    // knight.deal is a duplicate and paladin.deal has no catalogue entry. Its knight.deal card is
    // also the one examined after the loop.
    const std::vector<Case> cases{
        {"no key", {}, {}},
        {"the first expired", {{"noble.deal", -hours(1)}, {"knight.deal", hours(5)}}, {"knight.deal"}},
        {"one name twice, no catalogue entry",
         {{"knight.deal", hours(5)},
          {"knight.deal", hours(9)},
          {"paladin.deal", hours(5)},
          {"hero.deal1", hours(2)}},
         {"knight.deal", "hero.deal1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.offered.empty())
            Offer(c.offered);
        // The panel is built once and then read again, so the later cases also check that a new
        // read replaces the cards of the case before.
        if (!controller)
            Build();
        else
            controller->ReadCurrentPackages();
        engine.RunFor(0.5);
        EXPECT_EQ(Cards(), c.cards);
        EXPECT_EQ(Shown(), c.cards.empty() ? "" : c.cards[0]);
        EXPECT_EQ(Count(), std::to_string(c.cards.size()));
        EXPECT_EQ(ButtonShown(), !c.cards.empty());
        if (c.cards.empty())
            EXPECT_FALSE(PanelShown());
    }
    HotDealPackageView* knight = Card("knight.deal");
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->bundleName.Get()->text, "Knight Deal");
    EXPECT_EQ(knight->packagePrice.Get()->text, "5$");
    EXPECT_EQ(knight->packageValue.Get()->text, "200%");
    // Nothing has opened the panel in this test, so the countdown has not written any text yet.
    EXPECT_EQ(knight->expiryDate.Get()->text, "");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(HotDealPackagesTest, TheCountdownDropsDaysAndRunsOnlyWhileTheCardIsShown) {
    // 26 hours are one day and two hours; the day is dropped, which leaves 2H.
    EXPECT_EQ(HotDealPackageView::RemainText(hours(26)), "Remain 2H : 0M :0S");
    EXPECT_EQ(HotDealPackageView::RemainText(hours(26) + minutes(5) + seconds(9)), "Remain 2H : 5M :9S");
    Offer({{"knight.deal", hours(26) + seconds(5)}, {"hero.deal1", hours(3)}});
    Build();
    controller->OpenPanel();
    // Sets an absolute time, so the frames spent in Build do not count. Of the 26 h 5 s, 1 s is
    // gone here and 1.1 s more after the run, leaving 26 h 2.9 s: without the day and with the
    // seconds cut to whole ones, that reads 2H : 0M :2S.
    engine.clock().system().SetUtcNow(testing_support::TestWorld::DefaultNow() + seconds(1));
    engine.RunFor(1.1);
    EXPECT_EQ(Card("knight.deal")->expiryDate.Get()->text, "Remain 2H : 0M :2S");
    EXPECT_EQ(Card("hero.deal1")->expiryDate.Get()->text, ""); // hidden: not counted down
    // Makes the second card the visible one, and its countdown begins to write. The check asks
    // only for some text, not for an exact time.
    View().ArrowRight();
    engine.RunFor(1.1);
    EXPECT_NE(Card("hero.deal1")->expiryDate.Get()->text, "");
}

// Three cards A, B, C with B shown when it ends: B removes its entry and card, the count reads 2 and the
// next card on (wrapping) is shown. The arrows wrap; with no card they do nothing.
TEST_F(HotDealPackagesTest, AnExpiredCardCleansItselfUpAndTheArrowsWrap) {
    Offer({{"knight.deal", hours(5)}, {"hero.deal1", seconds(3)}, {"hero.deal2", hours(5)}});
    Build();
    EXPECT_EQ(Shown(), "knight.deal");
    // Left from index 0 wraps to the third card. The first step right wraps back to knight.deal
    // and the second stops on hero.deal1, the card about to expire.
    View().ArrowLeft();
    EXPECT_EQ(Shown(), "hero.deal2");
    View().ArrowRight();
    View().ArrowRight();
    EXPECT_EQ(Shown(), "hero.deal1");
    controller->OpenPanel();
    engine.clock().system().SetUtcNow(testing_support::TestWorld::DefaultNow() + seconds(4));
    engine.RunFor(1.5);
    EXPECT_EQ(Cards(), (std::vector<std::string>{"knight.deal", "hero.deal2"}));
    // Once the entry at index 1 is removed, hero.deal2 moves into its place and the list is two
    // long. One step on from index 1 wraps to 0, hence knight.deal and not hero.deal2.
    EXPECT_EQ(Shown(), "knight.deal");
    EXPECT_EQ(Count(), "2");
    EXPECT_EQ(controller->GetPackageInfos().size(), 2u);
    EXPECT_TRUE(PanelShown());

    // The last card going hides the panel and the button.
    Offer({{"knight.deal", hours(1)}});
    // The clock stands only seconds past DefaultNow, so the one-hour offer is still valid when
    // read. It expires when the time is moved to two hours.
    controller->ReadCurrentPackages();
    engine.RunFor(0.5);
    controller->OpenPanel();
    engine.clock().system().SetUtcNow(testing_support::TestWorld::DefaultNow() + hours(2));
    engine.RunFor(1.5);
    EXPECT_TRUE(Cards().empty());
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(Count(), "0");
    View().ArrowRight();
    View().ArrowLeft();
    // With no cards there is nothing to wrap round, so the index must stay at 0 instead of moving
    // to 1 or -1.
    EXPECT_EQ(View().currentIndex, 0);
}

// Adds a store that is ready before the panel is built, with one long-running package on offer.
// The recorded calls are cleared last, so the tests see only those that follow the purchase. A
// failed assertion in SetUp keeps the test body from running.
struct HotDealBuyingTest : HotDealPackagesTest {
    void SetUp() override {
        HotDealPackagesTest::SetUp();
        Offer({{"knight.deal", hours(50)}});
        game::IAPManager::Instance()->RefreshIAPItems();
        ASSERT_TRUE(engine.RunUntil([] { return game::IAPManager::Instance()->IsInitialized(); }, 2.0));
        Build();
        ASSERT_EQ(Cards(), std::vector<std::string>{"knight.deal"});
        calls.clear();
    }
    // Only the click is checked here. The purchase goes on while the engine runs, so each test has
    // to advance time before it looks at the outcome.
    void Buy() {
        controller->OpenPanel();
        ASSERT_TRUE(Card("knight.deal")->bundleButton.Get()->Click());
    }
};

TEST_F(HotDealBuyingTest, ABoughtPackageIsGrantedReportedReadAgainAndShown) {
    int reloads = 0;
    game::CharactersDataManager::OnCharactersDataLoaded().Add([&] { ++reloads; });
    Buy();
    EXPECT_TRUE(game::PlayfabManager::Instance()->IsLoading());
    ASSERT_TRUE(engine.RunUntil([&] { return game::RewardController::Instance() != nullptr; }, 5.0));
    engine.RunFrames(2);
    // The argument is a JSON text inside a JSON string, which is why its quotes appear escaped.
    EXPECT_EQ(
        CallsNamed("GrantExtraJsonItems"),
        std::vector<std::string>{R"("{\"itemId\":\"knight.deal\",\"catalog\":\"Hot Deals\",\"amount\":0}")"});
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    const auto& events = world.analytics().events();
    ASSERT_EQ(events.size(), 3u);
    // The revenue is the price less the store's share: 5 gives 4.25. The event at index 0 is the
    // product-analytics one, whose parameters the IAPManager tests check.
    EXPECT_EQ(std::get<sandbox::RecordingAnalytics::RevenueEvent>(events[1]).revenue, 4.25);
    EXPECT_EQ(std::get<platform::analytics::BusinessEvent>(events[2]),
              (platform::analytics::BusinessEvent{"USD", 5, "Hot Deals", "knight.deal", "Packages"}));
    EXPECT_EQ(game::RewardController::Instance()->rewardView.rewardName.Get()->text, "Common Sword");
    EXPECT_TRUE(Cards().empty());
    EXPECT_EQ(Count(), "0");
    // The heroes are reloaded only after a delay, so the pop-up is already up while the count is
    // still 0. Running one second past the delay must give exactly one reload.
    EXPECT_EQ(reloads, 0);
    engine.RunFor(PackagesController::kHeroesReloadDelay + 1);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(HotDealBuyingTest, AFailedOrUnstartablePurchaseHidesTheOverlayAndSaysWhy) {
    // Has to be set before the click, since it applies to the next purchase. The card must still
    // be listed at the end, so the player can try again.
    world.iap().FailNextPurchase(PurchaseFailureReason::PaymentDeclined);
    Buy();
    engine.RunFor(1.0);
    EXPECT_EQ(PopupText(), "Purchase Failed: PaymentDeclined");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_TRUE(world.log().Contains("Purchase Failed PaymentDeclined"));
    EXPECT_TRUE(CallsNamed("GrantExtraJsonItems").empty());
    EXPECT_EQ(Cards(), std::vector<std::string>{"knight.deal"});
}

// A grant answered without a result leaves no overlay up and is logged; the package stays listed, its
// receipt waiting for a later grant.
TEST_F(HotDealBuyingTest, AGrantWithoutAResultLeavesNoOverlay) {
    world.backend().NoResultNext("GrantExtraJsonItems");
    Buy();
    engine.RunFor(2.0);
    EXPECT_EQ(CallsNamed("GrantExtraJsonItems").size(), 1u);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_TRUE(world.log().Contains("GrantExtraJsonItems"));
    EXPECT_EQ(game::RewardController::Instance(), nullptr);
}

// Uses the plain fixture, which never calls RefreshIAPItems, so the store is not initialised. The
// empty list of purchase calls shows that the refusal comes before the app store is asked.
TEST_F(HotDealPackagesTest, BuyingBeforeTheStoreIsReadySaysSo) {
    Offer({{"knight.deal", hours(5)}});
    Build();
    controller->OpenPanel();
    ASSERT_TRUE(Card("knight.deal")->bundleButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), "Purchase Failed: IAP Service is not initialized!");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_TRUE(world.iap().purchaseCalls().empty());
}

} // namespace
} // namespace shops_test
