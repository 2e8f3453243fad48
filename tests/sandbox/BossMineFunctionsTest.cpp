// The world boss's and the mines' admission rows, the boss documents the battles wear down and the boss
// standing again at its spawn moments, over the repository's content ("Frost Wyrm" 182400/250000).
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "protocol/GameServerRecords.h"
#include "protocol/ResetTimes.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"

#include <chrono>

namespace sandbox_test {
namespace {

using protocol::GameMode;

// Signs in one account and calls admission, boss damage and the spawn calendar directly instead of
// through a start function. An admission charges as it admits, so the battle cases set a balance,
// ask for admission, then read the balance back. The boss cases change shared documents, and what
// one step leaves behind is the next step's starting point. The spawn cases move the engine's
// clock and run frames, because the boss is revived while frames run and not by the clock change
// itself.
engine::UtcTime At(const char* invariant) {
    return engine::FromInvariantText(invariant).value();
}

// The members initialise in this order: the sign-in needs the sandbox, and the player id is looked
// up from the ticket.
struct BossMineFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox, "veteran", "orrindale");
    std::string player = sandbox.PlayerOfSession(ticket).value_or("");

    // Returns "admitted" or the refusal's text. The answer leaves through the captured string,
    // since the value returned to RunAs is only a placeholder. A successful call really takes the
    // key or pick-axe.
    std::string Admit(GameMode mode, std::int32_t level) {
        std::string refusal;
        sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
            auto admitted = sandbox.admission().Admit(context, protocol::GameServerRequest{level, mode});
            refusal = admitted ? "admitted" : admitted.error();
            return sandbox::FunctionOutcome::Value(Json(true));
        });
        return refusal;
    }
    // Reads through the session ticket; a currency the player has no entry for counts as 0.
    int Balance(const std::string& code) {
        const auto balances = sandbox.GetUserInventory(ticket).value().VirtualCurrency;
        return balances.count(code) ? balances.at(code) : 0;
    }
    // Moves the balance by the difference: holding 5 with a target of 1 subtracts 4, and an equal
    // balance is left alone.
    void SetBalance(const std::string& code, int amount) {
        sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
            auto inventory = context.inventory();
            const int held = inventory.Balances()[code];
            if (held > amount)
                (void)inventory.SubtractCurrency(code, held - amount);
            else if (held < amount)
                (void)inventory.AddCurrency(code, amount - held);
            return sandbox::FunctionOutcome::Value(Json(true));
        });
    }
    // Null when there is no document with this id.
    Json Boss(const std::string& id = "Frost Wyrm") {
        return world.documents().Read("BossStatus", id).value_or(Json());
    }
};

TEST_F(BossMineFunctionsTest, ABossBattleTakesAKeyOnlyWhileABossIsUp) {
    SetBalance("PK", 1);
    EXPECT_EQ(Admit(GameMode::Boss, 1), "admitted");
    EXPECT_EQ(Balance("PK"), 0);
    EXPECT_EQ(Admit(GameMode::Boss, 1), sandbox::kNoBossKey);

    // With two keys in hand the refusal can only come from the fallen boss, and the unchanged 2
    // shows that a refusal costs nothing.
    SetBalance("PK", 2);
    world.documents().Merge("BossStatus", "Frost Wyrm", {{"aliveTest", false}});
    EXPECT_EQ(Admit(GameMode::Boss, 1), sandbox::kNoBossAlive);
    EXPECT_EQ(Balance("PK"), 2);
}

TEST_F(BossMineFunctionsTest, AMineRunTakesOnePickAxeAtItsStartUnlessThePackageIsOwned) {
    SetBalance("MN", 1);
    EXPECT_EQ(Admit(GameMode::Mine, 1), "admitted");
    EXPECT_EQ(Balance("MN"), 0);
    // Deeper levels of the same run are free.
    EXPECT_EQ(Admit(GameMode::Mine, 2), "admitted");
    // Level 1 marks a new run, so it needs a pick-axe again although level 2 was just admitted
    // with none.
    EXPECT_EQ(Admit(GameMode::Mine, 1), sandbox::kNoPickAxe);
    EXPECT_EQ(Balance("MN"), 0);

    // The balance is still 0 here, so the next admission at level 1 can only come from the
    // package.
    sandbox.RunAs(player, [&](sandbox::FunctionContext& context) {
        (void)context.inventory().GrantItem("Packages", "UnlimitedMines7d", {});
        return sandbox::FunctionOutcome::Value(Json(true));
    });
    EXPECT_EQ(Admit(GameMode::Mine, 1), "admitted");
    EXPECT_EQ(Balance("MN"), 0);
    // A week on, the package has run out.
    world.engine().clock().system().SetUtcNow(world.engine().clock().system().UtcNow() +
                                              std::chrono::days{8});
    // Balance reads through the ticket, so a fresh session is taken after the eight-day jump. It
    // is the same account, so the player id stays valid.
    ticket = SignIn(sandbox, "veteran", "orrindale");
    SetBalance("MN", 0); // the pick-axes grew back meanwhile
    EXPECT_EQ(Admit(GameMode::Mine, 1), sandbox::kNoPickAxe);
}

TEST_F(BossMineFunctionsTest, DamageLowersTheFirstAliveBossNeverBelowNothing) {
    auto& documents = world.documents();
    // A document the game cannot divide by is passed over, and one already fallen too.
    documents.Set("BossStatus", "Broken", {{"aliveTest", true}, {"currentHealth", 10}});
    documents.Set("BossStatus", "Fallen", {{"aliveTest", false}, {"currentHealth", 0}, {"health", 100}});
    EXPECT_EQ(sandbox::FirstAliveBoss(documents), "Frost Wyrm");
    // 182400 - 2400 leaves 180000. The result tells whether a living boss was found, not whether
    // its health changed.
    EXPECT_TRUE(sandbox::LowerBoss(documents, 2400));
    EXPECT_EQ(Boss()["currentHealth"], 180000);
    EXPECT_EQ(Boss()["aliveTest"], true);
    // Negative damage counts as none: the boss is found, but it is not healed to 180050.
    EXPECT_TRUE(sandbox::LowerBoss(documents, -50));
    EXPECT_EQ(Boss()["currentHealth"], 180000);
    // More than the 180000 left stops at 0 and also clears the alive flag, while the full health
    // stays at 250000.
    EXPECT_TRUE(sandbox::LowerBoss(documents, 999999));
    EXPECT_EQ(Boss()["currentHealth"], 0);
    EXPECT_EQ(Boss()["aliveTest"], false);
    EXPECT_EQ(Boss()["health"], 250000);
    // "Broken" still carries a true alive flag, but without health it does not count, so nobody is
    // left to hit.
    EXPECT_FALSE(sandbox::LowerBoss(documents, 1));
    EXPECT_TRUE(world.log().Contains("Broken has no health above 0"));
}

// The boss spawns on Tuesday at 00:00 and Friday at 12:00.
TEST_F(BossMineFunctionsTest, TheSpawnMomentsAreCountedOnTheUtcCalendar) {
    struct Case {
        const char* now;
        const char* tuesday;
        const char* friday;
        const char* last;
    };
    for (const Case& c : {
             // Monday 28 December 2026, 18:00.
             Case{"12/28/2026 6:00:00 PM", "12/29/2026 12:00:00 AM", "1/1/2027 12:00:00 PM",
                  "12/25/2026 12:00:00 PM"},
             // Wednesday 08:00.
             Case{"12/30/2026 8:00:00 AM", "1/5/2027 12:00:00 AM", "1/1/2027 12:00:00 PM",
                  "12/29/2026 12:00:00 AM"},
             // Friday 13:00: today's spawn is behind.
             Case{"1/1/2027 1:00:00 PM", "1/5/2027 12:00:00 AM", "1/1/2027 12:00:00 PM",
                  "1/1/2027 12:00:00 PM"},
             // Tuesday at the stroke of midnight.
             Case{"12/29/2026 12:00:00 AM", "12/29/2026 12:00:00 AM", "1/1/2027 12:00:00 PM",
                  "12/29/2026 12:00:00 AM"},
         }) {
        SCOPED_TRACE(c.now);
        // Each is the next such weekday with today included, even when its hour has passed: on
        // Friday at 13:00, friday is still today's noon.
        const auto spawns = protocol::BossSpawnsFrom(At(c.now));
        EXPECT_EQ(spawns.tuesday, At(c.tuesday));
        EXPECT_EQ(spawns.friday, At(c.friday));
        // A spawn counts as the last one from its very moment: Tuesday 00:00:00 gives that same
        // Tuesday.
        EXPECT_EQ(protocol::LastBossSpawn(At(c.now)), At(c.last));
    }
}

TEST_F(BossMineFunctionsTest, AFallenBossStandsAgainAtTheNextSpawnAndListenersHearIt) {
    auto& clock = world.engine().clock().system();
    clock.SetUtcNow(At("12/28/2026 11:00:00 PM")); // Monday, an hour before Tuesday's spawn
    // A frame at the Monday time puts the jump to this date behind the engine before the boss
    // falls, leaving midnight as the only spawn moment to cross.
    world.engine().RunFrames(1);
    // Damage equal to the full health fells the boss whatever it has left.
    ASSERT_TRUE(sandbox::LowerBoss(world.documents(), 250000));
    int heard = 0;
    bool aliveHeard = false;
    world.documents().Listen("BossStatus", [&](const platform::docdb::QuerySnapshot& snapshot) {
        ++heard;
        // Holds only the latest snapshot's state, so it ends true only if the revival was the last
        // thing heard.
        aliveHeard = snapshot.documents.front().data.value("aliveTest", false);
    });
    // One second before the spawn the boss must still be down; two seconds later it must be up.
    clock.SetUtcNow(At("12/28/2026 11:59:59 PM"));
    world.engine().RunFrames(2);
    EXPECT_EQ(Boss()["aliveTest"], false);
    clock.SetUtcNow(At("12/29/2026 12:00:01 AM"));
    world.engine().RunFrames(2);
    EXPECT_EQ(Boss()["aliveTest"], true);
    // It returns with its full health, not with the 182400 the content started it at.
    EXPECT_EQ(Boss()["currentHealth"], 250000);
    EXPECT_TRUE(aliveHeard);
    EXPECT_GE(heard, 2);
}

} // namespace
} // namespace sandbox_test
