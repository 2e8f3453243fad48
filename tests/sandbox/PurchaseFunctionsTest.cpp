// Real-money purchases in the sandbox: the store's receipt with the catalogue item and its bundle, and
// the two grants that redeem a receipt once: a hot deal's extra items and a mythic skin against its stock.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/PurchaseFunctions.h"
#include "sandbox/backend/ShopFunctions.h"
#include "sandbox/docdb/LocalDocumentStore.h"

#include <algorithm>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteFunctionRequest;
using sandbox::DataKind;

// Members initialise in declaration order, and each needs the one above it: the session is opened
// on the world's sandbox and the player id is looked up from that session's ticket.
struct PurchaseFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");
    std::string playFabId = sandbox.PlayerOfSession(ticket).value_or("");
    // Numbers the transaction ids from "t-1" upward, so a repeated id is something a test has to
    // write out by hand.
    int transactions = 0;

    // Returns nothing when the purchase was recorded and some text when it was refused. The
    // counter advances either way, so a refused attempt uses up its id too.
    std::optional<std::string> Pay(const std::string& productId) {
        return sandbox::RecordRealMoneyPurchase(sandbox, playFabId, productId,
                                                "t-" + std::to_string(++transactions));
    }
    // The grant's refusal message; "" for a grant; "script error" for an error without a result.
    std::string Grant(std::string_view function, const std::string& itemId, const std::string& catalog) {
        // The argument is a JSON string whose content is itself JSON text, not an object.
        // AMalformedArgumentIsAScriptError sends its broken payloads in the same position.
        const Json argument(engine::DumpJson(Json{{"itemId", itemId}, {"catalog", catalog}, {"amount", 0}}));
        auto reply =
            sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{std::string(function), argument, false});
        EXPECT_TRUE(reply.ok());
        // A failed call and a script error both end here, before FunctionResult is read, so the
        // refusal text is only taken from a reply that carries no error.
        if (!reply.ok() || reply.value().Error)
            return "script error";
        const std::string refusal = RefusalOf(reply.value().FunctionResult);
        return refusal;
    }
    // Builds a new inventory on every call, so the count comes from what the store holds after the
    // latest purchase or grant. It counts matching entries, so a duplicate grant that adds a
    // second entry shows up as 2.
    int Owned(const std::string& itemId) {
        sandbox::PlayerInventoryStore inventory(sandbox.store(), sandbox.economy(), playFabId,
                                                TestWorld::DefaultNow());
        const auto items = inventory.Items();
        return static_cast<int>(std::count_if(items.begin(), items.end(),
                                              [&](const auto& item) { return item.ItemId == itemId; }));
    }
    std::int32_t Balance(const std::string& code) {
        sandbox::PlayerInventoryStore inventory(sandbox.store(), sandbox.economy(), playFabId,
                                                TestWorld::DefaultNow());
        return inventory.Balances()[code];
    }
    // Writes the player's offer as {"Items":[{"packageName":...,"expiryDate":...}]}, under the key
    // that CurrentPackages reads back.
    void OfferPackages(const std::vector<std::pair<std::string, engine::UtcTime>>& packages) {
        Json items = Json::array();
        for (const auto& [name, end] : packages)
            items.push_back(Json{{"packageName", name}, {"expiryDate", engine::ToInvariantText(end)}});
        sandbox.store().SetData(playFabId, DataKind::ReadOnly, std::string(sandbox::kCurrentPackagesKey),
                                engine::DumpJson(Json{{"Items", items}}), "Private", TestWorld::DefaultNow());
    }
    // Returns the raw stored text, so comparing before and after also catches a rewrite that only
    // changes the formatting. A missing value reads as "".
    std::string CurrentPackages() {
        const auto stored =
            sandbox.store().GetValue(playFabId, DataKind::ReadOnly, sandbox::kCurrentPackagesKey);
        return stored ? stored->Value : std::string();
    }
    // The document is keyed by the skin's id, not by the id of the pack that is paid for.
    void SetStock(const std::string& skinId, int remaining) {
        world.documents().Set("ItemsDropRate", skinId, Json{{"remainItems", remaining}});
    }
    // A missing document gives nullopt and a missing field gives -1. Neither can equal an expected
    // stock here, since those are never below 0.
    std::optional<int> Stock(const std::string& skinId) {
        const auto document = world.documents().Read("ItemsDropRate", skinId);
        return document ? std::optional<int>(document->value("remainItems", -1)) : std::nullopt;
    }
};

TEST_F(PurchaseFunctionsTest, APaymentGrantsTheItemWithItsBundleAndKeepsAReceipt) {
    // Taken before paying, because a new player may already hold gems; the checks below measure
    // the change, not the total.
    const std::int32_t gems = Balance("GM");
    EXPECT_EQ(Pay("knight.deal"), std::nullopt);
    EXPECT_EQ(Owned("knight.deal"), 1);
    EXPECT_EQ(Balance("GM"), gems + 100);
    const auto receipts = sandbox.store().GetValue(playFabId, DataKind::Internal, sandbox::kReceiptsKey);
    ASSERT_TRUE(receipts);
    const Json stored = Json::parse(receipts->Value);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["productId"], "knight.deal");
    // Pay passes no catalogue, so this name was found by looking up the product. Grant has to name
    // a catalogue as well.
    EXPECT_EQ(stored[0]["catalog"], "Hot Deals");
    // Paying only records the receipt; it stays open until one of the grant functions redeems it.
    EXPECT_EQ(stored[0]["redeemed"], false);

    // Refused, granting nothing: a transaction seen before, a product no catalogue sells, no player.
    EXPECT_TRUE(sandbox::RecordRealMoneyPurchase(sandbox, playFabId, "knight.deal", "t-1"));
    // This attempt gets the fresh id "t-2", so a repeated transaction cannot be the reason for the
    // refusal.
    EXPECT_TRUE(Pay("no.such.pack"));
    // The id "t-9" is unused and the product is real, which leaves the empty player as the cause.
    EXPECT_TRUE(sandbox::RecordRealMoneyPurchase(sandbox, "", "knight.deal", "t-9"));
    // Checked once after all three refusals: any of them granting something would move the item
    // count or the gems.
    EXPECT_EQ(Owned("knight.deal"), 1);
    EXPECT_EQ(Balance("GM"), gems + 100);
}

// Every refusal leaves the player, the offer and the stock as they were, and nothing is ever granted twice.
TEST_F(PurchaseFunctionsTest, TheGrantsRedeemAReceiptOnceAndRefuseWithTheirReasons) {
    const engine::UtcTime now = TestWorld::DefaultNow();
    struct Case {
        const char* what;
        std::string_view function;
        const char* itemId;
        const char* catalog;
        bool paid;                // a receipt is recorded first
        bool redeemFirst;         // and redeemed by an earlier grant
        bool expired;             // the package ended before the receipt
        int stock;                // the skin's stock before the grant
        std::string_view refusal; // "" for a grant
    };
    // The two skin cases with an open receipt fix the stock limit from both sides: 6 sells and
    // leaves 5, while 5 is refused. A skin is paid for as "skinpack.tamberlow.mythic", but the
    // item granted and the stock counted are "skin.tamberlow.mythic".
    const std::vector<Case> cases{
        {"a hot deal", sandbox::kGrantExtraJsonItems, "knight.deal", "Hot Deals", true, false, false, 0, ""},
        {"a hot deal without a receipt", sandbox::kGrantExtraJsonItems, "knight.deal", "Hot Deals", false,
         false, false, 0, sandbox::kNoReceipt},
        {"a hot deal redeemed already", sandbox::kGrantExtraJsonItems, "knight.deal", "Hot Deals", true, true,
         false, 0, sandbox::kNoReceipt},
        {"an expired hot deal", sandbox::kGrantExtraJsonItems, "knight.deal", "Hot Deals", true, false, true,
         0, sandbox::kPackageNotOnOffer},
        {"a skin", sandbox::kBuyMythicSkin, "skinpack.tamberlow.mythic", "Skin", true, false, false, 6, ""},
        {"a skin without a receipt", sandbox::kBuyMythicSkin, "skinpack.tamberlow.mythic", "Skin", false,
         false, false, 12, sandbox::kNoReceipt},
        {"a skin redeemed already", sandbox::kBuyMythicSkin, "skinpack.tamberlow.mythic", "Skin", true, true,
         false, 12, sandbox::kNoReceipt},
        {"a skin at the floor", sandbox::kBuyMythicSkin, "skinpack.tamberlow.mythic", "Skin", true, false,
         false, 5, sandbox::kSkinSoldOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on its own player.
        ticket = GuestSession(sandbox, std::string("phone-") + c.what);
        // The helpers read ticket and playFabId from the fixture, so both must be switched
        // together or a grant and its checks would concern different players.
        playFabId = sandbox.PlayerOfSession(ticket).value_or("");
        // An expired offer ended an hour before the backend's time and a live one has two hours
        // left. Skin cases get the offer too, which shows that their grant leaves it alone.
        OfferPackages(
            {{"knight.deal", c.expired ? now - std::chrono::hours(1) : now + std::chrono::hours(2)}});
        SetStock("skin.tamberlow.mythic", c.stock);
        if (c.paid)
            ASSERT_EQ(Pay(c.itemId), std::nullopt);
        if (c.redeemFirst) {
            ASSERT_EQ(Grant(c.function, c.itemId, c.catalog), "");
            // The earlier grant took one from the stock, 12 to 11 for a skin. Setting it back to
            // 12 makes the later comparison measure the second grant alone.
            SetStock("skin.tamberlow.mythic", c.stock);
        }
        // The counts are taken after the payment and any earlier grant, because both can add items
        // of their own.
        const int swords = Owned("Sword_Common");
        const int skins = Owned("skin.tamberlow.mythic");
        // For a deal redeemed earlier this is already the emptied list. That case still expects
        // kNoReceipt and not kPackageNotOnOffer, so the receipt has to be checked before the
        // offer.
        const std::string offer = CurrentPackages();

        EXPECT_EQ(Grant(c.function, c.itemId, c.catalog), c.refusal);
        const bool granted = c.refusal.empty();
        const bool deal = c.function == sandbox::kGrantExtraJsonItems;
        // Each grant may change only its own goods: a deal adds one sword and no skin, a skin adds
        // one skin and no sword, and a refusal adds neither.
        EXPECT_EQ(Owned("Sword_Common"), swords + (granted && deal ? 1 : 0));
        EXPECT_EQ(Owned("skin.tamberlow.mythic"), skins + (granted && !deal ? 1 : 0));
        // Only a granted skin lowers the stock. Hot deals start from 0 and must stay there.
        EXPECT_EQ(Stock("skin.tamberlow.mythic"), c.stock - (granted && !deal ? 1 : 0));
        if (granted && deal)
            EXPECT_EQ(CurrentPackages(), R"({"Items":[]})");
        else
            EXPECT_EQ(CurrentPackages(), offer);
        // A second grant of the same receipt is refused.
        if (granted)
            EXPECT_EQ(Grant(c.function, c.itemId, c.catalog), sandbox::kNoReceipt);
    }
}

TEST_F(PurchaseFunctionsTest, AMalformedArgumentIsAScriptError) {
    // In turn: no argument, a number, text that does not parse, and text that parses but lacks the
    // amount that Grant sends.
    for (const Json& argument :
         {Json(), Json(5), Json("not json"), Json(R"({"itemId":"knight.deal","catalog":"Skin"})")}) {
        SCOPED_TRACE(engine::DumpJson(argument));
        auto reply = sandbox.ExecuteFunction(
            ticket,
            ExecuteFunctionRequest{std::string(sandbox::kGrantExtraJsonItems),
                                   argument.is_null() ? std::nullopt : std::optional<Json>(argument), false});
        // The call itself succeeds even when the script fails; the failure is carried in the
        // reply's Error field.
        ASSERT_TRUE(reply.ok());
        EXPECT_TRUE(reply.value().Error.has_value());
    }
}

} // namespace
} // namespace sandbox_test
