// The town shop's three purchase functions of the sandbox, called directly over the repository's
// content: each charges exactly the price the client's rule gives, grants the copies, and refuses as a
// result without changing anything; a limited sale lowers its stock document and moves its halving.
#include "SandboxTestSupport.h"

#include "engine/Json.h"
#include "protocol/PlayerRecords.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TownShopFunctions.h"

#include <map>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteFunctionRequest;
using sandbox::DataKind;

struct TownShopFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");
    std::string playFabId = sandbox.PlayerOfSession(ticket).value_or("");

    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId,
                                             SandboxBackend::Now());
    }
    // The refusal's message; "" for a purchase that went through.
    std::string Buy(std::string_view function, const std::string& itemId, const std::string& catalog,
                    std::int32_t amount) {
        const Json request{{"itemId", itemId}, {"catalog", catalog}, {"amount", amount}};
        auto reply = sandbox.ExecuteFunction(
            ticket, ExecuteFunctionRequest{std::string(function), Json(engine::DumpJson(request)), false});
        EXPECT_TRUE(reply.ok());
        if (!reply.ok())
            return "no reply";
        EXPECT_FALSE(reply.value().Error.has_value());
        return RefusalOf(reply.value().FunctionResult);
    }
    void SetBalance(const char* code, std::int32_t amount) {
        auto inventory = Inventory();
        const std::int32_t now = inventory.Balances().at(code);
        if (now > 0)
            ASSERT_TRUE(inventory.SubtractCurrency(code, now).ok());
        if (amount > 0)
            ASSERT_TRUE(inventory.AddCurrency(code, amount).ok());
    }
    std::int32_t Balance(const char* code) { return Inventory().Balances().at(code); }
    std::int32_t Owned(const std::string& itemId) {
        std::int32_t count = 0;
        for (const auto& item : Inventory().Items())
            if (item.ItemId == itemId)
                count += item.RemainingUses.value_or(1);
        return count;
    }
    void SetDiscount(float nftDiscount) {
        protocol::VIP vip;
        vip.level = 2;
        vip.nftDiscount = nftDiscount;
        sandbox.store().SetData(playFabId, DataKind::ReadOnly, "Vip", engine::WriteRecord(vip), "Private",
                                {});
    }
    Json Stock(const std::string& itemId) {
        return world.documents().Read(std::string(sandbox::kDropRateCollection), itemId).value_or(Json());
    }
};

// Each purchase against the prices the client shows (worked out by hand from the stock and the rule).
TEST_F(TownShopFunctionsTest, EachPurchaseChargesWhatTheRuleGivesAndGrantsTheCopies) {
    struct Case {
        const char* what;
        std::string_view function;
        const char* itemId;
        std::int32_t amount;
        float discount;
        const char* code;
        std::int32_t charged;
    };
    const std::vector<Case> cases{
        // Sword_Common sells at the catalogue's 250 gold and has a drop document at halving 0.
        {"store, no discount", sandbox::kBuyItemFromShop, "Sword_Common", 3, 0, "GD", 750},
        {"store, 10% off by the drop document", sandbox::kBuyItemFromShop, "Sword_Common", 2, 10, "GD", 450},
        // Axe_Rare's last non-zero price is 45 gems; halving 2 triples it.
        {"store, last price, halving 2", sandbox::kBuyItemFromShop, "Axe_Rare", 1, 0, "GM", 135},
        // Staff_Epic has no drop document: base price, no discount.
        {"store without a drop document", sandbox::kBuyItemFromShop, "Staff_Epic", 2, 25, "RN", 240},
        // Axe_Rare of "EnjinTownShop": 2000 gold, halving 2, 5% off: 6000 then 5700.
        {"limited", sandbox::kBuyEnjinItemFromShop, "Axe_Rare", 1, 5, "GD", 5700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDiscount(c.discount);
        SetBalance(c.code, 10000);
        const std::int32_t before = Owned(c.itemId);
        EXPECT_EQ(Buy(c.function, c.itemId, "Weapons", c.amount), "");
        EXPECT_EQ(Balance(c.code), 10000 - c.charged);
        EXPECT_EQ(Owned(c.itemId), before + c.amount);
    }
}

TEST_F(TownShopFunctionsTest, RefusalsAreResultsThatChangeNothing) {
    SetBalance("GD", 749);
    SetBalance("GM", 10000);
    struct Case {
        const char* what;
        std::string_view function;
        const char* itemId;
        const char* catalog;
        std::int32_t amount;
        std::string_view refusal;
    };
    const std::vector<Case> cases{
        {"funds one short", sandbox::kBuyItemFromShop, "Sword_Common", "Weapons", 3,
         sandbox::kNotEnoughFunds},
        {"no copies", sandbox::kBuyItemFromShop, "Sword_Common", "Weapons", 0, sandbox::kBadQuantity},
        {"more than ten", sandbox::kBuyItemFromShop, "Sword_Common", "Weapons", 11, sandbox::kBadQuantity},
        {"not in that store", sandbox::kBuyItemFromShop, "Ring_Common", "Weapons", 1, sandbox::kNotOnSale},
        {"not a limited item", sandbox::kBuyEnjinItemFromShop, "Sword_Common", "Weapons", 1,
         sandbox::kNotOnSale},
        {"not a boss item", sandbox::kBuyBossItemFromShop, "Sword_Common", "Weapons", 1, sandbox::kNotOnSale},
        // Bow_Legendary has 3 left.
        {"more than are left", sandbox::kBuyEnjinItemFromShop, "Bow_Legendary", "Weapons", 4,
         sandbox::kNotEnoughLeft},
        // Staff_Epic costs 150 boss tokens; the player has none.
        {"no boss tokens", sandbox::kBuyBossItemFromShop, "Staff_Epic", "Weapons", 1,
         sandbox::kNotEnoughFunds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Buy(c.function, c.itemId, c.catalog, c.amount), c.refusal);
        EXPECT_EQ(Balance("GD"), 749);
        EXPECT_EQ(Balance("GM"), 10000);
        EXPECT_EQ(Owned(c.itemId), 0);
    }
    EXPECT_EQ(Stock("Bow_Legendary").value("remainItems", 0), 3);

    // An argument that is no BuyRequest is a script error, not a refusal.
    auto reply = sandbox.ExecuteFunction(
        ticket, ExecuteFunctionRequest{std::string(sandbox::kBuyItemFromShop), Json("not a record"), false});
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply.value().Error.has_value());
}

TEST_F(TownShopFunctionsTest, ALimitedSaleLowersItsStockAndMovesItsHalving) {
    SetBalance("GM", 100000);
    // Bow_Legendary: 3 of 10 left at halving 4, 500 gems each: 500 x 5 = 2500.
    EXPECT_EQ(Buy(sandbox::kBuyEnjinItemFromShop, "Bow_Legendary", "Weapons", 2), "");
    EXPECT_EQ(Balance("GM"), 100000 - 5000);
    EXPECT_EQ(Stock("Bow_Legendary").value("remainItems", -1), 1);
    EXPECT_EQ(Stock("Bow_Legendary").value("currentHalving", -1), 4); // 1 > 10 / 2^5
    EXPECT_EQ(Buy(sandbox::kBuyEnjinItemFromShop, "Bow_Legendary", "Weapons", 1), "");
    EXPECT_EQ(Stock("Bow_Legendary").value("remainItems", -1), 0);
    EXPECT_EQ(Stock("Bow_Legendary").value("currentHalving", -1), 5); // 0 <= 10 / 2^5
    EXPECT_EQ(Stock("Bow_Legendary").value("totalItems", -1), 10);
    EXPECT_EQ(Buy(sandbox::kBuyEnjinItemFromShop, "Bow_Legendary", "Weapons", 1), sandbox::kNotEnoughLeft);

    // Axe_Rare: 37 of 120 at halving 2 -> the next step comes at 15 left.
    SetBalance("GD", 100000);
    EXPECT_EQ(Buy(sandbox::kBuyEnjinItemFromShop, "Axe_Rare", "Weapons", 10), "");
    EXPECT_EQ(Stock("Axe_Rare").value("remainItems", -1), 27);
    EXPECT_EQ(Stock("Axe_Rare").value("currentHalving", -1), 2);
}

TEST_F(TownShopFunctionsTest, BossItemsArePaidFromOneTokenEntry) {
    // Staff_Epic: 150 boss tokens (its price text BT150; it has no drop document).
    for (int i = 0; i < 149; ++i)
        ASSERT_TRUE(Inventory().GrantItem("Events", "Boss Token").ok());
    EXPECT_EQ(Buy(sandbox::kBuyBossItemFromShop, "Staff_Epic", "Weapons", 1), sandbox::kNotEnoughFunds);
    EXPECT_EQ(Owned("Boss Token"), 149);
    ASSERT_TRUE(Inventory().GrantItem("Events", "Boss Token").ok());
    EXPECT_EQ(Buy(sandbox::kBuyBossItemFromShop, "Staff_Epic", "Weapons", 1), "");
    EXPECT_EQ(Owned("Boss Token"), 0);
    EXPECT_EQ(Owned("Staff_Epic"), 1);
}

} // namespace
} // namespace sandbox_test
