// The sandbox's daily rewards: the legacy daily missions' slots and grants, the day-counter check-in
// against its timer, the town quests as an indexed list with their state beside it, and the purchase of
// a catalogue item for a virtual currency.
#include "SandboxTestSupport.h"

#include "protocol/LoginGifts.h"
#include "protocol/TimerRecords.h"
#include "protocol/TownQuestResult.h"
#include "sandbox/backend/CheckInFunctions.h"
#include "sandbox/backend/DailyMissionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TimerFunctions.h"
#include "sandbox/backend/TownQuestFunctions.h"

#include <chrono>

namespace sandbox_test {
namespace {

using namespace std::chrono;
using platform::backend::ExecuteCloudScriptRequest;
using sandbox::DataKind;

// Runs the reward scripts and catalogue purchases against a small economy of its own, and judges
// them by balances, stored player data and refusal texts. The fixture signs Ann in, sends each
// script call with her current ticket and renews that ticket whenever the clock jumps. Slot states
// and counters are written straight into the store to reach a situation without playing up to it.
// Steps inside a test build on each other, so amounts are compared with a balance read just before
// the call. The login gift table is checked on its own, without a sandbox.
Json RewardsContent() {
    Json content = AnnContent();
    // Replaces the currencies of the base content. ST starts at 1 and regains one per 86400
    // seconds up to 1, so a purchase for 1 ST empties it and a day later exactly one more can be
    // paid.
    content["currencies"] = Json::parse(R"({"GD": {"initial": 1000}, "GM": {"initial": 50},
        "RN": {"initial": 0}, "ST": {"initial": 1, "rechargeSeconds": 86400, "rechargeMax": 1}})");
    // The order of BundledItems is the order in which the wheel's prizes come up: gold, runes,
    // gems, then gold again. CustomData is JSON text inside a JSON string, hence the escaped
    // quotes. The sword is here because the check-in at counter 7 grants it.
    content["catalogs"] = Json::parse(R"({
        "Weapons": [{"ItemId": "Sword_Common", "ItemClass": "Weapon", "DisplayName": "Sword"}],
        "PrizeWheel": [
            {"ItemId": "PrizeWheel1", "DisplayName": "Daily arrow", "VirtualCurrencyPrices": {"ST": 1},
             "CustomData": "{\"draw\":\"rotation\"}",
             "Bundle": {"BundledItems": ["Prize100Gold", "Prize20Runes", "Prize10Gems"]}},
            {"ItemId": "Prize100Gold", "DisplayName": "100 Gold", "Bundle": {"BundledVirtualCurrencies": {"GD": 100}}},
            {"ItemId": "Prize20Runes", "DisplayName": "20 Runes", "Bundle": {"BundledVirtualCurrencies": {"RN": 20}}},
            {"ItemId": "Prize10Gems", "DisplayName": "10 Gems", "Bundle": {"BundledVirtualCurrencies": {"GM": 10}}}
        ]})");
    return content;
}

// The order of the members matters: sandbox refers into world, and ann is signed in through
// sandbox while the fixture is built.
struct DailyRewardFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(RewardsContent())};
    SandboxBackend& sandbox = world.sandbox();
    LoginResult ann = sandbox.LoginWithPlayFab("ann", "secret1").value();

    // Sets an absolute UTC time, then signs in again at that time. The player stays the same, so
    // data stored before the jump is still found under ann's id.
    void SetNow(int y, unsigned m, unsigned d, int h, int min) {
        world.engine().clock().system().SetUtcNow(sys_days{year{y} / month{m} / day{d}} + hours{h} +
                                                  minutes{min});
        ann = sandbox.LoginWithPlayFab("ann", "secret1").value(); // a session lasts a day
    }
    // The quest scripts answer with a record written as text inside a JSON string, so it is
    // unwrapped first and parsed second. A missing result, a result that is no string and an
    // unreadable record all give nullopt.
    static std::optional<protocol::TownQuestResult> State(const std::optional<Json>& result) {
        if (!result || !result->is_string())
            return std::nullopt;
        auto state = engine::ReadRecord<protocol::TownQuestResult>(result->get<std::string>());
        return state ? std::optional<protocol::TownQuestResult>(*state) : std::nullopt;
    }
    // Returns nullopt for a failed call as well as for a script without a result. Refusals travel
    // inside the result, where RefusalOf reads them, and so pass the check for script errors.
    std::optional<Json> Run(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ann.SessionTicket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        if (!reply.ok())
            return std::nullopt;
        // The streamed message is evaluated just when the expectation fails, which means Error is
        // set, so an empty Error is not dereferenced.
        EXPECT_FALSE(reply.value().Error) << reply.value().Error->Message;
        return reply.value().FunctionResult;
    }
    // A key that was never stored reads the same as one holding empty text.
    std::string UserValue(const std::string& key) {
        const auto stored = sandbox.store().GetValue(ann.PlayFabId, DataKind::User, key);
        return stored ? stored->Value : std::string();
    }
    // Writes as many slots as it is given, from Mission0 up, and leaves the others as they were:
    // {"Completed"} touches Mission0 alone. It goes to the store directly, past the rules the
    // scripts enforce.
    void SetSlots(const std::vector<std::string>& states) {
        for (std::size_t i = 0; i < states.size(); ++i)
            sandbox.store().SetData(ann.PlayFabId, DataKind::User, "Mission" + std::to_string(i), states[i],
                                    "Private", {});
    }
    std::vector<std::string> Slots() {
        std::vector<std::string> slots;
        for (int i = 0; i < 6; ++i)
            slots.push_back(UserValue("Mission" + std::to_string(i)));
        return slots;
    }
    // Asks through ann's session, so after a clock jump the ticket must be renewed before a
    // balance is read.
    std::int32_t Balance(const std::string& code) {
        return sandbox.GetUserInventory(ann.SessionTicket).value().VirtualCurrency[code];
    }
    // The timer script takes its record as text inside a JSON string, not as an object.
    Json Timer(std::int32_t extraDays) {
        return Json(engine::WriteRecord(protocol::TimerBody{"LoginReward", extraDays, 0, 0, 0}));
    }
};

TEST_F(DailyRewardFunctionsTest, TheMissionResetRunsOncePerUtcDay) {
    // Mixes all three states, so the reset is seen to discard a reward that is ready but unclaimed
    // as well as completed slots.
    SetSlots({"Completed", "ReadyToClaim", "Completed", "InProgress", "Completed", "Completed"});
    SetNow(2026, 1, 15, 23, 50);
    EXPECT_EQ(Run(sandbox::kResetMissions), Json(true));
    EXPECT_EQ(Slots(), std::vector<std::string>(6, "InProgress"));
    // Changes one slot as a marker: had the second run reset anything, Mission0 would be back in
    // progress.
    SetSlots({"Completed"});
    EXPECT_EQ(Run(sandbox::kResetMissions), Json(false)); // the same day: nothing changes
    EXPECT_EQ(UserValue("Mission0"), "Completed");
    // Just 15 minutes after the first reset at 23:50, yet a new UTC date: the calendar day
    // decides, not 24 elapsed hours.
    SetNow(2026, 1, 16, 0, 5);
    EXPECT_EQ(Run(sandbox::kResetMissions), Json(true));
    EXPECT_EQ(UserValue("Mission0"), "InProgress");
}

TEST_F(DailyRewardFunctionsTest, SlotsAreMarkedAndClaimedOnlyByTheirRules) {
    // Level 12 at 5 gold a level makes the 60 gold expected of the granted claim below.
    sandbox.store().SetStatistic(ann.PlayFabId, "level", 12);
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        std::string_view script;
        const char* slot;
        std::string refusal; // "" for a grant
        std::string after;   // the slot's state afterwards
    };
    // The cases run in order on one player, and slots a case doesn't list keep what the previous
    // case left. The slot 4 refusal needs FoodADWatched unset, so that flag is stored after the
    // loop.
    const std::vector<Case> cases{
        {"slot 0 is the backend's to mark",
         {"InProgress"},
         sandbox::kMarkMissionAsReady,
         "0",
         std::string(sandbox::kMissionNotMarkable),
         "InProgress"},
        {"slot 4 before the food advert",
         {"InProgress", "InProgress", "InProgress", "InProgress", "InProgress"},
         sandbox::kMarkMissionAsReady,
         "4",
         std::string(sandbox::kMissionNotMarkable),
         "InProgress"},
        {"slot 5 with four completed",
         {"Completed", "Completed", "Completed", "Completed", "InProgress", "InProgress"},
         sandbox::kMarkMissionAsReady,
         "5",
         std::string(sandbox::kMissionNotMarkable),
         "InProgress"},
        {"slot 5 with five completed",
         {"Completed", "Completed", "Completed", "Completed", "Completed", "InProgress"},
         sandbox::kMarkMissionAsReady,
         "5",
         "",
         "ReadyToClaim"},
        {"a claim of a slot in progress",
         {"InProgress"},
         sandbox::kGrantMissionReward,
         "0",
         std::string(sandbox::kMissionNotReady),
         "InProgress"},
        {"a second claim",
         {"Completed"},
         sandbox::kGrantMissionReward,
         "0",
         std::string(sandbox::kMissionNotReady),
         "Completed"},
        {"a ready slot",
         {"InProgress", "InProgress", "ReadyToClaim"},
         sandbox::kGrantMissionReward,
         "2",
         "",
         "Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSlots(c.slots);
        // Read again for each case, so a grant in one does not shift the amount expected in the
        // next.
        const std::int32_t gold = Balance("GD");
        const auto result = Run(c.script, Json(c.slot));
        ASSERT_TRUE(result);
        EXPECT_EQ(RefusalOf(result), c.refusal);
        EXPECT_EQ(UserValue(std::string("Mission") + c.slot), c.after);
        // A granted slot of 0 to 4 is 5 gold a level; nothing else grants.
        EXPECT_EQ(Balance("GD"),
                  gold + (c.refusal.empty() && c.script == sandbox::kGrantMissionReward ? 60 : 0));
    }

    // The flag is the text "True" in the player's own data; with it, the mark of slot 4 that was
    // refused above goes through.
    sandbox.store().SetData(ann.PlayFabId, DataKind::User, "FoodADWatched", "True", "Private", {});
    SetSlots({"Completed", "Completed", "Completed", "Completed", "InProgress", "InProgress"});
    EXPECT_EQ(RefusalOf(Run(sandbox::kMarkMissionAsReady, Json("4"))), "");
    EXPECT_EQ(UserValue("Mission4"), "ReadyToClaim");

    // Slot 5 is claimed through a script of its own and pays three currencies at once, so all
    // three balances are read beforehand.
    SetSlots({"Completed", "Completed", "Completed", "Completed", "Completed", "ReadyToClaim"});
    const std::int32_t gold = Balance("GD"), runes = Balance("RN"), gems = Balance("GM");
    EXPECT_EQ(RefusalOf(Run(sandbox::kGrantFinalMissionReward, Json("5"))), "");
    EXPECT_EQ(Balance("GD") - gold, 100);
    EXPECT_EQ(Balance("RN") - runes, 50);
    EXPECT_EQ(Balance("GM") - gems, 20);
    EXPECT_EQ(UserValue("Mission5"), "Completed");
}

TEST_F(DailyRewardFunctionsTest, TheCheckInGrantsOncePerTimerPeriodOnEitherSideOfTheTimersUpdate) {
    SetNow(2026, 1, 15, 10, 0);
    // Before the day's update: granted (counter 0 gives gold), then refused after the update.
    const std::int32_t gold = Balance("GD");
    // The gift depends on the Tracker counter, which a grant moves on by one: counter 0 pays 200
    // GD and leaves 1.
    const auto first = Run(sandbox::kCheckIn);
    EXPECT_EQ(RefusalOf(first), "");
    EXPECT_EQ(Balance("GD"), gold + 200);
    EXPECT_EQ(UserValue("Tracker"), "1");
    Run(sandbox::kReward24UpdateTimer, Timer(1));
    EXPECT_EQ(RefusalOf(Run(sandbox::kCheckIn)), sandbox::kGiftReceived);

    // The next day's update first, then the check-in: granted once (counter 1 gives runes).
    SetNow(2026, 1, 16, 9, 0);
    // Updating the timer first must not use up the day's gift, or a caller that sends the two
    // scripts in this order would lose it.
    Run(sandbox::kReward24UpdateTimer, Timer(1));
    const std::int32_t runes = Balance("RN");
    EXPECT_EQ(RefusalOf(Run(sandbox::kCheckIn)), "");
    EXPECT_EQ(Balance("RN"), runes + 20);
    // No timer update came between these two check-ins, so the grant itself must also block a
    // repeat.
    EXPECT_EQ(RefusalOf(Run(sandbox::kCheckIn)), sandbox::kGiftReceived);
    EXPECT_EQ(UserValue("Tracker"), "2");

    // The counter table: 3 gems, 7 an item; past 30 nothing is left.
    struct Case {
        const char* counter;
        const char* result;
    };
    for (const Case& c : {Case{"3", "GM 10"}, Case{"7", "Weapons Sword_Common"}, Case{"24", "GD 200"}}) {
        SCOPED_TRACE(c.counter);
        // Gives each case a later day, since a second check-in in one period would be refused:
        // counter 3 runs on February 4, 7 on February 8 and 24 on February 25.
        SetNow(2026, 2, 1 + static_cast<unsigned>(std::atoi(c.counter)), 8, 0);
        sandbox.store().SetData(ann.PlayFabId, DataKind::User, "Tracker", c.counter, "Private", {});
        const auto result = Run(sandbox::kCheckIn);
        ASSERT_TRUE(result);
        // The reply is JSON text whose result field names either a currency and amount or a
        // catalogue and item.
        EXPECT_EQ(engine::ParseJson(result->get<std::string>())->value("result", ""), c.result);
        Run(sandbox::kReward24UpdateTimer, Timer(1));
    }
    // A new day again, so the refusal comes from the counter being past its end and not from a
    // gift already received. The counter stays at 31.
    SetNow(2026, 3, 10, 8, 0);
    sandbox.store().SetData(ann.PlayFabId, DataKind::User, "Tracker", "31", "Private", {});
    EXPECT_EQ(RefusalOf(Run(sandbox::kCheckIn)), sandbox::kNoGiftsLeft);
    EXPECT_EQ(UserValue("Tracker"), "31");
}

TEST(LoginGiftsTest, TheCounterPicksTheDaysCurrency) {
    struct Case {
        std::int32_t counter;
        std::optional<std::string_view> currency;
        bool item;
    };
    // Counters 21 to 23 are the last gifts tried here, and 24, 31 and -1 yield neither a currency
    // nor an item. The check-in still pays 200 GD at counter 24, as the test above shows, so this
    // table alone doesn't decide its grant.
    for (const Case& c : {Case{0, "GD", false}, Case{1, "RN", false}, Case{3, "GM", false}, Case{7, {}, true},
                          Case{21, "RN", false}, Case{22, "GD", false}, Case{23, {}, true},
                          Case{24, {}, false}, Case{31, {}, false}, Case{-1, {}, false}}) {
        SCOPED_TRACE(c.counter);
        EXPECT_EQ(protocol::LoginGiftCurrency(c.counter), c.currency);
        EXPECT_EQ(protocol::LoginGiftIsItem(c.counter), c.item);
    }
}

TEST_F(DailyRewardFunctionsTest, TownQuestsByIndexMarkADailyMissionAndResetWithTheDay) {
    SetNow(2026, 1, 15, 12, 0);
    // Slot 0 is already completed, so the quest claim below has to pass over it and mark slot 1.
    SetSlots({"Completed", "InProgress", "InProgress", "InProgress", "InProgress", "InProgress"});
    Run(sandbox::kCreateTownQuests);
    // With the quests created but none started, the active quest is -1, since 0 is a valid index.
    const auto none = State(Run(sandbox::kTownQuestIsClaimable));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->activeQuest, -1);
    const auto started = State(Run(sandbox::kStartTownQuest, Json(0)));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->activeQuest, 0);
    // Quest 0 runs for 30 minutes from noon. The end is written month first with a 12-hour clock,
    // and this exact text is part of the reply.
    EXPECT_EQ(started->endTimeReward, "1/15/2026 12:30:00 PM");

    // One minute past the quest's end, so the claim is due.
    SetNow(2026, 1, 15, 12, 31);
    const std::int32_t gold = Balance("GD");
    Run(sandbox::kClaimTownQuest, Json(0));
    EXPECT_EQ(Balance("GD"), gold + 200);
    EXPECT_EQ(Slots()[1], "ReadyToClaim"); // the lowest of 0 to 3 in progress
    // The quests are stored as one JSON array in which a quest's index is its position, so element
    // 0 is the quest just claimed.
    const auto stored = sandbox.store().GetValue(ann.PlayFabId, DataKind::ReadOnly, "TownQuests");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*engine::ParseJson(stored->Value))[0]["completed"], true);

    // Starts a second quest so that the reset has both a completed and a running one to clear.
    Run(sandbox::kStartTownQuest, Json(1));
    EXPECT_EQ(Run(sandbox::kResetTownQuests), Json(true));
    const auto reset = sandbox.store().GetValue(ann.PlayFabId, DataKind::ReadOnly, "TownQuests");
    EXPECT_EQ((*engine::ParseJson(reset->Value))[0]["completed"], false);
    EXPECT_EQ(State(Run(sandbox::kTownQuestIsClaimable))->activeQuest, -1);
}

TEST_F(DailyRewardFunctionsTest, APurchaseChecksItsPriceAndBalanceAndDrawsTheBundlesPrizesInTurn) {
    // The caller names the currency and price it expects to pay. The reply lists the purchased
    // wheel first and the drawn prize second.
    const auto shot = sandbox.PurchaseItem(ann.SessionTicket, "PrizeWheel", "PrizeWheel1", "ST", 1, "");
    ASSERT_TRUE(shot.ok()) << ErrorOf(shot);
    ASSERT_EQ(shot.value().size(), 2u);
    EXPECT_EQ(shot.value()[0].ItemId, "PrizeWheel1");
    EXPECT_EQ(shot.value()[1].DisplayName, "100 Gold");
    EXPECT_EQ(Balance("ST"), 0);

    struct Case {
        const char* what;
        const char* item;
        const char* currency;
        std::int32_t price;
        const char* store;
        const char* error;
    };
    // Each row runs with no ST left, so a wrong price, item or store must be reported ahead of the
    // empty balance. In the GD row the player has gold enough for the price of 1, so the refusal
    // is about the currency itself.
    const std::vector<Case> refusals{
        {"no arrow left", "PrizeWheel1", "ST", 1, "", "InsufficientFunds"},
        {"another price", "PrizeWheel1", "ST", 0, "", "InvalidParams"},
        {"another currency", "PrizeWheel1", "GD", 1, "", "InvalidParams"},
        {"no such item", "PrizeWheel9", "ST", 1, "", "ItemNotFound"},
        {"no such store", "PrizeWheel1", "ST", 1, "Archery", "StoreNotFound"},
    };
    const std::int32_t gold = Balance("GD");
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(sandbox.PurchaseItem(ann.SessionTicket, "PrizeWheel", c.item, c.currency, c.price,
                                               c.store)),
                  c.error);
    }
    EXPECT_EQ(Balance("GD"), gold);

    // The next days' arrows draw the next prizes, whose amounts are added.
    const std::vector<std::pair<std::string, std::string>> turns{
        {"20 Runes", "RN"}, {"10 Gems", "GM"}, {"100 Gold", "GD"}};
    // The first purchase drew 100 Gold, so the turn continues with runes and gems and then wraps
    // round to gold. The refused purchases in between did not move it on.
    for (std::size_t day = 0; day < turns.size(); ++day) {
        // 25 hours is longer than the 86400 seconds ST needs to recharge, and longer than a
        // session lasts, hence the new sign-in.
        world.engine().clock().system().SetUtcNow(world.engine().clock().system().UtcNow() + hours{25});
        ann = sandbox.LoginWithPlayFab("ann", "secret1").value();
        const std::int32_t before = Balance(turns[day].second);
        const auto next = sandbox.PurchaseItem(ann.SessionTicket, "PrizeWheel", "PrizeWheel1", "ST", 1, "");
        ASSERT_TRUE(next.ok()) << ErrorOf(next);
        EXPECT_EQ(next.value()[1].DisplayName, turns[day].first);
        // Checks that the prize's currency rose, not by how much.
        EXPECT_GT(Balance(turns[day].second), before);
    }
}

} // namespace
} // namespace sandbox_test
