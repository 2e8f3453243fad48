// The sandbox's side of the exchange shop: the advert grants once per UTC day each, and the gem exchange
// bought in its store, refused for what the store does not ask or sell and for gems that fall short.
#include "SandboxTestSupport.h"

#include "sandbox/backend/AdvertFunctions.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>

namespace sandbox_test {
namespace {

using namespace std::chrono;
using platform::backend::ExecuteCloudScriptRequest;
using sandbox::DataKind;

// Builds a small content set and runs two kinds of calls for Ann against it: advert scripts that
// grant once per UTC day, and purchases from a named store. The starting balances and prices are
// fixed here so that the expected numbers can be worked out by hand. The fixture keeps the whole
// login result, since the session ticket makes the calls and the player id reads the stored data.
// Each test compares balances around a call, so a refusal that moved currency would show.
Json ExchangeContent() {
    Json content = AnnContent();
    // FD and MN start at their rechargeMax, so a grant has to be able to go above it: 30 FD and 10
    // more make 40.
    content["currencies"] = Json::parse(R"({"GD": {"initial": 0}, "GM": {"initial": 250},
        "FD": {"initial": 30, "rechargeSeconds": 300, "rechargeMax": 30}, "PK": {"initial": 0},
        "MN": {"initial": 5, "rechargeSeconds": 1800, "rechargeMax": 5}})");
    // Hidden_Common has a catalogue price but is missing from the store below, which lets a test
    // tell the two lists apart.
    content["catalogs"] = Json::parse(R"({"ExchangeShop": [
        {"ItemId": "BossKey_Boss", "VirtualCurrencyPrices": {"GM": 200}, "Bundle": {"BundledVirtualCurrencies": {"PK": 1}}},
        {"ItemId": "Hidden_Common", "VirtualCurrencyPrices": {"GM": 100}, "Bundle": {"BundledVirtualCurrencies": {"PK": 1}}}
    ]})");
    content["stores"] = Json::parse(R"({"ExchangeShop": {"Regular Exchange Shop": [
        {"ItemId": "BossKey_Boss", "VirtualCurrencyPrices": {"GM": 200}}]}})");
    return content;
}

struct ExchangeFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(ExchangeContent())};
    SandboxBackend& sandbox = world.sandbox();
    LoginResult ann = sandbox.LoginWithPlayFab("ann", "secret1").value();

    // Replaces the login as well as the time, so Run, Balance and UserValue must read the member
    // ann and not a copy taken earlier.
    void SetNow(engine::UtcTime now) {
        world.engine().clock().system().SetUtcNow(now);
        ann = sandbox.LoginWithPlayFab("ann", "secret1").value(); // a session lasts a day
    }
    // Folds the outcomes into one string: "failed: " for a call that did not go through, "error: "
    // for a script error, and otherwise the refusal text, which is empty for a success.
    std::string Run(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ann.SessionTicket, request);
        if (!reply.ok())
            return "failed: " + ErrorOf(reply);
        if (reply.value().Error)
            return "error: " + reply.value().Error->Error;
        return RefusalOf(reply.value().FunctionResult);
    }
    std::int32_t Balance(const std::string& code) {
        return sandbox.GetUserInventory(ann.SessionTicket).value().VirtualCurrency[code];
    }
    std::string UserValue(const std::string& key) {
        const auto stored = sandbox.store().GetValue(ann.PlayFabId, DataKind::User, key);
        return stored ? stored->Value : std::string();
    }
};

TEST_F(ExchangeFunctionsTest, EachAdvertGrantsOncePerUtcDay) {
    struct Case {
        std::string_view script;
        const char* code;
        std::int32_t amount;
    };
    const Case cases[] = {{sandbox::kGrantFoodForAD, "FD", 10}, {sandbox::kGrantMineTicketForAD, "MN", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // 23:50 and then 00:05 are only fifteen minutes apart but on two UTC days, so the limit
        // follows the calendar and not a span of 24 hours. The second case sets the clock back to
        // the 15th and still gets its grant, as each advert has its own limit.
        SetNow(sys_days(January / 15 / 2026) + hours(23) + minutes(50));
        const std::int32_t before = Balance(c.code);
        EXPECT_EQ(Run(c.script), "");
        EXPECT_EQ(Balance(c.code), before + c.amount);
        EXPECT_EQ(Run(c.script), sandbox::kAdvertUsedToday);
        EXPECT_EQ(Balance(c.code), before + c.amount);
        // Today's grant is already used, yet the answer is the argument error and not the refusal,
        // so the argument is checked first.
        EXPECT_EQ(Run(c.script, Json("x")), "error: InvalidArgument");
        SetNow(sys_days(January / 16 / 2026) + minutes(5));
        // Read afresh after the move, so that any recharge in between is not taken for part of the
        // grant.
        const std::int32_t nextDay = Balance(c.code);
        EXPECT_EQ(Run(c.script), "");
        EXPECT_EQ(Balance(c.code), nextDay + c.amount);
    }
    EXPECT_EQ(UserValue("FoodADWatched"), "true");
}

TEST_F(ExchangeFunctionsTest, TheExchangeStoreSellsOnlyAtItsPriceAndForGemsOwned) {
    struct Case {
        const char* what;
        const char* item;
        const char* currency;
        std::int32_t price;
        const char* error;
    };
    // Each row isolates one reason. Ann has no GD, yet paying in it gives InvalidParams and not
    // InsufficientFunds, so the price is matched before the balance. Hidden_Common is offered at
    // its right catalogue price and is still not found, because the store does not list it.
    const Case refusals[] = {
        {"another price", "BossKey_Boss", "GM", 100, "InvalidParams"},
        {"another currency", "BossKey_Boss", "GD", 200, "InvalidParams"},
        {"not in the store", "Hidden_Common", "GM", 100, "ItemNotFound"},
        {"not in the catalogue", "Dragon_Egg", "GM", 100, "ItemNotFound"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        const auto reply = sandbox.PurchaseItem(ann.SessionTicket, "ExchangeShop", c.item, c.currency,
                                                c.price, "Regular Exchange Shop");
        EXPECT_EQ(ErrorOf(reply), c.error);
        // A refusal must also carry a message. The condition keeps error() from being called on a
        // reply that succeeded, which the line above already reports.
        EXPECT_FALSE(reply.ok() ? false : reply.error().message.empty());
    }
    EXPECT_EQ(Balance("GM"), 250);
    EXPECT_EQ(Balance("PK"), 0);

    // Bought: the gems go and the bundle's key comes; then the gems fall short.
    EXPECT_TRUE(sandbox
                    .PurchaseItem(ann.SessionTicket, "ExchangeShop", "BossKey_Boss", "GM", 200,
                                  "Regular Exchange Shop")
                    .ok());
    // 250 less the price of 200 leaves 50, and the bundle pays out its single PK.
    EXPECT_EQ(Balance("GM"), 50);
    EXPECT_EQ(Balance("PK"), 1);
    EXPECT_EQ(ErrorOf(sandbox.PurchaseItem(ann.SessionTicket, "ExchangeShop", "BossKey_Boss", "GM", 200,
                                           "Regular Exchange Shop")),
              "InsufficientFunds");
    // 50 is less than 200, and the failed purchase neither takes the rest nor hands out a second
    // key.
    EXPECT_EQ(Balance("GM"), 50);
    EXPECT_EQ(Balance("PK"), 1);
}

} // namespace
} // namespace sandbox_test
