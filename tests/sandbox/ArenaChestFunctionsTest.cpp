// The arena chest functions over the repository's content: opening, skipping, claiming and the cooldown
// items, the refusals that change nothing, and the game server's arena writes (history and chest).
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "engine/JsonHelper.h"
#include "protocol/ArenaRecords.h"
#include "sandbox/backend/ArenaChestFunctions.h"
#include "sandbox/backend/ArenaChestSlots.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/LocalDocumentStore.h"
#include "sandbox/gameserver/BattleRewards.h"

#include <chrono>

namespace sandbox_test {
namespace {

using protocol::ArenaChest;
using protocol::ChestState;
using namespace std::chrono_literals;

// Members are initialised in the order they are declared, so the world must come before the
// sandbox, and the sandbox before the login that supplies the ticket and player id. Each test gets
// its own fixture and so its own world and player.
struct ArenaChestFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    LoginResult login = sandbox.LoginWithAndroidDeviceID("arena-device", true).value();
    std::string ticket = login.SessionTicket;
    std::string playFabId = login.PlayFabId;

    engine::UtcTime Now() { return world.engine().clock().system().UtcNow(); }
    // Moves the world's clock forward instead of waiting, so a chest that takes hours can be
    // followed in one test.
    void Pass(std::chrono::seconds time) {
        auto& system = world.engine().clock().system();
        system.SetUtcNow(system.UtcNow() + time);
    }
    // Made anew at each call with the current time, so a balance or item list is never taken from
    // a store object created before a function ran.
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId, Now());
    }
    std::int32_t Gems() { return Inventory().Balances()["GM"]; }
    // Reaches the wanted balance by adding or subtracting the difference: from 10 to 60 it adds
    // 50, and at the wanted amount it does nothing. A failing ASSERT in here leaves only this
    // helper, not the calling test.
    void SetGems(std::int32_t amount) {
        const std::int32_t now = Gems();
        if (amount > now)
            ASSERT_TRUE(Inventory().AddCurrency("GM", amount - now).ok());
        if (amount < now)
            ASSERT_TRUE(Inventory().SubtractCurrency("GM", now - amount).ok());
    }
    // Stores the list exactly as given, replacing the earlier one, so a test may work with fewer
    // than four slots.
    void SetSlots(const std::vector<ArenaChest>& slots) {
        sandbox::ArenaChestSlots::Save(sandbox.store(), playFabId, slots, Now());
    }
    std::vector<ArenaChest> Slots() {
        return sandbox::ArenaChestSlots::Load(sandbox.store(), playFabId, Now()).value();
    }
    // The moment is stored as text. For an opening chest it is the time at which the chest becomes
    // ready, not a length of time.
    ArenaChest Slot(std::string chestId, ChestState state, engine::UtcTime moment) {
        return ArenaChest{std::move(chestId), state, engine::ToInvariantText(moment)};
    }
    // The function's result: the ResponseBody text read as JSON; null for a function error.
    Json Call(std::string_view name, std::optional<Json> argument) {
        platform::backend::ExecuteFunctionRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteFunction(ticket, request);
        // A failed request is a test failure, while a reply without a result is a legitimate
        // outcome that returns null and is left for the caller to judge.
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        if (!reply.ok() || !reply.value().FunctionResult)
            return Json();
        return Json::parse(reply.value().FunctionResult->get<std::string>());
    }
    // Remaining stock of an item, as the drop-rate document in the document store has it.
    std::int64_t Stock(const std::string& itemId) {
        return world.documents().Read("ItemsDropRate", itemId).value()["remainItems"].get<std::int64_t>();
    }
    // Adds up all entries with this id, since the same item can be held in several. An entry
    // without a use count is a single item and counts as one.
    std::size_t Owned(const std::string& itemId) {
        std::size_t count = 0;
        for (const auto& item : Inventory().Items())
            if (item.ItemId == itemId)
                count += static_cast<std::size_t>(item.RemainingUses.value_or(1)); // a stack counts its uses
        return count;
    }
};

TEST_F(ArenaChestFunctionsTest, AChestOpensIsSkippedForItsMinutesAndIsClaimedOnce) {
    // No key: four empty slots.
    EXPECT_EQ(Slots().size(), 4u);
    EXPECT_EQ(Slots()[0].chestState, ChestState::Empty);
    SetSlots({Slot("WoodenChest", ChestState::Idle, Now()), Slot("", ChestState::Empty, Now())});

    const Json opened = Call(sandbox::kOpenChest, Json("0"));
    EXPECT_EQ(opened["error"], false);
    ASSERT_EQ(Slots()[0].chestState, ChestState::Opening);
    // Opening a wooden chest sets its ready time 180 minutes ahead. The expected value is floored
    // because the stored text carries whole seconds.
    EXPECT_EQ(engine::FromInvariantText(Slots()[0].remainTime).value(),
              std::chrono::floor<std::chrono::seconds>(Now()) + 180min);

    // 90 minutes 30 seconds later: 89 whole minutes left, so 90 gems.
    Pass(90min + 30s);
    SetGems(100);
    const Json skipped = Call(sandbox::kSkipChest, Json("0"));
    EXPECT_EQ(skipped["error"], false);
    // The price is one gem more than the whole minutes left, so 100 less 90 leaves 10.
    EXPECT_EQ(Gems(), 10);

    // Stock and gold are read before the claim, so the checks below compare differences and do not
    // depend on the starting amounts in the content.
    const std::int64_t axes = Stock("Axe_Rare");
    const std::int32_t gold = Inventory().Balances()["GD"];
    // The claim succeeds with no further waiting, although about 89 minutes were left before the
    // skip was paid for.
    const Json claimed = Call(sandbox::kAquireChest, Json("0"));
    ASSERT_EQ(claimed["error"], false) << claimed.dump();
    // The result field is itself a text holding a JSON record, so it has to be parsed once more
    // after the reply.
    auto granted =
        engine::ReadRecord<protocol::GrantedRewards>(std::string_view(claimed["result"].get<std::string>()));
    ASSERT_TRUE(granted) << granted.error();
    EXPECT_EQ(granted->data.grantedItem, "Ring_Common");
    EXPECT_EQ(granted->data.grantedNFTItem, "Axe_Rare");
    EXPECT_EQ(granted->data.grantedEventToken, (protocol::CurrencyMap{"HarvestToken", 2}));
    EXPECT_EQ(granted->data.currency_rewards.size(), 2u);
    EXPECT_EQ(Inventory().Balances()["GD"], gold + 400);
    // What the reply reports must also have happened: the item is in the inventory, the two tokens
    // are there, and the stock of the granted item fell by one.
    EXPECT_EQ(Owned("Axe_Rare"), 1u);
    EXPECT_EQ(Owned("HarvestToken"), 2u);
    EXPECT_EQ(Stock("Axe_Rare"), axes - 1);
    // A claimed slot is emptied and its chest id blanked, which is what makes the second claim
    // below fail.
    EXPECT_EQ(Slots()[0].chestState, ChestState::Empty);
    EXPECT_EQ(Slots()[0].chestId, "");
    // Claimed once only.
    EXPECT_EQ(Call(sandbox::kAquireChest, Json("0"))["errorMessage"], sandbox::kChestNotOpening);
}

TEST_F(ArenaChestFunctionsTest, AnNftWithoutStockIsNotGrantedAndTheNextOneIs) {
    // With no axes left, the item granted in the test above is no longer available.
    ASSERT_TRUE(world.documents().Merge("ItemsDropRate", "Axe_Rare", Json{{"remainItems", 0}}));
    // The ready time is one second in the past, so the chest can be claimed without a skip.
    SetSlots({Slot("WoodenChest", ChestState::Opening, Now() - 1s)});
    const std::int64_t bows = Stock("Bow_Legendary");
    // The index is passed as a JSON number here and as text in the other tests; both forms are
    // accepted.
    const Json claimed = Call(sandbox::kAquireChest, Json(0));
    ASSERT_EQ(claimed["error"], false);
    EXPECT_NE(claimed["result"].get<std::string>().find("\"grantedNFTItem\":\"Bow_Legendary\""),
              std::string::npos);
    // The exhausted stock stays at 0 and does not go negative; only the item really granted is
    // taken from its stock.
    EXPECT_EQ(Stock("Axe_Rare"), 0);
    EXPECT_EQ(Stock("Bow_Legendary"), bows - 1);
}

// Each refusal: its message, nothing charged or granted, the slots as they were. A bad index is a
// function error.
TEST_F(ArenaChestFunctionsTest, RefusalsChargeAndGrantNothingAndLeaveTheSlots) {
    struct Case {
        const char* name;
        std::string_view function;
        Json argument;
        std::vector<ArenaChest> slots;
        std::int32_t gems;
        std::string_view message; // empty: a function error
    };
    // Read once, so the times in all cases are relative to the same moment.
    const engine::UtcTime now = Now();
    // Each case is set up so that a single condition refuses it: the idle chest to be skipped
    // comes with 500 gems, and the negative index with a chest that is already ready. For the
    // short gems, 60 minutes cost 61, so 60 is one too few. Index 4 is out of range for the one
    // stored slot and also for the four slots of a player who has none stored.
    const std::vector<Case> cases{
        {"short gems",
         sandbox::kSkipChest,
         Json("0"),
         {Slot("WoodenChest", ChestState::Opening, now + 60min)},
         60,
         sandbox::kNotEnoughGems},
        {"skip of an idle chest",
         sandbox::kSkipChest,
         Json("0"),
         {Slot("WoodenChest", ChestState::Idle, now)},
         500,
         sandbox::kChestNotOpening},
        {"open of an opening chest",
         sandbox::kOpenChest,
         Json("0"),
         {Slot("WoodenChest", ChestState::Opening, now + 60min)},
         0,
         sandbox::kChestNotIdle},
        {"open of an empty slot",
         sandbox::kOpenChest,
         Json("1"),
         {Slot("WoodenChest", ChestState::Idle, now), Slot("", ChestState::Empty, now)},
         0,
         sandbox::kChestNotIdle},
        {"early claim",
         sandbox::kAquireChest,
         Json("0"),
         {Slot("WoodenChest", ChestState::Opening, now + 1min)},
         0,
         sandbox::kChestNotReady},
        {"claim of an idle chest",
         sandbox::kAquireChest,
         Json("0"),
         {Slot("WoodenChest", ChestState::Idle, now)},
         0,
         sandbox::kChestNotOpening},
        {"index past the slots",
         sandbox::kOpenChest,
         Json("4"),
         {Slot("WoodenChest", ChestState::Idle, now)},
         0,
         ""},
        {"index that is no number",
         sandbox::kSkipChest,
         Json("first"),
         {Slot("WoodenChest", ChestState::Opening, now + 1min)},
         500,
         ""},
        {"negative index",
         sandbox::kAquireChest,
         Json("-1"),
         {Slot("WoodenChest", ChestState::Opening, now)},
         0,
         ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share one player, so slots and gems are set again for each, and the item count
        // is taken only after that.
        SetSlots(test.slots);
        SetGems(test.gems);
        const auto items = Inventory().Items().size();
        const Json reply = Call(test.function, test.argument);
        if (test.message.empty()) {
            // A bad index gives no reply record at all, so there is no error flag or message to
            // look at.
            EXPECT_TRUE(reply.is_null());
        } else {
            EXPECT_EQ(reply["error"], true);
            EXPECT_EQ(reply["errorMessage"], test.message);
        }
        EXPECT_EQ(Gems(), test.gems);
        EXPECT_EQ(Inventory().Items().size(), items);
        // Compares whole slots, so a changed state, id or time would show.
        EXPECT_EQ(Slots(), test.slots);
    }
}

TEST_F(ArenaChestFunctionsTest, CooldownItemsShortenEveryOpeningChestAndAreConsumed) {
    // Rounded down to a second, so that times read back from their stored text can be compared
    // exactly.
    const engine::UtcTime now = std::chrono::floor<std::chrono::seconds>(Now());
    SetSlots({Slot("WoodenChest", ChestState::Opening, now + 120min),
              Slot("SilverChest", ChestState::Idle, now),
              Slot("GoldenChest", ChestState::Opening, now + 10min)});
    // Nothing to consume: nothing changes.
    EXPECT_EQ(Call(sandbox::kDecreaseChestCooldown, std::nullopt)["error"], false);
    EXPECT_EQ(engine::FromInvariantText(Slots()[0].remainTime).value(), now + 120min);

    ASSERT_TRUE(Inventory().GrantItem("Arena", "ChestCooldown30").ok());
    // The second item carries its own minutes, which replace the 30 that the first one counts for.
    // The two add up to 45.
    ASSERT_TRUE(Inventory().GrantItem("Arena", "ChestCooldown30", {{"minutes", "15"}}).ok());
    EXPECT_EQ(Call(sandbox::kDecreaseChestCooldown, std::nullopt)["result"], "45");
    const auto slots = Slots();
    // Each opening chest gets the full 45 minutes off: 120 becomes 75, and 10 becomes 35 minutes
    // in the past, since the time is not held at the present. The idle chest in between keeps its
    // text.
    EXPECT_EQ(engine::FromInvariantText(slots[0].remainTime).value(), now + 75min);
    EXPECT_EQ(slots[1].remainTime, engine::ToInvariantText(now));
    EXPECT_EQ(engine::FromInvariantText(slots[2].remainTime).value(), now - 35min);
    // Both items are used up, including the part of the reduction that the nearly finished chest
    // did not need.
    EXPECT_EQ(Owned("ChestCooldown30"), 0u);
}

TEST_F(ArenaChestFunctionsTest, AnArenaGameIsKeptInBothHistoriesAndTheWinnerGetsAChest) {
    const std::string rivalId = sandbox.LoginWithAndroidDeviceID("rival-device", true).value().PlayFabId;
    // The rival has fewer trophies than the 20 a loss costs, so the change recorded for it can
    // differ from the amount asked for.
    sandbox.store().SetStatistic(rivalId, "Trophies", 10);
    SetSlots({Slot("SilverChest", ChestState::Idle, Now()), Slot("", ChestState::Empty, Now()),
              Slot("", ChestState::Empty, Now()), Slot("", ChestState::Empty, Now())});

    sandbox::gameserver::BattleOutcome outcome;
    outcome.playerId = playFabId;
    outcome.opponentId = rivalId;
    outcome.request.gameMode = protocol::GameMode::Arena;
    outcome.won = true;
    outcome.winnerTrophies = 30;
    outcome.loserTrophies = 20;
    outcome.chestName = "WoodenChest";
    outcome.playerDamage.playerId = playFabId;
    // Two default entries are enough to show that the damage list reaches the history.
    outcome.playerDamage.unitDamages.resize(2);
    outcome.opponentDamage.playerId = rivalId;
    // One game more than a history keeps, so the oldest entry has to be dropped: 21 are written
    // and 20 remain.
    for (int game = 0; game < 21; ++game)
        ASSERT_TRUE(sandbox::gameserver::BattleRewards::Write(sandbox, 1, outcome));

    // Reads a player's stored history directly from the read-only data, oldest game first.
    const auto history = [&](const std::string& id) {
        const auto stored =
            sandbox.store().GetValue(id, sandbox::DataKind::ReadOnly, protocol::kArenaHistoriesKey);
        return engine::JsonHelper::FromJson<protocol::ArenaHistory>(stored->Value).value();
    };
    const auto own = history(playFabId);
    const auto theirs = history(rivalId);
    ASSERT_EQ(own.size(), 20u);
    EXPECT_TRUE(own.back().win);
    // The winner's entry records the full 30. The clock is not moved during the games, so the date
    // can be compared with the present.
    EXPECT_EQ(own.back().trophiesChange, 30);
    EXPECT_EQ(own.back().playerOneDamageDoneData.playerId, playFabId);
    EXPECT_EQ(own.back().playerOneDamageDoneData.unitDamages.size(), 2u);
    EXPECT_EQ(own.back().date, engine::ToInvariantText(Now()));
    // The rival's change is what it really lost: 10, then nothing.
    EXPECT_FALSE(theirs.front().win);
    EXPECT_EQ(theirs.size(), 20u);
    EXPECT_EQ(theirs.back().trophiesChange, 0);
    EXPECT_EQ(history(rivalId).front().trophiesChange, 0); // the first of the kept 20 is the second game
    // The first three wins fill the three empty slots; later ones find no slot.
    const auto slots = Slots();
    EXPECT_EQ(slots[0].chestId, "SilverChest");
    // The silver chest in slot 0 is not overwritten. New chests arrive idle and must be opened by
    // the player.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(slots[i].chestId, "WoodenChest");
        EXPECT_EQ(slots[i].chestState, ChestState::Idle);
    }
}

} // namespace
} // namespace sandbox_test
