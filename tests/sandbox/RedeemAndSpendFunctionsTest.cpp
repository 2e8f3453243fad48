// The redeem, spend and mute scripts: grants once per player, spends only what is covered, and mutes
// only by a moderator of a known player.
#include "SandboxTestSupport.h"

#include "protocol/CloudBodies.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/RedeemFunctions.h"
#include "sandbox/backend/SandboxStore.h"

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using protocol::ResultBody;
using sandbox::DataKind;

// Builds on AnnContent. GD starts at 100, so a redeemed GOLD50 must show as 150. The codes cover a
// currency grant with its own name, an item grant that states neither name nor amount, and an item
// the Weapons catalogue does not list.
Json EconomyContent() {
    Json content = AnnContent();
    content["currencies"] = Json::parse(R"({"GD": {"initial": 100}, "GM": {"initial": 0}})");
    content["catalogs"] =
        Json::parse(R"({"Weapons": [{"ItemId": "Sword_Common", "DisplayName": "Common Sword"}]})");
    content["redeemCodes"] = Json::parse(R"({
        "GOLD50": {"currency": "GD", "amount": 50, "itemName": "Gold"},
        "BLADE": {"catalog": "Weapons", "itemId": "Sword_Common"},
        "BROKEN": {"catalog": "Weapons", "itemId": "NoSuchItem"}
    })");
    return content;
}

// GoogleTest builds a new fixture for each test, so no balance or used code carries over. The
// member order matters: sandbox refers into world, and ticket comes from signing in to sandbox.
struct ScriptsTest : ::testing::Test {
    TestWorld world{WithContent(EconomyContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);

    // Expects only that the backend answered. A script's own failure arrives inside an ok reply as
    // result.Error and is left for the caller to judge.
    ExecuteCloudScriptResult Run(const std::string& session, std::string_view name, const Json& argument) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = argument;
        auto reply = sandbox.ExecuteCloudScript(session, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : ExecuteCloudScriptResult{};
    }
    ResultBody Redeem(const std::string& code, const std::string& session = {}) {
        auto result = Run(session.empty() ? ticket : session, sandbox::kRedeemCode,
                          Json(engine::WriteRecord(protocol::CodeBody{code})));
        EXPECT_FALSE(result.Error) << (result.Error ? result.Error->Message : "");
        // An absent or non-text answer becomes an error body with its own message, so the caller's
        // checks fail readably and the empty optional is not read.
        if (!result.FunctionResult || !result.FunctionResult->is_string())
            return ResultBody{true, "no text answer", {}};
        auto body = engine::ReadRecord<ResultBody>(result.FunctionResult->get<std::string>());
        EXPECT_TRUE(body) << body.error();
        return body ? body.value() : ResultBody{};
    }
    sandbox::PlayerInventoryStore Inventory(const std::string& playFabId) {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId,
                                             SandboxBackend::Now());
    }
    std::string Ann() { return *sandbox.PlayerOfSession(ticket); }
};

TEST_F(ScriptsTest, ACodeGrantsOncePerPlayer) {
    ResultBody gold = Redeem("GOLD50");
    EXPECT_FALSE(gold.error);
    EXPECT_EQ(gold.message.itemId, "GD");
    EXPECT_EQ(gold.message.amount, 50);
    EXPECT_EQ(gold.message.itemName, "Gold");
    ResultBody blade = Redeem("BLADE");
    EXPECT_FALSE(blade.error);
    EXPECT_EQ(blade.message.itemId, "Sword_Common");
    EXPECT_EQ(blade.message.amount, 1);
    EXPECT_EQ(blade.message.itemName, "Common Sword"); // the catalogue's name when the code has none
    EXPECT_EQ(Inventory(Ann()).Balances().at("GD"), 150);
    EXPECT_EQ(Inventory(Ann()).Items().size(), 1u);

    for (const char* code : {"GOLD50", "BLADE"}) {
        ResultBody again = Redeem(code);
        EXPECT_TRUE(again.error) << code;
        EXPECT_EQ(again.errorMessage, sandbox::kCodeUsed);
    }
    // An empty code and one in the wrong case count as unknown codes, not malformed arguments,
    // since Redeem also expects that no script error came back.
    for (const char* code : {"NOPE", "", "gold50"}) {
        ResultBody unknown = Redeem(code);
        EXPECT_TRUE(unknown.error) << code;
        EXPECT_EQ(unknown.errorMessage, sandbox::kUnknownCode);
    }
    EXPECT_EQ(Inventory(Ann()).Balances().at("GD"), 150);

    // Another player redeems the same code for themself.
    const std::string guest = GuestSession(sandbox, "device-2");
    EXPECT_FALSE(Redeem("GOLD50", guest).error);
    EXPECT_EQ(Inventory(*sandbox.PlayerOfSession(guest)).Balances().at("GD"), 150);
}

TEST_F(ScriptsTest, ACodeTheTitleCannotGrantIsAScriptErrorAndStaysUnused) {
    auto result = Run(ticket, sandbox::kRedeemCode, Json(engine::WriteRecord(protocol::CodeBody{"BROKEN"})));
    // The missing item is a fault of the title's content, so it comes back as a script error and
    // not as a ResultBody refusal. The assertion stops the test before an empty Error is read.
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->Error, "InvalidContent");
    // The used mark is looked for under "Redeemed." plus the code. It must be absent after a
    // failed grant, or the player would lose the code without getting anything.
    EXPECT_FALSE(sandbox.store().GetValue(Ann(), DataKind::Internal, "Redeemed.BROKEN"));
    EXPECT_EQ(Run(ticket, sandbox::kRedeemCode, Json(42)).Error->Error, "InvalidArgument");
}

TEST_F(ScriptsTest, SpendingOnlyWhatIsCovered) {
    struct Case {
        std::int32_t amount;
        const char* code;
        bool spent;
        std::int32_t balance; // GD afterwards
    };
    // The rows run in order on one account, so each balance builds on the row before: 100 - 30 =
    // 70, then 0, -5 and 71 are refused, and spending exactly 70 leaves 0. The last row names a
    // currency the title lacks and checks that GD is untouched.
    const std::vector<Case> cases{
        {30, "GD", true, 70},  {0, "GD", false, 70}, {-5, "GD", false, 70},
        {71, "GD", false, 70}, {70, "GD", true, 0},  {1, "ZZ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.code);
        auto result = Run(ticket, sandbox::kSubstractCurrency,
                          Json(engine::WriteRecord(protocol::SubtractCurrenyBody{c.amount, c.code})));
        // A spend that is not covered answers plain false; it is not a script error.
        EXPECT_FALSE(result.Error);
        EXPECT_EQ(result.FunctionResult, Json(c.spent));
        EXPECT_EQ(Inventory(Ann()).Balances().at("GD"), c.balance);
    }
    EXPECT_EQ(Run(ticket, sandbox::kSubstractCurrency, Json("{")).Error->Error, "InvalidArgument");
}

// Any of the four ranks may mute another known player, for 1 to 4383000 hours (five hundred years); the
// end is written to the target's read-only "IsMuted" in the invariant form, in UTC and whole seconds.
TEST_F(ScriptsTest, OnlyAModeratorMutesAKnownPlayer) {
    const std::string guest = GuestSession(sandbox, "device-2");
    const std::string guestId = *sandbox.PlayerOfSession(guest);
    // Folds both kinds of failure into one string: the script error's name if there is one, else
    // the refusal message in the result. An empty string means the mute went through.
    const auto mute = [&](const std::string& session, const std::string& target, std::int32_t hours) {
        auto result = Run(session, sandbox::kMutePlayer,
                          Json(engine::WriteRecord(protocol::BanBody{target, hours, "spam"})));
        return result.Error ? result.Error->Error : RefusalOf(result.FunctionResult);
    };
    // Gives "" when the player has no mute record and "?" when the record lacks ExpireTime, so the
    // two cases cannot be confused.
    const auto expiry = [&](const std::string& player) {
        auto stored = sandbox.store().GetValue(player, DataKind::ReadOnly, sandbox::kMuteKey);
        return stored ? Json::parse(stored->Value).value("ExpireTime", std::string("?")) : std::string();
    };
    EXPECT_EQ(mute(guest, Ann(), 2), sandbox::kMuteNotModerator);
    EXPECT_EQ(mute(ticket, "NOSUCHPLAYER", 2), sandbox::kMuteNoSuchPlayer);
    // Hours just outside the range, 0 and the maximum plus one, are script errors, while a missing
    // rank, an unknown target and muting oneself are refusals.
    EXPECT_EQ(mute(ticket, guestId, 0), "InvalidArgument");
    EXPECT_EQ(mute(ticket, guestId, sandbox::kMaxMuteHours + 1), "InvalidArgument");
    EXPECT_EQ(mute(ticket, Ann(), 2), sandbox::kMuteSelf);
    EXPECT_EQ(expiry(guestId), "");

    auto answer =
        Run(ticket, sandbox::kMutePlayer, Json(engine::WriteRecord(protocol::BanBody{guestId, 2, "spam"})));
    ASSERT_TRUE(answer.FunctionResult);
    EXPECT_EQ(*answer.FunctionResult, Json(R"({"result":"","error":false,"errorMessage":""})"));
    EXPECT_EQ(expiry(guestId), "1/15/2026 2:00:00 PM");
    EXPECT_FALSE(sandbox.store().GetValue(guestId, DataKind::Internal, "Muted"));
    // A second mute replaces the first end. 4383000 hours are 182625 days; the 500 calendar years
    // hold 182621, so the end falls four days past January 15, on January 19.
    EXPECT_EQ(mute(ticket, guestId, sandbox::kMaxMuteHours), "");
    EXPECT_EQ(expiry(guestId), "1/19/2526 12:00:00 PM");

    // Each rank alone is enough.
    for (std::string_view rank : sandbox::kModeratorKeys) {
        SCOPED_TRACE(std::string(rank));
        const std::string other = GuestSession(sandbox, "device-" + std::string(rank));
        const std::string otherId = *sandbox.PlayerOfSession(other);
        EXPECT_EQ(mute(other, guestId, 1), sandbox::kMuteNotModerator);
        sandbox.store().SetData(otherId, DataKind::ReadOnly, rank, "true", "Private",
                                TestWorld::DefaultNow());
        EXPECT_EQ(mute(other, guestId, 1), "");
    }
}

} // namespace
} // namespace sandbox_test
