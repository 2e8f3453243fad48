// The live event's cloud code over the repository's content, as the seeded "demo" holds it (6 eclipse
// tickets, 40 eclipse coins, 12 lanterns): the player's record and its daily refill, the stage unlocks,
// the Event admission row, the buff activations in their windows, the event shop and the points races,
// each refusal leaving everything as it was.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "engine/JsonHelper.h"
#include "protocol/EventBuffs.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/EventFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"

#include <map>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteFunctionRequest;
using protocol::GameMode;
using sandbox::DataKind;

// Exercises the hosted event functions as the seeded demo player, with a new world for each test.
// Most calls go through ExecuteFunction with the session ticket, while Admit and Grant work inside
// the backend through RunAs. Results are read back from the answer, from the item counts of Uses
// and from the stored read-only records. Time is an input too: At moves the clock and renews the
// ticket before calls that depend on the day or on a window. The members initialise in declaration
// order, the ticket needing the sandbox and the player id needing the ticket.
struct EventFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox, "demo", "orrindale");
    std::string player = sandbox.PlayerOfSession(ticket).value_or("");

    // The answer of a hosted function, or its error's name.
    Reply<platform::backend::ExecuteFunctionResult> Call(std::string_view name,
                                                         std::optional<Json> argument) {
        return sandbox.ExecuteFunction(ticket,
                                       ExecuteFunctionRequest{std::string(name), std::move(argument)});
    }
    // The name of the function error of a call that must fail as one.
    std::string FunctionError(std::string_view name, Json argument) {
        // Errors have two layers: the reply can fail as a call, or it can be ok and carry the
        // function's own Error. This helper wants the second kind, and returns an empty string
        // when there is none, so a comparison with an error name then fails.
        auto reply = Call(name, std::move(argument));
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() && reply.value().Error ? reply.value().Error->Error : std::string();
    }
    // Passes on only FunctionResult. A function error is not reported here, so tests that expect
    // one use FunctionError instead.
    std::optional<Json> Function(std::string_view name, std::optional<Json> argument = std::nullopt) {
        auto reply = Call(name, std::move(argument));
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value().FunctionResult : std::nullopt;
    }
    // The record of a ResponseBody answer's result.
    Json Record(const std::optional<Json>& answer) {
        EXPECT_TRUE(answer && answer->is_string());
        // The record is encoded twice: the answer is a text holding an object, and that object's
        // "result" is again a JSON text, hence the two parses. A missing "result" is read as JSON
        // null instead of failing the second parse.
        const Json body = Json::parse(answer->get<std::string>());
        EXPECT_FALSE(body.value("error", false)) << body.dump();
        return Json::parse(body.value("result", std::string("null")));
    }
    std::map<std::string, int> Uses() {
        // Adds up the uses of all entries with the same item id, and counts an entry without
        // RemainingUses as one. An item the player does not hold has no key, which is why tests
        // check count() for items that must be gone.
        std::map<std::string, int> held;
        const auto inventory = sandbox.GetUserInventory(ticket);
        for (const auto& item : inventory.value().Inventory)
            held[item.ItemId] += item.RemainingUses.value_or(1);
        return held;
    }
    // Signs in again after the move because a ticket from before it may have expired. The player
    // id stays valid, as the account is the same.
    void At(engine::UtcTime now) {
        world.engine().clock().system().SetUtcNow(now);
        ticket = SignIn(sandbox, "demo", "orrindale");
    }
    std::string ReadOnly(std::string_view key) {
        const auto stored = sandbox.store().GetValue(player, DataKind::ReadOnly, key);
        return stored ? stored->Value : std::string();
    }
    // Returns "admitted" or the refusal text. The answer leaves through the captured string
    // because the callback itself has to return a FunctionOutcome. A successful admission spends
    // one of the day's entries, so calling this changes state.
    std::string Admit(std::int32_t stage) {
        std::string refusal;
        sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
            auto admitted =
                sandbox.admission().Admit(context, protocol::GameServerRequest{stage, GameMode::Event});
            refusal = admitted ? "admitted" : admitted.error();
            return sandbox::FunctionOutcome::Value(Json(true));
        });
        return refusal;
    }
    void Grant(const std::string& itemId, int count) {
        sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(context.inventory().GrantItem("Events", itemId).ok()) << itemId;
            return sandbox::FunctionOutcome::Value(Json(true));
        });
    }
    // Takes month-first text with a twelve-hour clock: "1/16/2026 12:00:01 AM" is one second past
    // midnight.
    static engine::UtcTime Utc(const char* text) { return engine::FromInvariantText(text).value(); }
};

TEST_F(EventFunctionsTest, TheRecordIsMadeLockedAndItsEntriesComeBackAfterTheNextUtcMidnight) {
    At(Utc("1/15/2026 11:00:00 PM"));
    Json record = Record(Function(sandbox::kUpdateEventPersonalData));
    EXPECT_EQ(record["currentEntries"], sandbox::kDailyEventEntries);
    EXPECT_EQ(record["resetTime"], "1/16/2026 12:00:00 AM");
    ASSERT_EQ(record["eventStages"].size(), 3u);
    for (const Json& stage : record["eventStages"])
        EXPECT_FALSE(stage["unlocked"].get<bool>());

    // Stages are numbered from 1 and sent as text, while eventStages is indexed from 0, so stage
    // "1" is element 0.
    ASSERT_EQ(RefusalOf(Function(sandbox::kUnlockEventStage, "1")), "");
    EXPECT_EQ(Admit(1), "admitted");
    // One admission has taken the five daily entries down to 4. Asking for the record again on the
    // same day does not refill them.
    EXPECT_EQ(Record(Function(sandbox::kUpdateEventPersonalData))["currentEntries"], 4);
    // One second after the stored reset time the entries are back and the reset moves on by a day,
    // but the unlocked stage stays unlocked.
    At(Utc("1/16/2026 12:00:01 AM"));
    record = Record(Function(sandbox::kUpdateEventPersonalData));
    EXPECT_EQ(record["currentEntries"], sandbox::kDailyEventEntries);
    EXPECT_EQ(record["resetTime"], "1/17/2026 12:00:00 AM");
    EXPECT_TRUE(record["eventStages"][0]["unlocked"].get<bool>());
    // An argument is a malformed call.
    EXPECT_EQ(FunctionError(sandbox::kUpdateEventPersonalData, Json("1")), "InvalidArgument");
}

TEST_F(EventFunctionsTest, AnUnlockTakesThreeTicketsAndEachRefusalTakesNothing) {
    const Json record = Record(Function(sandbox::kUnlockEventStage, "2"));
    EXPECT_TRUE(record["eventStages"][1]["unlocked"].get<bool>());
    EXPECT_FALSE(record["eventStages"][0]["unlocked"].get<bool>());
    // The 6 seeded tickets less the price of 3.
    EXPECT_EQ(Uses()["EclipseTicket"], 3);
    const std::string stored = ReadOnly(sandbox::kEventPersonalDataKey);
    struct Case {
        Json argument;
        std::string_view refusal;
    };
    // Three tickets are still held here, enough for another unlock, so these refusals come from
    // the stage and not from the funds. 0 and 4 are the numbers just outside the three stages.
    for (const Case& c : {Case{"2", sandbox::kEventStageUnlockedAlready},
                          Case{"0", sandbox::kNoSuchEventStage}, Case{"4", sandbox::kNoSuchEventStage}}) {
        SCOPED_TRACE(c.argument.dump());
        EXPECT_EQ(RefusalOf(Function(sandbox::kUnlockEventStage, c.argument)), c.refusal);
        EXPECT_EQ(Uses()["EclipseTicket"], 3);
    }
    ASSERT_EQ(RefusalOf(Function(sandbox::kUnlockEventStage, "1")), "");
    // The second unlock uses the last 3 tickets, and the item then leaves the inventory altogether
    // instead of staying with zero uses.
    EXPECT_EQ(Uses().count("EclipseTicket"), 0u);
    EXPECT_EQ(RefusalOf(Function(sandbox::kUnlockEventStage, "3")), sandbox::kTooFewTickets);
    EXPECT_FALSE(
        Json::parse(ReadOnly(sandbox::kEventPersonalDataKey))["eventStages"][2]["unlocked"].get<bool>());
    // The snapshot predates the unlock of stage 1, so a difference shows that this success was
    // written to the record.
    EXPECT_NE(stored, ReadOnly(sandbox::kEventPersonalDataKey));
    // Text that is no number is an error of the call, unlike "0" above, which is a number and gets
    // a refusal as its result.
    for (const Json& bad : {Json("one"), Json("")})
        EXPECT_EQ(FunctionError(sandbox::kUnlockEventStage, bad), "InvalidArgument") << bad.dump();
}

TEST_F(EventFunctionsTest, TheEventRowAdmitsAnUnlockedStageWhileEntriesLastAndTheEventRuns) {
    EXPECT_EQ(Admit(1), sandbox::kEventStageLocked);
    ASSERT_EQ(RefusalOf(Function(sandbox::kUnlockEventStage, "1")), "");
    EXPECT_EQ(Admit(4), sandbox::kNoSuchEventStage);
    // Uses up all the entries, so the next admission is refused for that reason alone, the stage
    // being unlocked.
    for (int i = 0; i < sandbox::kDailyEventEntries; ++i)
        EXPECT_EQ(Admit(1), "admitted") << i;
    EXPECT_EQ(Admit(1), sandbox::kNoEventEntries);
    sandbox.store().SetTitleData(sandbox::kEventStatusKey, R"({"isActive":false})");
    At(Utc("1/16/2026 1:00:00 AM"));
    EXPECT_EQ(Admit(1), sandbox::kEventNotRunning);
    // A status that cannot be read as a record counts as an event that is not running.
    sandbox.store().SetTitleData(sandbox::kEventStatusKey, "not a record");
    EXPECT_EQ(Admit(1), sandbox::kEventNotRunning);
    // The count is still the 0 left by the last admission: the refusals for a stopped event
    // neither spent an entry nor wrote a refill.
    EXPECT_EQ(Json::parse(ReadOnly(sandbox::kEventPersonalDataKey))["currentEntries"], 0);
}

TEST_F(EventFunctionsTest, ABuffIsActivatedOncePerOpeningOfItsWindowOverMidnightToo) {
    // The steps share one player and build on each other, so their order matters: each sees the
    // buffs activated before it.
    struct Step {
        const char* now;
        std::string_view refusal; // "" for an activation
        const char* name;
    };
    // Windows: Lunar 22:00-02:00, Solar 12:00-14:00, Dusk 18:00-20:00.
    for (const Step& step :
         {Step{"1/15/2026 10:00:00 AM", sandbox::kNoBuffWindow, ""},
          Step{"1/15/2026 11:30:00 PM", "", "Lunar"},
          Step{"1/16/2026 1:00:00 AM", sandbox::kBuffActivatedAlready, ""},
          Step{"1/16/2026 12:30:00 PM", "", "Solar"}, Step{"1/16/2026 10:00:00 PM", "", "Lunar"}}) {
        // At 10:00 no window is open. At 23:30 Lunar starts, and 01:00 is refused although the
        // date has changed, because it is still the opening that began at 22:00 the evening
        // before. Solar at 12:30 is a separate window. At 22:00 Lunar opens anew, and the opening
        // minute itself already counts.
        SCOPED_TRACE(step.now);
        At(Utc(step.now));
        const auto answer = Function(sandbox::kActivateEventBuff);
        ASSERT_TRUE(answer && answer->is_object());
        EXPECT_EQ((*answer)["success"].get<bool>(), step.refusal.empty());
        EXPECT_EQ((*answer)["message"], std::string(step.refusal));
        if (!step.refusal.empty())
            continue;
        const auto buffs = engine::JsonHelper::FromJson<protocol::PlayerBuff>(ReadOnly("Buffs"));
        ASSERT_TRUE(buffs.ok());
        // A new buff is appended to the stored list, so the latest is at the back. Its start is
        // the moment of activation, not the opening of the window.
        EXPECT_EQ(buffs->back().name, step.name);
        EXPECT_EQ(buffs->back().start, engine::ToBuffText(Utc(step.now)));
        EXPECT_TRUE(buffs->back().IsActive(Utc(step.now)));
    }
    // The Lunar buff of the first night ends at 02:00 of the next day.
    const auto buffs = engine::JsonHelper::FromJson<protocol::PlayerBuff>(ReadOnly("Buffs")).value();
    // The first buff is still at the front after two later activations. The text is day first,
    // unlike the clock texts above.
    EXPECT_EQ(buffs.front().end, "16/01/2026 02:00:00 AM");
    // The clock still stands at 22:00, inside the Lunar window used a moment ago. With usable
    // windows the answer would be that the buff was activated already, so this message shows that
    // the replaced title data yields no window.
    sandbox.store().SetTitleData("EventBuffs", R"({"name":"Lunar"})");
    EXPECT_EQ((*Function(sandbox::kActivateEventBuff))["message"], std::string(sandbox::kNoBuffWindow));
}

TEST_F(EventFunctionsTest, TheShopSellsAnOfferForItsPriceAndRefusesShortFundsAndUnknownOffers) {
    // The argument is JSON text wrapped in a JSON string, not an object, which is why the object
    // is dumped first.
    const auto buy = [&](const char* catalog, const char* item) {
        return Function(sandbox::kPurchaseItem,
                        Json(Json{{"CatalogVersion", catalog}, {"ItemId", item}}.dump()));
    };
    auto answer = buy("Weapons", "Axe_Rare");
    ASSERT_TRUE(answer && answer->is_object());
    EXPECT_TRUE((*answer)["success"].get<bool>());
    // The axe costs 20 of the 40 seeded coins.
    EXPECT_EQ(Uses()["EclipseCoin"], 20);
    EXPECT_EQ(Uses()["Axe_Rare"], 1);
    struct Case {
        const char* catalog;
        const char* item;
        std::string_view message;
    };
    // Axe_Rare is on sale under "Weapons" but unknown under "Rings", so an offer is found by
    // catalogue and item together.
    for (const Case& c : {Case{"Weapons", "Staff_Epic", sandbox::kEventFundsShort},
                          Case{"Rings", "Axe_Rare", sandbox::kNoSuchEventOffer},
                          Case{"Weapons", "Sword_Common", sandbox::kNoSuchEventOffer}}) {
        SCOPED_TRACE(c.item);
        answer = buy(c.catalog, c.item);
        EXPECT_FALSE((*answer)["success"].get<bool>());
        EXPECT_EQ((*answer)["message"], std::string(c.message));
        EXPECT_EQ(Uses()["EclipseCoin"], 20);
        // The axe bought above must still be held, while the other two items must never have
        // arrived. The string_view makes this a comparison of text and not of pointers.
        EXPECT_EQ(Uses().count(c.item), std::string_view(c.item) == "Axe_Rare" ? 1u : 0u);
    }
    // Exactly the price is enough: 12 lanterns for the bow.
    EXPECT_TRUE((*buy("Weapons", "Bow_Legendary"))["success"].get<bool>());
    // Paying with the last lantern removes the item's entry, as with the tickets.
    EXPECT_EQ(Uses().count("Lantern"), 0u);
    EXPECT_EQ(FunctionError(sandbox::kPurchaseItem, Json(5)), "InvalidArgument");
}

TEST_F(EventFunctionsTest, SubmittingUsesUpTheRacesItemsAndAddsTheirPointsToItsStatistic) {
    EXPECT_EQ(RefusalOf(Function(sandbox::kSubmitEventPoints, "Pve_Event")), sandbox::kNothingToSubmit);
    Grant("SmallDinner", 2);
    Grant("BigDinner", 1);
    // A dessert does not count for this race, so it must survive the submission that uses up the
    // dinners.
    Grant("SmallDessert", 1);
    const auto answer = Function(sandbox::kSubmitEventPoints, "Pve_Event");
    ASSERT_EQ(RefusalOf(answer), "");
    // The points come back as text, not as a number: two small dinners and a big one make 60.
    EXPECT_EQ(Json::parse(answer->get<std::string>())["result"], "60");
    EXPECT_EQ(Uses().count("SmallDinner"), 0u);
    EXPECT_EQ(Uses().count("BigDinner"), 0u);
    EXPECT_EQ(Uses()["SmallDessert"], 1);
    Grant("MediumDinner", 1);
    // The answer is the running total and not the points of this submission: the medium dinner
    // adds 20 to the earlier 60.
    EXPECT_EQ(Json::parse(Function(sandbox::kSubmitEventPoints, "Pve_Event")->get<std::string>())["result"],
              "80");
    const auto board = sandbox.GetLeaderboard(ticket, "Pve_Event", 0, 100);
    ASSERT_TRUE(board.ok());
    ASSERT_FALSE(board.value().empty());
    EXPECT_EQ(board.value().front().PlayFabId, player);
    // The leaderboard shows the same total, so the points reached the statistic and not just the
    // answer.
    EXPECT_EQ(board.value().front().StatValue, 80);
    // "Trophies" is a text but not a race that takes points, and 1 is no text at all. Both are
    // errors of the call, while a race without items gives a refusal.
    for (const Json& bad : {Json("Trophies"), Json(1)})
        EXPECT_EQ(FunctionError(sandbox::kSubmitEventPoints, bad), "InvalidArgument") << bad.dump();
}

} // namespace
} // namespace sandbox_test
