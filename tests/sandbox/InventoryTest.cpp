// The sandbox's items and currencies: grants, consumption and expiry, regenerating balances on the
// virtual clock, catalogue and store reads, the refusals, malformed content, the profile record that
// follows the statistics, and one round trip through LocalBackend.
#include "SandboxTestSupport.h"

#include "platform/backend/BackendClient.h"
#include "protocol/CurrencyKeys.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

#include <chrono>

namespace sandbox_test {
namespace {

using namespace std::chrono;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::GetUserInventoryResult;
using platform::backend::ItemInstance;
using sandbox::DataKind;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using sandbox::PlayerInventoryStore;

// Ann's account content with the three economy sections replaced by small known ones, so the tests
// can count on exact prices and periods.
Json EconomyContent() {
    Json content = AnnContent();
    // GD has no recharge settings and stays put. FD gains one unit every 300 seconds and starts at
    // 28 of 30, which leaves room for just two units before it is full.
    content["currencies"] = Json::parse(R"({
        "GD": {"initial": 500},
        "FD": {"initial": 28, "rechargeSeconds": 300, "rechargeMax": 30}
    })");
    // The packages cover three kinds of consumable: one that lasts 3600 seconds, one with 3 uses
    // that stacks, and one with a single use that does not stack. The weapons have no Consumable
    // at all. The axe is priced in two currencies, one of which is not defined above.
    content["catalogs"] = Json::parse(R"({
        "Weapons": [
            {"ItemId": "Sword_Common", "ItemClass": "Weapons", "DisplayName": "Sword", "VirtualCurrencyPrices": {"GD": 250}},
            {"ItemId": "Axe_Rare", "DisplayName": "Axe", "VirtualCurrencyPrices": {"GM": 5, "GD": 900}}
        ],
        "Packages": [
            {"ItemId": "UnlimitedFood7d", "DisplayName": "Food", "Consumable": {"UsagePeriod": 3600}, "IsStackable": true},
            {"ItemId": "Potion", "DisplayName": "Potion", "Consumable": {"UsageCount": 3}, "IsStackable": true},
            {"ItemId": "AccountRename", "DisplayName": "Rename", "Consumable": {"UsageCount": 1}}
        ]
    })");
    // The first entry names no price and takes the catalogue's. The second sells the sword for 200
    // GD instead of the catalogue's 250.
    content["stores"] = Json::parse(R"({
        "Weapons": {"Armory": [{"ItemId": "Axe_Rare"}, {"ItemId": "Sword_Common", "VirtualCurrencyPrices": {"GD": 200}}]}
    })");
    return content;
}

// Tests change items and balances through PlayerInventoryStore and mostly read them back through
// the backend with a session ticket, so what is checked is what a client would receive. The
// members depend on each other in the order they are declared.
struct InventoryTest : ::testing::Test {
    TestWorld world{WithContent(EconomyContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);
    std::string ann = sandbox.PlayerOfSession(ticket).value_or("");

    // Takes a player id rather than a ticket, so no session is checked. The store is given the
    // current time when it is built; call this again after Advance instead of keeping an old one.
    PlayerInventoryStore Player(const std::string& playFabId) {
        return PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId, SandboxBackend::Now());
    }
    PlayerInventoryStore Ann() { return Player(ann); }
    // Moves the virtual system clock that SandboxBackend::Now() follows, so hours of expiry and
    // recharge pass without waiting.
    void Advance(seconds by) {
        auto& system = world.engine().clock().system();
        system.SetUtcNow(system.UtcNow() + by);
    }
    // A failed read records a test failure and returns an empty result, so the calling test can go
    // on without touching a missing value.
    GetUserInventoryResult Inventory() {
        auto reply = sandbox.GetUserInventory(ticket);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : GetUserInventoryResult{};
    }
    std::vector<std::string> ItemIds() {
        std::vector<std::string> ids;
        for (const ItemInstance& item : Inventory().Inventory)
            ids.push_back(item.ItemId);
        return ids;
    }
    // The default item returned on failure has an empty instance id; the failure itself is
    // recorded here, so tests need not check each grant.
    ItemInstance Grant(std::string_view version, std::string_view itemId,
                       const PlayerInventoryStore::CustomData& data = {}) {
        auto granted = Ann().GrantItem(version, itemId, data);
        EXPECT_TRUE(granted.ok()) << ErrorOf(granted);
        return granted.ok() ? granted.value() : ItemInstance{};
    }
};

TEST_F(InventoryTest, GrantsKeepTheirOrderAndStackableConsumablesJoinOneInstance) {
    // Two swords and two potion grants are interleaved, so joining and ordering are tested
    // together.
    const ItemInstance sword = Grant("Weapons", "Sword_Common", {{"ItemPrestige", "2"}});
    const ItemInstance potion = Grant("Packages", "Potion");
    const ItemInstance secondSword = Grant("Weapons", "Sword_Common");
    const ItemInstance morePotions = Grant("Packages", "Potion");

    EXPECT_NE(sword.ItemInstanceId, secondSword.ItemInstanceId); // not stackable: its own instance
    EXPECT_EQ(morePotions.ItemInstanceId, potion.ItemInstanceId);
    // Each grant adds the catalogue's 3 uses to the one instance: 3 + 3 = 6. The joined grant adds
    // no entry, so four grants leave three items.
    EXPECT_EQ(morePotions.RemainingUses, 6);
    EXPECT_EQ(ItemIds(), (std::vector<std::string>{"Sword_Common", "Potion", "Sword_Common"}));

    // The grant named only a catalogue, an item id and custom data. The display name and class
    // must therefore have been filled in from the catalogue.
    const ItemInstance read = Inventory().Inventory.front();
    EXPECT_EQ(read.ItemInstanceId, sword.ItemInstanceId);
    EXPECT_EQ(read.CatalogVersion, "Weapons");
    EXPECT_EQ(read.DisplayName, "Sword");
    EXPECT_EQ(read.ItemClass, "Weapons");
    // No value at all, as opposed to 0: the sword has no uses to count.
    EXPECT_FALSE(read.RemainingUses);
    EXPECT_EQ(read.PurchaseDate, SandboxBackend::Now());
    EXPECT_EQ(read.CustomData, (PlayerInventoryStore::CustomData{{"ItemPrestige", "2"}}));

    auto missing = Ann().GrantItem("Weapons", "Potion"); // in another catalogue
    EXPECT_EQ(ErrorOf(missing), "ItemNotFound");
    // The refused grant left nothing behind.
    EXPECT_EQ(Inventory().Inventory.size(), 3u);
}

TEST_F(InventoryTest, ConsumingUsesUpAnInstanceAndRefusesWhatItCannotTake) {
    const std::string potion = Grant("Packages", "Potion").ItemInstanceId;
    const std::string sword = Grant("Weapons", "Sword_Common").ItemInstanceId;
    const std::string bob = sandbox.PlayerOfSession(GuestSession(sandbox, "bob-device")).value_or("");
    // Granted to a second player so that an instance which exists, but belongs to someone else,
    // can be tried with Ann's ticket.
    const std::string bobsRename = Player(bob).GrantItem("Packages", "AccountRename").value().ItemInstanceId;

    struct Case {
        const char* what;
        std::string instance;
        std::int32_t count;
        const char* error;
    };
    // The potion has 3 uses, so 4 is one too many. Another player's item gets the same error as an
    // id that does not exist, so the answer does not reveal which it was.
    const Case refusals[] = {
        {"more uses than are left", potion, 4, "NoRemainingUses"},
        {"an item without uses", sword, 1, "NoRemainingUses"},
        {"another player's item", bobsRename, 1, "ItemNotOwned"},
        {"an unknown instance", "no-such-instance", 1, "ItemNotOwned"},
        {"no uses at all", potion, 0, "InvalidParams"},
        {"a negative count", potion, -1, "InvalidParams"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(sandbox.ConsumeItem(ticket, c.instance, c.count)), c.error);
    }
    // None of the refusals took a use, not even the request for 4, which could have taken the 3
    // there were.
    EXPECT_EQ(Inventory().Inventory.front().RemainingUses, 3);
    EXPECT_TRUE(Player(bob).FindItem(bobsRename));

    // Two of three uses leave 1, and the instance stays in place.
    auto first = sandbox.ConsumeItem(ticket, potion, 2);
    ASSERT_TRUE(first.ok()) << ErrorOf(first);
    EXPECT_EQ(first.value().ItemInstanceId, potion);
    EXPECT_EQ(first.value().RemainingUses, 1);
    auto last = sandbox.ConsumeItem(ticket, potion, 1);
    ASSERT_TRUE(last.ok()) << ErrorOf(last);
    // The reply still describes the instance with 0 uses, although the last use removes it from
    // the inventory. A further attempt is then refused as not owned, not as out of uses.
    EXPECT_EQ(last.value().RemainingUses, 0);
    EXPECT_EQ(ItemIds(), std::vector<std::string>{"Sword_Common"});
    EXPECT_EQ(ErrorOf(sandbox.ConsumeItem(ticket, potion, 1)), "ItemNotOwned");
}

TEST_F(InventoryTest, AUsagePeriodExpiresTheInstanceAndAStackedGrantExtendsIt) {
    // Kept as the fixed point that the later expirations are measured from.
    const engine::UtcTime start = SandboxBackend::Now();
    const ItemInstance food = Grant("Packages", "UnlimitedFood7d");
    // The usage period of 3600 seconds is one hour. An item limited by time carries no count of
    // uses.
    EXPECT_EQ(food.Expiration, start + hours(1));
    EXPECT_FALSE(food.RemainingUses);

    // Halfway through the first hour, so extending from the old expiration (start + 2 h) and from
    // now (start + 1 h 30 min) give different results.
    Advance(minutes(30));
    const ItemInstance extended = Grant("Packages", "UnlimitedFood7d");
    EXPECT_EQ(extended.ItemInstanceId, food.ItemInstanceId);
    EXPECT_EQ(extended.Expiration, start + hours(2)); // from the old expiration, not from now

    // 30 + 89 = 119 minutes after the start, one minute short of the extended expiration.
    Advance(minutes(89));
    EXPECT_EQ(ItemIds(), std::vector<std::string>{"UnlimitedFood7d"});
    Advance(minutes(1)); // exactly at the expiration it is gone
    EXPECT_TRUE(ItemIds().empty());
    // Expiry counts for changes as well as for reads: the instance can no longer be revoked.
    EXPECT_EQ(ErrorOf(Ann().RevokeItem(food.ItemInstanceId)), "ItemNotOwned");

    // A grant after expiry starts a new instance with a fresh period.
    const ItemInstance again = Grant("Packages", "UnlimitedFood7d");
    // The new id shows that the expired instance is not revived, and the period runs from the
    // moment of the grant.
    EXPECT_NE(again.ItemInstanceId, food.ItemInstanceId);
    EXPECT_EQ(again.Expiration, SandboxBackend::Now() + hours(1));
}

TEST_F(InventoryTest, CustomDataKeepsItsOrderAndRevokingRemovesTheInstance) {
    const std::string sword = Grant("Weapons", "Sword_Common", {{"ItemPrestige", "1"}}).ItemInstanceId;
    // Forged is passed first, yet ItemPrestige stays in front: a changed key keeps its place and a
    // new one goes to the end.
    auto changed = Ann().SetCustomData(sword, {{"Forged", "yes"}, {"ItemPrestige", "3"}});
    ASSERT_TRUE(changed.ok()) << ErrorOf(changed);
    EXPECT_EQ(Inventory().Inventory.front().CustomData,
              (PlayerInventoryStore::CustomData{{"ItemPrestige", "3"}, {"Forged", "yes"}}));
    ASSERT_TRUE(Ann().SetCustomData(sword, {{"ItemPrestige", ""}}).ok()); // an empty value removes the key
    EXPECT_EQ(Inventory().Inventory.front().CustomData,
              (PlayerInventoryStore::CustomData{{"Forged", "yes"}}));
    // An empty key is refused, while an empty value is a valid request to remove the key.
    EXPECT_EQ(ErrorOf(Ann().SetCustomData(sword, {{"", "x"}})), "InvalidParams");
    EXPECT_EQ(ErrorOf(Ann().SetCustomData("nope", {{"a", "b"}})), "ItemNotOwned");

    ASSERT_TRUE(Ann().RevokeItem(sword).ok());
    EXPECT_TRUE(ItemIds().empty());
    // Revoking is not repeatable: the second attempt finds no instance and fails.
    EXPECT_EQ(ErrorOf(Ann().RevokeItem(sword)), "ItemNotOwned");
}

TEST_F(InventoryTest, ARechargingCurrencyGrowsOnTheClockUpToItsMaximum) {
    struct Expected {
        std::int32_t food;
        std::int32_t secondsToRecharge;
    };
    // Each check reads the inventory once and compares the amount with the seconds left until the
    // next unit. The amount is worked out from the clock, so a test only has to advance time
    // between checks.
    const auto check = [&](Expected expected) {
        const GetUserInventoryResult inventory = Inventory();
        EXPECT_EQ(inventory.VirtualCurrency.at("FD"), expected.food);
        ASSERT_EQ(inventory.VirtualCurrencyRechargeTimes.count("FD"), 1u);
        const auto& recharge = inventory.VirtualCurrencyRechargeTimes.at("FD");
        EXPECT_EQ(recharge.RechargeMax, 30);
        EXPECT_EQ(recharge.SecondsToRecharge, expected.secondsToRecharge);
        EXPECT_EQ(inventory.VirtualCurrencyRechargeTimes.count("GD"), 0u); // gold does not recharge
    };
    check({28, 300}); // the first read starts the new account's balances
    EXPECT_EQ(Inventory().VirtualCurrency, (std::map<std::string, std::int32_t>{{"FD", 28}, {"GD", 500}}));
    // One second before the first unit is due, the balance is unchanged and 1 second remains.
    Advance(seconds(299));
    check({28, 1});
    // The 300th second brings the unit, and a full period starts for the next one.
    Advance(seconds(1));
    check({29, 300});
    // An hour would be 3600 / 300 = 12 units, but only one fits below the maximum of 30.
    Advance(hours(1));
    check({30, 0}); // full: nothing due

    // Spending from a full balance starts the recharge then; an earlier moment is not counted.
    ASSERT_EQ(Ann().SubtractCurrency("FD", 10).value(), 20);
    check({20, 300});
    // 450 seconds are one whole period and half of another: one unit is added, and 300 - 150 = 150
    // seconds remain. The remainder must not be lost when the unit is credited.
    Advance(seconds(450));
    check({21, 150});
    // Spending while it grows keeps the moment of the next unit.
    ASSERT_EQ(Ann().SubtractCurrency("FD", 1).value(), 20);
    check({20, 150});
    // A grant may lift it over the maximum; then it stops growing.
    ASSERT_EQ(Ann().AddCurrency("FD", 15).value(), 35);
    // Two hours would be 24 more units. The balance neither grows nor falls back to the maximum of
    // 30, and no recharge is due.
    Advance(hours(2));
    check({35, 0});
}

// Each refusal runs against the starting 500 GD.
TEST_F(InventoryTest, CurrencyChangesRefuseWhatTheBalanceCannotTake) {
    struct Case {
        const char* what;
        bool add;
        const char* code;
        std::int32_t amount;
        const char* error;
    };
    // The amounts sit at the edges: 501 is one more than the balance, and INT32_MAX on top of 500
    // would not fit in 32 bits. A negative amount is refused as well, since subtracting -5 would
    // otherwise add money.
    const Case cases[] = {
        {"more than the balance", false, "GD", 501, "InsufficientFunds"},
        {"a code the title lacks", true, "ZZ", 5, "InvalidVirtualCurrency"},
        {"a zero amount", true, "GD", 0, "InvalidParams"},
        {"a negative amount", false, "GD", -5, "InvalidParams"},
        {"past the largest balance", true, "GD", INT32_MAX, "InvalidParams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = c.add ? Ann().AddCurrency(c.code, c.amount) : Ann().SubtractCurrency(c.code, c.amount);
        EXPECT_EQ(ErrorOf(reply), c.error);
    }
    // Still the starting amount, so no refusal changed it. Spending exactly the whole balance is
    // allowed and leaves 0.
    EXPECT_EQ(Ann().Balances().at("GD"), 500);
    EXPECT_EQ(Ann().SubtractCurrency("GD", 500).value(), 0);
    EXPECT_EQ(Ann().AddCurrency("GD", 7).value(), 7);
    EXPECT_EQ(Inventory().VirtualCurrency.at("GD"), 7);
}

TEST_F(InventoryTest, AFailingFunctionUndoesItsGrantsAndSpending) {
    // Both changes have to succeed before the function fails on purpose. If either one failed, the
    // error would be "Unexpected" and the check for "Changed" below would catch it; otherwise the
    // test could pass with nothing to undo.
    sandbox.RegisterFunction("BuyAndFail", [](FunctionContext& context) {
        PlayerInventoryStore inventory = context.inventory();
        if (!inventory.SubtractCurrency("GD", 250).ok() ||
            !inventory.GrantItem("Weapons", "Sword_Common").ok())
            return FunctionOutcome::Fail("Unexpected", "the purchase did not go through");
        return FunctionOutcome::Fail("Changed", "the buyer changed their mind");
    });
    // Pays before granting, and passes the store's refusal on by name, so the caller sees the real
    // reason.
    sandbox.RegisterFunction("Buy", [](FunctionContext& context) {
        PlayerInventoryStore inventory = context.inventory();
        const auto paid = inventory.SubtractCurrency("GD", 250);
        if (!paid.ok())
            return FunctionOutcome::Fail(paid.error().name, paid.error().message);
        return FunctionOutcome::Value(inventory.GrantItem("Weapons", "Sword_Common").value().ItemInstanceId);
    });
    // The request itself succeeds; the function's failure travels inside the reply.
    auto failed = sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{"BuyAndFail", std::nullopt});
    ASSERT_TRUE(failed.ok() && failed.value().Error);
    EXPECT_EQ(failed.value().Error->Error, "Changed");
    // The sword is gone and the 250 GD are back, so the outcome of the function decides whether
    // its changes are kept.
    EXPECT_TRUE(ItemIds().empty());
    EXPECT_EQ(Inventory().VirtualCurrency.at("GD"), 500);

    // Two purchases at 250 GD use up the 500 exactly, so the third one finds a balance of 0.
    for (int i = 0; i < 2; ++i)
        ASSERT_FALSE(
            sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{"Buy", std::nullopt}).value().Error);
    auto broke = sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{"Buy", std::nullopt});
    ASSERT_TRUE(broke.ok() && broke.value().Error);
    EXPECT_EQ(broke.value().Error->Error, "InsufficientFunds");
    // The two earlier purchases stand: a failed call undoes its own changes, not those of calls
    // before it.
    EXPECT_EQ(ItemIds(), (std::vector<std::string>{"Sword_Common", "Sword_Common"}));
    EXPECT_EQ(Inventory().VirtualCurrency.at("GD"), 0);
}

TEST_F(InventoryTest, CataloguesAndStoresAnswerAsTheHostedServiceDoes) {
    auto weapons = sandbox.GetCatalogItems(ticket, "Weapons");
    ASSERT_TRUE(weapons.ok()) << ErrorOf(weapons);
    ASSERT_EQ(weapons.value().size(), 2u);
    EXPECT_EQ(weapons.value()[1].ItemId, "Axe_Rare");
    // The catalogue entry has no such field; the version is the name of the catalogue it is listed
    // under.
    EXPECT_EQ(weapons.value()[1].CatalogVersion, "Weapons");
    // Prices come as a list in the order of the content, GM before GD, and not sorted by code.
    EXPECT_EQ(weapons.value()[1].VirtualCurrencyPrices,
              (std::vector<std::pair<std::string, std::uint32_t>>{{"GM", 5}, {"GD", 900}}));
    // An unknown catalogue is a success with no items, unlike an unknown store, which is an error
    // further down.
    auto unknown = sandbox.GetCatalogItems(ticket, "NoSuchCatalogue");
    ASSERT_TRUE(unknown.ok());
    EXPECT_TRUE(unknown.value().empty());

    auto armory = sandbox.GetStoreItems(ticket, "Weapons", "Armory");
    ASSERT_TRUE(armory.ok()) << ErrorOf(armory);
    EXPECT_EQ(armory.value().StoreId, "Armory");
    ASSERT_EQ(armory.value().Store.size(), 2u);
    // The store names no price for the axe, so it shows both catalogue prices. The sword's own
    // price replaces the catalogue's 250 GD.
    EXPECT_EQ(armory.value().Store[0].VirtualCurrencyPrices, weapons.value()[1].VirtualCurrencyPrices);
    EXPECT_EQ(armory.value().Store[1].VirtualCurrencyPrices,
              (std::vector<std::pair<std::string, std::uint32_t>>{{"GD", 200}}));
    EXPECT_EQ(ErrorOf(sandbox.GetStoreItems(ticket, "Weapons", "Bazaar")), "StoreNotFound");
    // The store exists, but under Weapons. Catalogue and store id have to match together.
    EXPECT_EQ(ErrorOf(sandbox.GetStoreItems(ticket, "Packages", "Armory")), "StoreNotFound");
}

TEST_F(InventoryTest, EveryInventoryOperationNeedsASignedInPlayer) {
    // Covers both no ticket and one that was never issued. The ticket is checked ahead of the
    // arguments: the instance "x" does not exist either, but the answer is about the session.
    for (const char* bad : {"", "forged-ticket"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ErrorOf(sandbox.GetUserInventory(bad)), "NotAuthenticated");
        EXPECT_EQ(ErrorOf(sandbox.GetCatalogItems(bad, "Weapons")), "NotAuthenticated");
        EXPECT_EQ(ErrorOf(sandbox.GetStoreItems(bad, "Weapons", "Armory")), "NotAuthenticated");
        EXPECT_EQ(ErrorOf(sandbox.ConsumeItem(bad, "x", 1)), "NotAuthenticated");
    }
}

TEST_F(InventoryTest, TheStoredProfileFollowsLevelAndTrophies) {
    // Reads the record afresh on each call, so every check sees the effect of the latest
    // statistic.
    const auto profile = [&] {
        auto data = sandbox.GetUserData(ticket, {"Profile"}, std::nullopt);
        EXPECT_TRUE(data.ok() && data.value().size() == 1u);
        return data.ok() && !data.value().empty() ? data.value()[0].second
                                                  : platform::backend::UserDataRecord{};
    };
    // Written with values unlike the statistics set next, so a record that was not updated would
    // show.
    ASSERT_TRUE(
        sandbox.UpdateUserData(ticket, {{"Profile", R"({"playerName":"Ann","level":3,"trophies":10})"}})
            .ok());
    sandbox.store().SetStatistic(ann, "level", 7);
    // The statistic is spelled with a capital and the record's field without. Only this spelling
    // feeds the field, which is why the next line must leave 1300 alone.
    sandbox.store().SetStatistic(ann, "Trophies", 1300);
    sandbox.store().SetStatistic(ann, "trophies", 5); // another statistic: the record keeps its value
    EXPECT_EQ(Json::parse(profile().Value), Json::parse(R"({"playerName":"Ann","level":7,"trophies":1300})"));
    // Updating the record from a statistic keeps the permission it had.
    EXPECT_EQ(profile().Permission, "Private");

    // An unreadable record is left as it is, with a warning; the statistic is still written.
    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"Profile", "not a record"}}).ok());
    // Earlier messages are dropped, so the count below covers just the next statistic.
    world.log().Clear();
    sandbox.store().SetStatistic(ann, "level", 8);
    EXPECT_EQ(profile().Value, "not a record");
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Profile").size(), 1u);
    EXPECT_EQ(sandbox.store().GetStatistics(ann, {"level"}).at(0).Value, 8);
}

TEST(InventorySeedTest, SeededStatisticsReachTheSeededProfileAndKeepItsPermission) {
    Json content = AnnContent();
    // Only the statistic is changed in the content, so a level of 12 in the profile can only have
    // come from it.
    content["accounts"][0]["statistics"]["level"] = 12;
    TestWorld world{WithContent(content)};
    const std::string ticket = SignIn(world.sandbox());
    auto data = world.sandbox().GetUserData(ticket, {"Profile"}, std::nullopt);
    ASSERT_TRUE(data.ok() && data.value().size() == 1u);
    EXPECT_EQ(Json::parse(data.value()[0].second.Value)["level"], 12);
    // The seeded profile is public and stays so; compare the Private one that a player's own write
    // gives in the test above.
    EXPECT_EQ(data.value()[0].second.Permission, "Public");
}

TEST(InventoryContentTest, MalformedEconomyContentIsLoggedAndLeftOut) {
    // Good and bad entries are mixed in each section, to show that a bad one is dropped without
    // taking its valid neighbours along.
    Json content = Json::parse(R"({
        "currencies": {
            "GD": {"initial": 10}, "gold": {"initial": 1}, "FD": {"initial": 5, "rechargeSeconds": 60},
            "GM": {"initial": -3}, "RN": 7
        },
        "catalogs": {
            "Weapons": [{"ItemId": "Sword"}, {"DisplayName": "no id"}, {"ItemId": "Sword"},
                        {"ItemId": "Bad", "VirtualCurrencyPrices": {"GD": -1}}, 42],
            "Broken": {"ItemId": "x"}
        },
        "stores": {
            "Weapons": {"Armory": [{"ItemId": "Sword"}, {"ItemId": "Ghost"}], "Empty": "none"},
            "Nowhere": {"Shop": [{"ItemId": "Sword"}]}
        }
    })");
    TestWorld world{WithContent(content)};
    const sandbox::EconomyContent& economy = world.sandbox().economy();
    // Four of the five currencies fall out: "gold" for its code, FD for a recharge time without a
    // maximum, GM for a negative start and RN for not being an object.
    ASSERT_EQ(economy.currencies().size(), 1u);
    EXPECT_EQ(economy.currencies()[0].code, "GD");
    ASSERT_TRUE(economy.FindCatalog("Weapons"));
    // One sword remains. The entry without an id, the repeated id, the negative price and the bare
    // number are each left out.
    EXPECT_EQ(economy.FindCatalog("Weapons")->size(), 1u);
    EXPECT_FALSE(economy.FindCatalog("Broken"));
    ASSERT_TRUE(economy.FindStore("Weapons", "Armory"));
    // Ghost is dropped because its catalogue has no such item. A store under a catalogue that does
    // not exist is dropped whole.
    EXPECT_EQ(economy.FindStore("Weapons", "Armory")->size(), 1u);
    EXPECT_FALSE(economy.FindStore("Weapons", "Empty"));
    EXPECT_FALSE(economy.FindStore("Nowhere", "Shop"));
    // One warning for each thing left out: 4 currencies, 4 items and the Broken catalogue, then
    // Ghost, Empty and Nowhere, which makes 4 + 5 + 3 = 12.
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Sandbox content").size(), 12u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST(InventoryContentTest, SectionsOfTheWrongShapeAreIgnoredWhole) {
    TestWorld world{WithContent(Json::parse(R"({"currencies": [1], "catalogs": "x", "stores": 3})"))};
    EXPECT_TRUE(world.sandbox().economy().currencies().empty());
    // One warning for each section, however much it holds.
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Sandbox content").size(), 3u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST(InventoryContentTest, TheRepositoryContentHasEveryCurrencyAndTheCataloguesTheClientReads) {
    TestWorld world; // the content of assets/sandbox/
    // Content problems are logged and skipped, not thrown, so an entry with a mistake would simply
    // be missing. This check makes such a mistake fail the test.
    EXPECT_TRUE(world.log().Of(engine::LogType::Warning, "Sandbox content").empty());
    const sandbox::EconomyContent& economy = world.sandbox().economy();
    // Walks the protocol's own list, so a code added there fails here until the content defines
    // it.
    for (std::string_view code : protocol::kCurrencyCodes)
        EXPECT_TRUE(economy.FindCurrency(code)) << code;
    EXPECT_TRUE(economy.FindCurrency("FD")->Recharges());
    EXPECT_TRUE(economy.FindCurrency("MN")->Recharges());
    // A catalogue that is present but empty is not enough.
    for (const char* version : {"ProfilePictures", "ProfileFrames", "Emotes", "Events"})
        EXPECT_TRUE(economy.FindCatalog(version) && !economy.FindCatalog(version)->empty()) << version;
    // These ids are looked up by exact name, so renaming an item in the content breaks this check.
    for (const char* id : {"Sword_Common", "Axe_Rare", "Bow_Legendary", "Staff_Epic", "Sword_Common_M",
                           "Axe_Rare_M", "Bow_Legendary_M", "Staff_Epic_M"})
        EXPECT_TRUE(economy.FindItem("Weapons", id)) << id;
    for (const char* id : {"UnlimitedFood7d", "UnlimitedMines7d", "AccountRename"})
        EXPECT_TRUE(economy.FindItem("Packages", id)) << id;
}

TEST_F(InventoryTest, LocalBackendDeliversTheInventoryAndJournalsItsBody) {
    // Granted straight into the store before the login below, so the journal captured later has no
    // trace of it.
    const std::string rename = Grant("Packages", "AccountRename").ItemInstanceId;
    sandbox::LocalBackend& backend = world.backend();
    // The login needs a frame to complete. It runs before the sink is set, so its own lines are
    // not counted.
    backend.LoginWithPlayFab("ann", "secret1", {}, {});
    world.engine().RunFrames(1);
    std::vector<Json> lines;
    world.engine().journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });

    std::optional<GetUserInventoryResult> inventory;
    std::string consumeError;
    backend.GetUserInventory([&](const GetUserInventoryResult& result) { inventory = result; }, {});
    // The item has a single use and 2 are asked for, so this call has to end in the error
    // callback.
    backend.ConsumeItem(rename, 2, {},
                        [&](const platform::backend::BackendError& e) { consumeError = e.name; });
    // Callbacks never run inside the call that starts the operation; the answers to both calls
    // arrive with the next frame.
    EXPECT_FALSE(inventory);
    world.engine().RunFrames(1);
    ASSERT_TRUE(inventory);
    ASSERT_EQ(inventory->Inventory.size(), 1u);
    EXPECT_EQ(inventory->Inventory[0].ItemInstanceId, rename);
    EXPECT_EQ(inventory->VirtualCurrency.at("FD"), 28);
    EXPECT_EQ(consumeError, "NoRemainingUses");

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["argument"],
              Json::parse(R"({"ItemInstanceId":")" + rename + R"(","ConsumeCount":2})"));
    const Json& result = lines[2]["result"];
    EXPECT_EQ(result["Inventory"][0]["ItemId"], "AccountRename");
    // The journal holds the full body of the answer, including the one use that the refused
    // request left untouched.
    EXPECT_EQ(result["Inventory"][0]["RemainingUses"], 1);
    EXPECT_EQ(result["VirtualCurrency"], Json::parse(R"({"FD":28,"GD":500})"));
    EXPECT_EQ(result["VirtualCurrencyRechargeTimes"]["FD"]["SecondsToRecharge"], 300);
    EXPECT_EQ(lines[3]["error"]["name"], "NoRemainingUses");
}

} // namespace
} // namespace sandbox_test
