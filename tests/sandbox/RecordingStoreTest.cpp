// The app store's stand-in: initialisation and purchase answers on the engine clock, its refusals and
// the failures a test scripts.
#include "sandbox/iap/RecordingStore.h"
#include "platform/iap/InAppPurchaseClient.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::iap::InitializationFailureReason;
using platform::iap::Product;
using platform::iap::ProductDefinition;
using platform::iap::ProductType;
using platform::iap::PurchaseFailureReason;
using testing_support::TestWorld;

// Collects each of the store's answers as one line of text in a single list, so the order between
// initialisation, purchases and refusals can be compared directly.
struct RecordingStoreTest : ::testing::Test {
    TestWorld world;
    sandbox::RecordingStore& store = world.iap();
    std::vector<std::string>
        answers; // "initialized", "failed:Reason:message", "bought:id", "refused:id:Reason"

    void SetUp() override {
        // The store alone: no backend takes the purchases.
        store.SetPurchaseSink({});
        store.purchaseCompleted.Add([this](const Product& product) {
            // Checked for every completed purchase in every test, as the text recorded below
            // leaves the transaction id out.
            EXPECT_FALSE(product.transactionId.empty());
            answers.push_back("bought:" + product.id);
        });
        store.purchaseFailed.Add([this](const Product& product, PurchaseFailureReason reason) {
            answers.push_back("refused:" + product.id + ":" + std::string(platform::iap::NameOf(reason)));
        });
    }
    // Both callbacks write to the same list, so a store that answered twice, or with both
    // outcomes, would leave an extra entry.
    void Initialize(std::vector<ProductDefinition> products) {
        store.Initialize(
            std::move(products), [this] { answers.push_back("initialized"); },
            [this](InitializationFailureReason reason, const std::string& message) {
                answers.push_back("failed:" + std::string(platform::iap::NameOf(reason)) + ":" + message);
            });
    }
};

TEST_F(RecordingStoreTest, AnswersOnALaterFrameAndSellsOnlyRegisteredProducts) {
    // Puts the answer half a second away: nothing is heard after 0.4 seconds, and it has arrived
    // by 0.6.
    store.SetLatency(0.5);
    Initialize({{"gem.chest.pile", ProductType::Consumable}, {"knight.deal", ProductType::Consumable}});
    EXPECT_TRUE(answers.empty()); // never inside the call
    world.engine().RunFor(0.4);
    EXPECT_TRUE(answers.empty());
    world.engine().RunFor(0.2);
    ASSERT_EQ(answers, std::vector<std::string>{"initialized"});
    ASSERT_EQ(store.Products().size(), 2u);
    // Products keep the order in which they were registered.
    EXPECT_EQ(store.Products()[1].id, "knight.deal");

    answers.clear();
    store.InitiatePurchase("knight.deal");
    store.InitiatePurchase("gem.chest.pile"); // while the first is under way
    store.InitiatePurchase("noble.deal");     // never registered
    EXPECT_TRUE(answers.empty());
    world.engine().RunFrames(1);
    // Refusals come at once; the purchase completes after the store's delay.
    EXPECT_EQ(answers, (std::vector<std::string>{"refused:gem.chest.pile:ExistingPurchasePending",
                                                 "refused:noble.deal:ProductUnavailable"}));
    // With the frame already run, this stops just short of the delay, provided that a frame is
    // shorter than 0.1 seconds.
    world.engine().RunFor(sandbox::RecordingStore::kPurchaseDelay - 0.1);
    EXPECT_EQ(answers.size(), 2u);
    world.engine().RunFor(0.2);
    EXPECT_EQ(answers.back(), "bought:knight.deal");

    answers.clear();
    // Applies to one purchase only. The same product is bought twice below: the first is
    // cancelled, and since it no longer counts as pending the second goes through.
    store.FailNextPurchase(PurchaseFailureReason::UserCancelled);
    store.InitiatePurchase("gem.chest.pile");
    store.InitiatePurchase("gem.chest.pile");
    world.engine().RunFor(1.0);
    EXPECT_EQ(answers,
              (std::vector<std::string>{"refused:gem.chest.pile:UserCancelled", "bought:gem.chest.pile"}));
    // Only the two completed purchases have transactions, while purchaseCalls also counts the
    // three refused ones.
    EXPECT_EQ(store.completedTransactions().size(), 2u);
    EXPECT_EQ(store.purchaseCalls().size(), 5u);
}

// The sink hears of each purchase before the client does, with the transaction id the client then gets;
// a refusing sink fails the purchase. A held purchase waits for the test; a decline setting refuses all.
TEST_F(RecordingStoreTest, TellsTheSinkFirstHoldsPurchasesAndDeclinesWhenSet) {
    Initialize({{"knight.deal"}, {"gem.chest.pile"}});
    world.engine().RunFrames(1);
    answers.clear();
    std::vector<std::string> sunk;
    std::vector<std::size_t> heardBefore; // answers the client had when the sink was told
    std::optional<std::string> refusal;
    // The returned value decides the purchase: nothing accepts it, and a text refuses it. The
    // refusal is captured by reference, so the test can change the answer between purchases.
    store.SetPurchaseSink([&](const Product& product) {
        heardBefore.push_back(answers.size());
        sunk.push_back(product.id + " " + product.transactionId);
        return refusal;
    });
    store.InitiatePurchase("knight.deal");
    world.engine().RunFor(1.0);
    ASSERT_EQ(sunk.size(), 1u);
    ASSERT_EQ(store.completedTransactions().size(), 1u);
    EXPECT_EQ(sunk[0], "knight.deal " + store.completedTransactions()[0]);
    // The client had no answer yet when the sink was called, which shows that the sink comes
    // first.
    EXPECT_EQ(heardBefore[0], 0u);
    EXPECT_EQ(answers, std::vector<std::string>{"bought:knight.deal"});

    refusal = "No player is signed in";
    store.InitiatePurchase("gem.chest.pile");
    world.engine().RunFor(1.0);
    // The client gets only the general reason Unknown; the sink's own text is not passed on to it.
    EXPECT_EQ(answers.back(), "refused:gem.chest.pile:Unknown");
    // A purchase that the sink refuses must not be listed as completed.
    EXPECT_EQ(store.completedTransactions().size(), 1u);

    refusal.reset();
    answers.clear();
    store.HoldPurchases(true);
    store.InitiatePurchase("knight.deal");
    // Far longer than the ordinary delay, so only the hold can be keeping the purchase back.
    world.engine().RunFor(5.0);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(store.HasPendingPurchase());
    EXPECT_TRUE(store.CompletePending());
    // The first call used up the held purchase, so a second one finds nothing and cannot complete
    // it twice.
    EXPECT_FALSE(store.CompletePending());
    // Completing by hand still answers on a frame, as the other answers do.
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, std::vector<std::string>{"bought:knight.deal"});
    // Two purchases never share a transaction id.
    EXPECT_NE(store.completedTransactions()[0], store.completedTransactions()[1]);

    answers.clear();
    // Unlike FailNextPurchase this stays in force, so both purchases below are declined. The first
    // is never pending, otherwise the second would be refused for that reason.
    store.DeclineEveryPurchase(PurchaseFailureReason::PaymentDeclined);
    store.InitiatePurchase("knight.deal");
    store.InitiatePurchase("gem.chest.pile");
    world.engine().RunFor(1.0);
    EXPECT_EQ(answers, (std::vector<std::string>{"refused:knight.deal:PaymentDeclined",
                                                 "refused:gem.chest.pile:PaymentDeclined"}));
    EXPECT_EQ(sandbox::RecordingStore::ReasonNamed("PaymentDeclined"),
              PurchaseFailureReason::PaymentDeclined);
    // An unknown name gives no value, so a caller can tell a misspelt setting from a real reason.
    EXPECT_EQ(sandbox::RecordingStore::ReasonNamed("Bankrupt"), std::nullopt);
}

TEST_F(RecordingStoreTest, RefusesABadConfigurationAndPurchasesBeforeInitialisation) {
    struct Case {
        const char* what;
        std::vector<ProductDefinition> products;
        bool scriptFailure;
        std::string answer;
    };
    const std::vector<Case> cases{
        {"no products", {}, false, "failed:NoProductsAvailable:No products"},
        {"a product twice",
         {{"a"}, {"a"}},
         false,
         "failed:NoProductsAvailable:The product a is registered twice"},
        {"an empty id", {{"a"}, {""}}, false, "failed:NoProductsAvailable:A product has no id"},
        {"scripted", {{"a"}}, true, "failed:AppNotKnown:Scripted failure"},
    };
    // The cases can share one store because a failed initialisation leaves it uninitialised and
    // free to try again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        // Must be set before Initialize, and it is used up by that one call, so the later
        // initialisation with the same product succeeds.
        if (c.scriptFailure)
            store.FailNextInitialize(InitializationFailureReason::AppNotKnown);
        Initialize(c.products);
        // Asked for before the failure has been told, and still refused, with its answer placed
        // after that of the initialisation.
        store.InitiatePurchase("a");
        world.engine().RunFrames(1);
        EXPECT_EQ(answers, (std::vector<std::string>{c.answer, "refused:a:PurchasingUnavailable"}));
        EXPECT_FALSE(store.IsInitialized());
    }
    answers.clear();
    Initialize({{"a"}});
    // Sent before the first has answered. The first still succeeds and only the repeat is refused,
    // in the order of the calls.
    Initialize({{"a"}});
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "initialized", "failed:PurchasingUnavailable:The store is initialised already"}));
}

} // namespace
