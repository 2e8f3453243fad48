// The battle-session functions of the sandbox backend: "StartGameDev" issuing sessions on the game
// server's endpoint and refusing what it cannot serve, "ReconnectDev" handing the running session out
// again, "Refund" before and after the opening, and a new start replacing the old session.
#include "SandboxTestSupport.h"

#include "protocol/GameServerRecords.h"
#include "sandbox/backend/BattleAdmission.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <gmock/gmock.h>

#include <memory>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteFunctionRequest;
using protocol::GameMode;
using protocol::GameServerRequest;
using protocol::GameServerResponse;
using sandbox::gameserver::BattleSessions;
using sandbox::gameserver::BattleSessionState;
using sandbox::gameserver::FinishCause;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::uint16_t kPort = 7777;

// The argument as the game sends it: the record's JSON text inside a JSON string.
Json Argument(const GameServerRequest& request) {
    return Json(engine::WriteRecord(request));
}

struct BattleSessionFunctionsTest : ::testing::Test {
    BattleSessionFunctionsTest() {
        sessions->SetEndpoint(sandbox::gameserver::GameServerEndpoint{"127.0.0.1", kPort});
        sandbox::RegisterBattleSessionFunctions(sandbox, sessions);
        // These cases are about sessions: stages, event stages, boss and mine battles are admitted on
        // their form (the Stage row's own rules are MapFunctionsTest's, the Event row's
        // EventFunctionsTest's, the Boss and Mine rows' BossMineFunctionsTest's).
        sandbox.admission().Register(GameMode::Stage, {});
        sandbox.admission().Register(GameMode::Event, {});
        sandbox.admission().Register(GameMode::Boss, {});
        sandbox.admission().Register(GameMode::Mine, {});
        ann = sandbox.LoginWithPlayFab("ann", "secret1").value();
    }

    // The answer's record, read from the JSON string the function answers, as the client reads it.
    GameServerResponse Call(std::string_view name, std::optional<Json> argument = std::nullopt,
                            const std::string& ticket = {}) {
        auto reply = sandbox.ExecuteFunction(ticket.empty() ? ann.SessionTicket : ticket,
                                             ExecuteFunctionRequest{std::string(name), std::move(argument)});
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        if (!reply.ok())
            return {};
        const auto& result = reply.value().FunctionResult;
        EXPECT_FALSE(reply.value().Error);
        EXPECT_TRUE(result && result->is_string()) << (result ? engine::DumpJson(*result) : "no result");
        if (!result || !result->is_string())
            return {};
        auto response = engine::ReadRecord<GameServerResponse>(result->get<std::string>());
        EXPECT_TRUE(response) << response.error();
        return response ? response.value() : GameServerResponse{};
    }
    GameServerResponse Start(GameServerRequest request = {1, GameMode::Stage}) {
        return Call(sandbox::kStartGameDev, Argument(request));
    }
    BattleSessionState StateOf(const std::string& sessionId) {
        const auto* session = sessions->Find(sessionId);
        EXPECT_TRUE(session);
        return session ? session->state : BattleSessionState::Finished;
    }

    static Json Content() {
        Json content = AnnContent();
        content["currencies"] = Json::parse(R"({"GD": {"initial": 100}})");
        // Ann has cleared three underworld levels, so the underworld's admission lets her start them.
        content["accounts"][0]["userData"]["PuzzleProcess"] = "3";
        return content;
    }
    std::int32_t Gold() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), ann.PlayFabId,
                                             SandboxBackend::Now())
            .Balances()["GD"];
    }

    TestWorld world{WithContent(Content())};
    SandboxBackend& sandbox = world.sandbox();
    std::shared_ptr<BattleSessions> sessions = std::make_shared<BattleSessions>();
    platform::backend::LoginResult ann;
};

TEST_F(BattleSessionFunctionsTest, StartIssuesASessionOnTheGameServersEndpoint) {
    const GameServerRequest request{12, GameMode::Stage, protocol::MineType::Gold, protocol::StageType::Hard};
    auto reply = sandbox.ExecuteFunction(
        ann.SessionTicket, ExecuteFunctionRequest{std::string(sandbox::kStartGameDev), Argument(request)});
    ASSERT_TRUE(reply.ok());
    const auto& result = reply.value().FunctionResult;
    ASSERT_TRUE(result && result->is_string());
    const auto response = engine::ReadRecord<GameServerResponse>(result->get<std::string>()).value();
    // The record's text exactly, ports as the hosted service writes them.
    EXPECT_EQ(result->get<std::string>(),
              R"({"error":false,"errorMessage":"","ports":[{"Name":"gameport","Num":7777,"Protocol":"UDP"}],)"
              R"("ip":"127.0.0.1","playerSessionId":")" +
                  response.playerSessionId + R"("})");
    EXPECT_THAT(response.playerSessionId, StartsWith("psess-"));
    EXPECT_GT(response.playerSessionId.size(), 30u);

    const auto* session = sessions->Find(response.playerSessionId);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->playerId, ann.PlayFabId);
    EXPECT_EQ(session->request, request);
    EXPECT_EQ(session->state, BattleSessionState::Issued);
    EXPECT_NE(Start().playerSessionId, response.playerSessionId); // fresh every time
}

TEST_F(BattleSessionFunctionsTest, StartRefusesWhatItCannotServe) {
    struct Case {
        const char* label;
        std::optional<Json> argument;
        const char* why;
    };
    const Case cases[] = {
        {"no argument", std::nullopt, "missing"},
        {"a number", Json(5), "neither a record"},
        {"text that is not JSON", Json("{level"), "not JSON"},
        {"JSON that is not a record", Json("[1,2]"), "not a record"},
        {"a member of the wrong type", Json(R"({"level":"one","gameMode":1})"), "level"},
        {"an unknown game mode", Json(R"({"level":1,"gameMode":10})"), "no game mode 10"},
        {"a negative game mode", Json(R"({"level":1,"gameMode":-1})"), "no game mode -1"},
        {"an unknown mine type", Json(R"({"level":1,"gameMode":4,"mineType":2})"), "no mine type 2"},
        {"an unknown stage type", Json(R"({"level":1,"gameMode":1,"stageType":7})"), "no stage type 7"},
        {"level 0", Json(R"({"level":0,"gameMode":1})"), "at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GameServerResponse response = Call(sandbox::kStartGameDev, c.argument);
        EXPECT_TRUE(response.error);
        EXPECT_THAT(response.errorMessage, StartsWith(std::string(sandbox::kMalformedBattleRequest) + ": "));
        EXPECT_THAT(response.errorMessage, HasSubstr(c.why));
        EXPECT_TRUE(response.playerSessionId.empty());
        EXPECT_TRUE(response.ports.empty());
    }
    EXPECT_EQ(sessions->size(), 0u);
    // Every mode the game has is served, members left out keep their defaults.
    for (int mode = 0; mode <= 9; ++mode)
        EXPECT_FALSE(Call(sandbox::kStartGameDev, Json(fmt::format(R"({{"gameMode":{}}})", mode))).error)
            << mode;
}

TEST_F(BattleSessionFunctionsTest, WithoutAGameServerEveryStartIsRefused) {
    sessions->SetEndpoint(std::nullopt);
    const GameServerResponse refused = Start();
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.errorMessage, sandbox::kNoGameServer);
    EXPECT_EQ(sessions->size(), 0u);
}

// The backend as it starts, before a composition root gives it a game server.
TEST(BattleSessionFunctionsOfABareBackendTest, RefuseEveryBattle) {
    TestWorld world{WithContent(AnnContent())};
    const std::string ticket = SignIn(world.sandbox());
    const std::pair<std::string_view, std::string_view> cases[] = {
        {sandbox::kStartGameDev, sandbox::kNoGameServer},
        {sandbox::kReconnectDev, sandbox::kNoBattleToReconnect},
        {sandbox::kRefund, sandbox::kNoBattleToRefund},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        auto reply = world.sandbox().ExecuteFunction(
            ticket, ExecuteFunctionRequest{std::string(name), Argument({1, GameMode::Tutorial})});
        ASSERT_TRUE(reply.ok() && reply.value().FunctionResult && reply.value().FunctionResult->is_string());
        const auto response =
            engine::ReadRecord<GameServerResponse>(reply.value().FunctionResult->get<std::string>()).value();
        EXPECT_TRUE(response.error);
        EXPECT_EQ(response.errorMessage, message);
    }
}

TEST_F(BattleSessionFunctionsTest, ReconnectHandsOutThePlayersRunningSessionAgain) {
    const GameServerResponse none = Call(sandbox::kReconnectDev);
    EXPECT_TRUE(none.error);
    EXPECT_EQ(none.errorMessage, sandbox::kNoBattleToReconnect);

    const GameServerResponse started = Start({3, GameMode::Underworld});
    sessions->MarkConnected(started.playerSessionId);
    const GameServerResponse again = Call(sandbox::kReconnectDev);
    EXPECT_EQ(again, started); // same record, same session id

    // Another player has no battle of Ann's to rejoin.
    const std::string guest = GuestSession(sandbox, "other-phone");
    EXPECT_EQ(Call(sandbox::kReconnectDev, std::nullopt, guest).errorMessage, sandbox::kNoBattleToReconnect);

    sessions->Finish(started.playerSessionId, FinishCause::Ended);
    EXPECT_EQ(Call(sandbox::kReconnectDev).errorMessage, sandbox::kNoBattleToReconnect);
}

TEST_F(BattleSessionFunctionsTest, RefundOnlyBeforeTheOpeningHasFinished) {
    struct Case {
        const char* label;
        std::optional<BattleSessionState> reached; // none: no session at all
        std::string errorMessage;                  // empty: refunded
        BattleSessionState after;
    };
    const Case cases[] = {
        {"no session", std::nullopt, std::string(sandbox::kNoBattleToRefund), BattleSessionState::Finished},
        {"issued", BattleSessionState::Issued, "", BattleSessionState::Finished},
        {"connected", BattleSessionState::Connected, "", BattleSessionState::Finished},
        {"opened", BattleSessionState::Opened, std::string(sandbox::kBattleAlreadyStarted),
         BattleSessionState::Opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string sessionId;
        if (c.reached) {
            sessionId = Start().playerSessionId;
            if (*c.reached != BattleSessionState::Issued)
                sessions->MarkConnected(sessionId);
            if (*c.reached == BattleSessionState::Opened)
                sessions->MarkOpened(sessionId);
        }
        const GameServerResponse response = Call(sandbox::kRefund);
        EXPECT_EQ(response.error, !c.errorMessage.empty());
        EXPECT_EQ(response.errorMessage, c.errorMessage);
        if (!sessionId.empty()) {
            EXPECT_EQ(StateOf(sessionId), c.after);
            sessions->Finish(sessionId, FinishCause::Ended); // the next case starts without a battle
        }
    }
    // A refunded battle is gone: neither rejoined nor refunded twice.
    Start();
    EXPECT_FALSE(Call(sandbox::kRefund).error);
    EXPECT_EQ(Call(sandbox::kRefund).errorMessage, sandbox::kNoBattleToRefund);
    EXPECT_EQ(Call(sandbox::kReconnectDev).errorMessage, sandbox::kNoBattleToReconnect);
}

TEST_F(BattleSessionFunctionsTest, ANewStartFinishesThePlayersEarlierSession) {
    std::vector<std::pair<std::string, FinishCause>> finished;
    sessions->finished.Add([&](const sandbox::gameserver::BattleSession& session, FinishCause cause) {
        finished.emplace_back(session.sessionId, cause);
    });
    const std::string guest = GuestSession(sandbox, "other-phone");
    const std::string guestSession =
        Call(sandbox::kStartGameDev, Argument({1, GameMode::Arena}), guest).playerSessionId;

    const std::string first = Start({1, GameMode::Stage}).playerSessionId;
    sessions->MarkOpened(first);
    const GameServerResponse second = Start({2, GameMode::Boss});
    EXPECT_EQ(StateOf(first), BattleSessionState::Finished);
    EXPECT_EQ(StateOf(second.playerSessionId), BattleSessionState::Issued);
    EXPECT_EQ(StateOf(guestSession), BattleSessionState::Issued); // another player's is untouched
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, first);
    EXPECT_EQ(finished[0].second, FinishCause::Replaced);

    EXPECT_EQ(Call(sandbox::kReconnectDev), second);
    EXPECT_FALSE(Call(sandbox::kRefund).error); // the new one has not opened
}

// A row that charges: the start pays its cost and the session keeps it; a refusal, for the row or for the
// balance, charges nothing and issues nothing; a reconnect charges nothing; a refund gives the charge back.
TEST_F(BattleSessionFunctionsTest, AChargingRowTakesItsCostOnceAndARefundGivesItBack) {
    const std::string refusal = "You cannot afford this stage";
    sandbox.admission().Register(
        GameMode::Stage,
        {[](const GameServerRequest& request, sandbox::FunctionContext&) { return request.level <= 5; },
         [](const GameServerRequest&) {
             return sandbox::BattleCharges{{"GD", 30}};
         },
         refusal});
    const GameServerResponse started = Start({2, GameMode::Stage});
    ASSERT_FALSE(started.error) << started.errorMessage;
    EXPECT_EQ(Gold(), 70);
    EXPECT_EQ(sessions->Find(started.playerSessionId)->charge, (sandbox::BattleCharges{{"GD", 30}}));
    EXPECT_EQ(Call(sandbox::kReconnectDev), started);
    EXPECT_EQ(Gold(), 70);
    EXPECT_FALSE(Call(sandbox::kRefund).error);
    EXPECT_EQ(Gold(), 100);

    const std::size_t issued = sessions->size();
    const GameServerResponse refused = Start({6, GameMode::Stage});
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.errorMessage, refusal);
    EXPECT_EQ(Gold(), 100);
    EXPECT_EQ(sessions->size(), issued);
    // Three starts spend 90; the fourth finds 10 and is refused with nothing taken.
    for (int start = 0; start < 3; ++start)
        ASSERT_FALSE(Start({1, GameMode::Stage}).error);
    EXPECT_EQ(Gold(), 10);
    EXPECT_EQ(Start({1, GameMode::Stage}).errorMessage, refusal);
    EXPECT_EQ(Gold(), 10);
    // A mode without a row is admitted on its form alone, for nothing.
    EXPECT_FALSE(Start({1, GameMode::Spectator}).error);
    EXPECT_EQ(Gold(), 10);
}

// The first battle is played once, at level 1.
TEST_F(BattleSessionFunctionsTest, TheTutorialIsLevelOneOnlyAndNeverAReplay) {
    const std::string player = ann.PlayFabId;
    const auto progress = [&](const char* record) {
        sandbox.store().SetData(player, sandbox::DataKind::User, "TutorialsProgress", record, "Private",
                                SandboxBackend::Now());
    };
    const std::string played(sandbox::BattleAdmission::kFirstBattlePlayed);
    EXPECT_EQ(Start({2, GameMode::Tutorial}).errorMessage, played);
    EXPECT_FALSE(Start({1, GameMode::Tutorial}).error); // no record yet
    progress(R"({"progress":0,"isCompleted":false})");
    EXPECT_FALSE(Start({1, GameMode::Tutorial}).error); // not begun: again
    progress(R"({"progress":1,"isCompleted":false})");
    EXPECT_EQ(Start({1, GameMode::Tutorial}).errorMessage, played);
    progress(R"({"progress":0,"isCompleted":true})");
    EXPECT_EQ(Start({1, GameMode::Tutorial}).errorMessage, played);
    EXPECT_FALSE(Start({1, GameMode::Stage}).error);
}

} // namespace
} // namespace sandbox_test
