// The underworld's and the sanctum's cloud code over the repository's content, as the seeded "veteran"
// holds it (40 orbs, 30 spirit coins, 2 sanctum keys, nothing cleared): the level purchase, the two
// admission rows, the sanctum shop and the pass claims, each refusal leaving everything as it was.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/UnderworldFunctions.h"

#include <chrono>
#include <map>

namespace sandbox_test {
namespace {

using namespace std::chrono_literals;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using protocol::GameMode;
using sandbox::DataKind;

// Runs the underworld and sanctum scripts as a signed-in player and checks both the answer and
// what was left behind. Signing in gives a ticket, and the ticket gives the player id. Purchases
// and claims go in through Script or Function by ticket, while admissions run by player id through
// RunAs. The outcome is then read back from the inventory or straight from the store, which tests
// also write to in order to set up progress they have not played for. Members are initialised in
// the order they stand, so world must come before sandbox, and sandbox before ticket and player.
struct UnderworldFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox, "veteran", "orrindale");
    std::string player = sandbox.PlayerOfSession(ticket).value_or("");

    // A refusal by the script still arrives as a successful reply, with the refusal inside
    // FunctionResult for RefusalOf to read. Only a failed call counts as a test failure here, and
    // it then yields no value.
    std::optional<Json> Script(std::string_view name, Json argument) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value().FunctionResult : std::nullopt;
    }
    // The same contract as Script over the other entry point, ExecuteFunction, which the sanctum
    // shop and the pass claims are called through.
    std::optional<Json> Function(std::string_view name, Json argument) {
        auto reply =
            sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{std::string(name), std::move(argument)});
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value().FunctionResult : std::nullopt;
    }
    // Adds up the stacks of one item id, an item without a use count being worth 1. An item not
    // held has no key, so reading it with [] gives 0 while count tells an absent item from one at
    // 0 uses.
    std::map<std::string, int> Uses() {
        std::map<std::string, int> held;
        const auto inventory = sandbox.GetUserInventory(ticket);
        for (const auto& item : inventory.value().Inventory)
            held[item.ItemId] += item.RemainingUses.value_or(1);
        return held;
    }
    // A currency the player has no entry for reads as 0 rather than throwing from at.
    int Balance(const std::string& code) {
        const auto inventory = sandbox.GetUserInventory(ticket);
        const auto& balances = inventory.value().VirtualCurrency;
        return balances.count(code) ? balances.at(code) : 0;
    }
    // Moves the service's clock (and signs in again, a session lasting a day).
    void At(engine::UtcTime now) {
        // The clock moves before the sign-in so that the new session starts at the new time. In
        // the other order a jump of 48 hours would outlast the session just opened. The player id
        // stays valid, the account being the same.
        world.engine().clock().system().SetUtcNow(now);
        ticket = SignIn(sandbox, "veteran", "orrindale");
    }
    // A missing key and a stored empty text both read as "", so a test that must tell them apart
    // has to ask the store itself.
    std::string User(std::string_view key) {
        const auto stored = sandbox.store().GetValue(player, DataKind::User, key);
        return stored ? stored->Value : std::string();
    }
    // Gives a parsed copy, or null JSON before anything is stored. Changes to the copy reach the
    // player only through SetEntry.
    Json Entry() {
        const auto stored = sandbox.store().GetValue(player, DataKind::ReadOnly, sandbox::kSanctumEntryKey);
        return stored ? Json::parse(stored->Value) : Json();
    }
    // Replaces the whole document, so a caller that wants to change one field starts from Entry()
    // and writes all of it back.
    void SetEntry(const Json& entry) {
        sandbox.store().SetData(player, DataKind::ReadOnly, sandbox::kSanctumEntryKey, entry.dump(),
                                "Private", {});
    }
    // The admission of a battle of mode at level, as "StartGameDev" asks it: admitted or the refusal.
    std::string Admit(GameMode mode, std::int32_t level) {
        // Filled by reference from inside the lambda, because the function's own outcome is the
        // same plain true for both answers.
        std::string refusal;
        sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
            // Not a mere question for the sanctum: an admitted call uses up one of the day's
            // entries, so the number of Admit calls in a test matters.
            auto admitted = sandbox.admission().Admit(context, protocol::GameServerRequest{level, mode});
            refusal = admitted ? "admitted" : admitted.error();
            return sandbox::FunctionOutcome::Value(Json(true));
        });
        return refusal;
    }
};

// Follows the orbs through the whole test: 40 at the start, 35 after level 1, 19 after the
// consumption, 20 after the grant and none after level 4. Each step builds on the balance the one
// before left, so the steps cannot be reordered.
TEST_F(UnderworldFunctionsTest, OnlyTheNextLevelIsSoldAndOnlyForEnoughOrbs) {
    // Level 1 costs 5 orbs, level 2 costs 10 (the repository's "UnderworldInformation").
    struct Case {
        Json level;
        std::string_view refusal;
    };
    // With nothing cleared the next level is 1. Level 2 exists but is not next, while 0 and 6 lie
    // outside the levels, hence the two different refusals.
    for (const Case& c :
         {Case{2, sandbox::kNotNextLevel}, Case{0, sandbox::kNoSuchLevel}, Case{6, sandbox::kNoSuchLevel}}) {
        SCOPED_TRACE(c.level.dump());
        EXPECT_EQ(RefusalOf(Script(sandbox::kUnlockPuzzleLevelDebug, c.level)), c.refusal);
    }
    EXPECT_EQ(Uses()["Underworld Orb"], 40);
    // Level 1 is closed as well until it is bought: being next in line is not enough to be
    // admitted.
    EXPECT_EQ(Admit(GameMode::Underworld, 1), sandbox::kUnderworldLevelClosed);

    const auto bought = Script(sandbox::kUnlockPuzzleLevelDebug, 1);
    EXPECT_EQ(RefusalOf(bought), "");
    ASSERT_TRUE(bought && bought->is_string());
    EXPECT_EQ(Uses()["Underworld Orb"], 35);
    // The purchase is remembered as the text "true", not as a JSON value or a level number.
    EXPECT_EQ(User("PuzzleUnlock"), "true");
    EXPECT_EQ(RefusalOf(Script(sandbox::kUnlockPuzzleLevelDebug, 1)), sandbox::kLevelBoughtAlready);
    EXPECT_EQ(Uses()["Underworld Orb"], 35);

    // The admission: the bought level and the cleared ones, nothing further, nothing below 1.
    EXPECT_EQ(Admit(GameMode::Underworld, 1), "admitted");
    EXPECT_EQ(Admit(GameMode::Underworld, 2), sandbox::kUnderworldLevelClosed);
    // Stands in for three won battles with no purchase open. Levels 1 to 3 then count as cleared,
    // and level 4 becomes the next one for sale, though it stays closed until bought.
    sandbox.store().SetData(player, DataKind::User, "PuzzleProcess", "3", "Private", {});
    sandbox.store().SetData(player, DataKind::User, "PuzzleUnlock", "false", "Private", {});
    for (std::int32_t level : {1, 3})
        EXPECT_EQ(Admit(GameMode::Underworld, level), "admitted") << level;
    for (std::int32_t level : {0, 4, 5})
        EXPECT_EQ(Admit(GameMode::Underworld, level), sandbox::kUnderworldLevelClosed) << level;

    // Level 4 costs 20: exactly 20 orbs buy it, 19 do not.
    auto inventory = sandbox.GetUserInventory(ticket).value().Inventory;
    // ConsumeItem takes the id of the held stack, not the item's name, so the stack has to be
    // looked up first.
    const auto orbs = std::find_if(inventory.begin(), inventory.end(),
                                   [](const auto& item) { return item.ItemId == sandbox::kOrbItem; });
    ASSERT_NE(orbs, inventory.end());
    ASSERT_TRUE(sandbox.ConsumeItem(ticket, orbs->ItemInstanceId, 16).ok()); // 19 left
    // The level is given as text here and as a number below; both forms are understood.
    EXPECT_EQ(RefusalOf(Script(sandbox::kUnlockPuzzleLevelDebug, "4")), sandbox::kNotEnoughOrbs);
    EXPECT_EQ(User("PuzzleUnlock"), "false");
    ASSERT_TRUE(sandbox.GetUserInventory(ticket).ok());
    sandbox.RunAs(player, [](sandbox::FunctionContext& context) {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // lambda must return an outcome.
        EXPECT_TRUE(context.inventory().GrantItem("Underworld", sandbox::kOrbItem).ok());
        return sandbox::FunctionOutcome::Value(Json(true));
    });
    EXPECT_EQ(RefusalOf(Script(sandbox::kUnlockPuzzleLevelDebug, 4)), "");
    // Spending the last orb removes the stack, where reading with [] would also accept a stack
    // left at 0 uses.
    EXPECT_EQ(Uses().count("Underworld Orb"), 0u);

    std::string scriptError;
    ExecuteCloudScriptRequest bad{std::string(sandbox::kUnlockPuzzleLevelDebug), Json("one")};
    // A word that is no number is not a refusal: the call itself succeeds, but the reply carries
    // no result at all.
    auto reply = sandbox.ExecuteCloudScript(ticket, bad);
    ASSERT_TRUE(reply.ok());
    EXPECT_FALSE(reply.value().FunctionResult);
}

TEST_F(UnderworldFunctionsTest, TheSanctumTakesThreeEntriesADayAndResetsByDayAndWeek) {
    // Saturday 2 January 2027, 10:00 UTC.
    const engine::UtcTime saturday = engine::FromInvariantText("1/2/2027 10:00:00 AM").value();
    // The clock can move here without a new sign-in, because Admit and Entry go by the player id
    // and not by the ticket.
    world.engine().clock().system().SetUtcNow(saturday);
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_EQ(Admit(GameMode::SanctumOfMysteries, 1), "admitted");
    EXPECT_EQ(Admit(GameMode::SanctumOfMysteries, 1), sandbox::kNoSanctumEntries);
    Json entry = Entry();
    EXPECT_EQ(entry["currentEntries"], 0);
    // The daily reset is the next midnight UTC and the weekly one the next Monday's, so from this
    // Saturday they fall one day apart.
    EXPECT_EQ(entry["resetTime"], "1/3/2027 12:00:00 AM");
    EXPECT_EQ(entry["weeklyResetTime"], "1/4/2027 12:00:00 AM");

    // The week's progress and claims survive the daily reset and go at the weekly one.
    entry["amountOfEntries"] = 4;
    entry["claimedPoints"] = Json::array({1});
    // currentEntries is written back as 0, so the admission on Sunday can only come from the daily
    // reset.
    SetEntry(entry);
    // 10:00 plus 14 hours is exactly the stored reset time, which shows that the reset applies at
    // that instant and not just after it.
    world.engine().clock().system().SetUtcNow(saturday + 14h); // Sunday 00:00
    EXPECT_EQ(Admit(GameMode::SanctumOfMysteries, 1), "admitted");
    entry = Entry();
    // The reset fills the entries to 3 and the admission just made takes one, leaving 2.
    EXPECT_EQ(entry["currentEntries"], 2);
    EXPECT_EQ(entry["amountOfEntries"], 4);
    EXPECT_EQ(entry["claimedPoints"], Json::array({1}));
    world.engine().clock().system().SetUtcNow(saturday + 38h); // Monday 00:00
    EXPECT_EQ(Admit(GameMode::SanctumOfMysteries, 1), "admitted");
    entry = Entry();
    EXPECT_EQ(entry["currentEntries"], 2);
    EXPECT_EQ(entry["amountOfEntries"], 0);
    EXPECT_EQ(entry["claimedPoints"], Json::array());
    // The next weekly reset is seven days after the one just reached, 4 January.
    EXPECT_EQ(entry["weeklyResetTime"], "1/11/2027 12:00:00 AM");
}

TEST_F(UnderworldFunctionsTest, TheSanctumShopSellsItsOffersForCurrenciesOrItemUses) {
    // The function takes its request as JSON text inside a JSON string, so the object is dumped
    // first and the text wrapped again.
    const auto buy = [&](const char* itemId, const char* catalog, int amount) {
        return Function(sandbox::kBuySOMShop,
                        Json(Json{{"itemId", itemId}, {"catalog", catalog}, {"amount", amount}}.dump()));
    };
    // An offer that is not in the shop exactly so: refused, nothing taken.
    EXPECT_EQ(RefusalOf(buy("GD", "Currencies", 501)), sandbox::kNoSuchOffer);
    EXPECT_EQ(RefusalOf(buy("Sword_Common", "Rings", 1)), sandbox::kNoSuchOffer);
    EXPECT_EQ(Uses()["SpiritCoin"], 30);

    const int gold = Balance("GD");
    const auto sold = buy("GD", "Currencies", 500); // 5 spirit coins
    ASSERT_EQ(RefusalOf(sold), "");
    // The answer is wrapped twice: the result is text holding an object, whose "result" is itself
    // JSON text.
    const auto body = engine::ParseJson(sold->get<std::string>()).value();
    // Both sides are parsed so that the order of the keys does not matter.
    EXPECT_EQ(
        Json::parse(body["result"].get<std::string>()),
        Json::parse(
            R"({"itemId":"GD","currencyCode":"SpiritCoin","catalog":"Currencies","itemPrice":5,"amount":500})"));
    EXPECT_EQ(Balance("GD"), gold + 500);
    EXPECT_EQ(Uses()["SpiritCoin"], 25);

    ASSERT_EQ(RefusalOf(buy("SpiritCoin", "Underworld", 10)), ""); // 3 orbs
    // The coins go 25 + 10 = 35, then 35 - 20 = 15 after the sword, which is too few for a second
    // one at 20.
    EXPECT_EQ(Uses()["SpiritCoin"], 35);
    EXPECT_EQ(Uses()["Underworld Orb"], 37);
    ASSERT_EQ(RefusalOf(buy("Sword_Common", "Weapons", 1)), ""); // 20 coins
    EXPECT_EQ(Uses()["Sword_Common"], 1);
    EXPECT_EQ(RefusalOf(buy("Sword_Common", "Weapons", 1)), sandbox::kSanctumFundsShort); // 15 left
    EXPECT_EQ(Uses()["SpiritCoin"], 15);
    EXPECT_EQ(Uses()["Sword_Common"], 1);
}

// Claims name a tier by its position from 0, sent as text, whereas claimedPoints keeps the level
// the tier is reached at. Position "1" is therefore the tier of level 3.
TEST_F(UnderworldFunctionsTest, APassTierIsClaimedOnceAndOnlyWhenReached) {
    // Tiers of the repository: levels 1 (SanctumKey), 3 (300 GD), 6 (10 GM), 10 (a sword).
    const engine::UtcTime now = engine::FromInvariantText("1/2/2027 10:00:00 AM").value();
    At(now);
    // Both reset times lie after the clock's time, so the entry counts as the current week's.
    // Three entries reach the tiers of levels 1 and 3 but not 6, and level 1 is already claimed.
    SetEntry(Json{{"currentEntries", 3},
                  {"resetTime", "1/3/2027 12:00:00 AM"},
                  {"weeklyResetTime", "1/4/2027 12:00:00 AM"},
                  {"amountOfEntries", 3},
                  {"claimedPoints", Json::array({1})}});
    struct Case {
        Json index;
        std::string_view refusal;
    };
    // Position 2 is the tier of level 6, not reached with 3 entries. The four tiers end at
    // position 3, so 4 and -1 name none.
    for (const Case& c : {Case{"0", sandbox::kTierClaimed}, Case{"2", sandbox::kTierNotReached},
                          Case{"4", sandbox::kNoSuchTier}, Case{"-1", sandbox::kNoSuchTier}}) {
        SCOPED_TRACE(c.index.dump());
        EXPECT_EQ(RefusalOf(Function(sandbox::kClaimSOMBattleItem, c.index)), c.refusal);
    }
    const int gold = Balance("GD");
    EXPECT_EQ(RefusalOf(Function(sandbox::kClaimSOMBattleItem, "1")), "");
    EXPECT_EQ(Balance("GD"), gold + 300);
    EXPECT_EQ(Entry()["claimedPoints"], Json::array({1, 3}));
    EXPECT_EQ(RefusalOf(Function(sandbox::kClaimSOMBattleItem, "1")), sandbox::kTierClaimed);
    EXPECT_EQ(Balance("GD"), gold + 300);

    // A week that has ended counts from nothing: last week's tiers are not claimable.
    At(now + 48h);
    // Monday 10:00 is past the weekly reset. Tier 0 was claimed last week, yet the answer is "not
    // reached" and not "claimed", so the old claims are gone along with the count.
    EXPECT_EQ(RefusalOf(Function(sandbox::kClaimSOMBattleItem, "0")), sandbox::kTierNotReached);
}

} // namespace
} // namespace sandbox_test
