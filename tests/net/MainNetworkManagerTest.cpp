/*
 * Runs the client's network manager against a small in-process battle server and checks what the
 * player is left with when a link is refused, dropped, timed out, replaced or never made. A test
 * either calls Connect straight away or goes through StartGame with the backend's answer replaced,
 * and then steps the engine until the link or the scene has changed. The session flags, the mode
 * and the session id belong to the manager class, so they outlive a link and a loop pass; the
 * looping tests put back the flags, overlay and pop-up they depend on before connecting again.
 */
#include "BattleLinkWorld.h"

#include "battle/UIManager.h"
#include "engine/Resources.h"
#include "sandbox/backend/FunctionContext.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using engine::Json;
using game::MainNetworkManager;
using game::PlayfabManager;
using platform::netlib::DisconnectCause;
using protocol::GameMode;
using protocol::GameServerRequest;
using protocol::GameServerResponse;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;

// Expected for answers that name no usable server; an answer with its error flag set shows its own
// message instead.
constexpr const char* kNoBattleServer = "The battle server could not be found, please try again!";

class MainNetworkManagerTest : public BattleLinkWorld {
protected:
    // What the player sees once the link has ended.
    struct Outcome {
        bool overlay = false;
        bool cancel = false;
        std::string popup;
        // Lets one EXPECT_EQ compare overlay, button and pop-up together, so a row fails if any of
        // the three differs.
        bool operator==(const Outcome&) const = default;
    };
    // The button is read separately from the overlay, because a cut after the opening shows the
    // overlay without it.
    Outcome Seen() {
        return {loading->IsReconnectShown(), loading->view.cancelRefundButton->activeSelf(), PopupText()};
    }
    bool Ended() { return !Manager()->IsClientActive(); }
    // An empty cause compares unequal to every DisconnectCause, so a link that recorded none fails
    // the check.
    std::optional<DisconnectCause> Cause() { return Manager()->networkClient()->lastCause(); }

    // Replaces the backend's answer to "StartGameDev".
    void Serve(FunctionOutcome answer) {
        // The answer is captured by value because the handler runs after Serve has returned. The
        // handler ignores its context, so the same answer comes back whatever was asked.
        world.sandbox().RegisterFunction("StartGameDev", [answer](FunctionContext&) { return answer; });
    }
    static FunctionOutcome Answer(const GameServerResponse& response) {
        return FunctionOutcome::Value(Json(engine::WriteRecord(response)));
    }
    // A complete answer pointing at the fixture's server. The table of bad answers edits copies of
    // it and reaches for ports[0], so it must keep at least one port.
    GameServerResponse Allocated() {
        GameServerResponse response;
        response.ports = {{"gameport", server.server.port(), Json("UDP")}};
        response.ip = "127.0.0.1";
        response.playerSessionId = kGoodSession;
        return response;
    }
    void StartGame(GameServerRequest request, std::function<void()> onStarted = {}) {
        PlayfabManager::Instance()->StartGame(request, std::move(onStarted));
        // Callers check the result straight after this returns, so the answer has to be delivered
        // here.
        engine().RunFrames(3); // the backend's answer
    }
};

// The disconnect decision for each way a link ends, with the flags as the battle left them, and the
// mends: a link that ends before the battle scene has loaded takes the loading screen down and, for a
// new battle, tells the player.
TEST_F(MainNetworkManagerTest, TheDisconnectDecisionFollowsTheSessionFlags) {
    struct Case {
        const char* name;
        AuthAnswer answer;
        bool join;                    // the battle scene loads before the cut
        std::function<void()> before; // the flags as the battle leaves them, before the cut
        std::function<void()> cut;    // how the link ends
        double timeLimit;             // how long the cut may take, in engine seconds
        DisconnectCause cause;
        Outcome expected;
        // False means the battle can still be rejoined; in the table it goes with the reconnect
        // overlay being shown.
        bool gameEndedAfter;
    };
    // The connection is read when the cut happens, not when the table is built, as no client has
    // connected by then.
    auto closeByServer = [this] { server.server.Disconnect(server.connection); };
    auto nothing = [] {};
    const std::string timeOut = PlayfabManager::kConnectionTimeOut;
    // Three facts decide a row: whether the battle scene had loaded, gameEnded and gameplayLoaded.
    // For example, a cut right after joining finds gameEnded false and gameplayLoaded false and
    // gives {true, true, ""}; with gameplayLoaded true the refund button goes, and with gameEnded
    // true the overlay goes too. The pop-up needs both gameEnded true and a scene that never
    // loaded.
    const Case cases[] = {
        {"first battle refused",
         AuthAnswer::Refuse,
         false,
         nothing,
         nothing,
         1,
         DisconnectCause::Refused,
         {false, false, timeOut},
         true},
        {"silent server",
         AuthAnswer::Silent,
         false,
         nothing,
         nothing,
         10.5,
         DisconnectCause::TimedOut,
         {false, false, timeOut},
         true},
        {"closed before the battle scene",
         AuthAnswer::Silent,
         false,
         nothing,
         [this] {
             // There is nothing to disconnect until the server has seen the authentication
             // request. A failed ASSERT leaves just this lambda, and the loop then carries on to
             // its own wait.
             ASSERT_TRUE(Step([&] { return server.authenticating != 0; }));
             server.server.Disconnect(server.authenticating);
         },
         1,
         DisconnectCause::ClosedByServer,
         {false, false, timeOut},
         true},
        {"rejoin refused",
         AuthAnswer::Refuse,
         false,
         [] { *MainNetworkManager::gameEnded = false; },
         nothing,
         1,
         DisconnectCause::Refused,
         {true, true, ""},
         false},
        {"cut before the opening ends",
         AuthAnswer::Accept,
         true,
         nothing,
         closeByServer,
         1,
         DisconnectCause::ClosedByServer,
         {true, true, ""},
         false},
        {"cut after the opening",
         AuthAnswer::Accept,
         true,
         [] { *MainNetworkManager::gameplayLoaded = true; },
         closeByServer,
         1,
         DisconnectCause::ClosedByServer,
         {true, false, ""},
         false},
        {"closed after the result",
         AuthAnswer::Accept,
         true,
         [] { *MainNetworkManager::gameEnded = true; },
         closeByServer,
         1,
         DisconnectCause::ClosedByServer,
         {false, false, ""},
         true},
        {"quit",
         AuthAnswer::Accept,
         true,
         [] { *MainNetworkManager::gameEnded = true; },
         [] { MainNetworkManager::StopClient(); },
         1,
         DisconnectCause::ClosedByUs,
         {false, false, ""},
         true},
    };
    // One server serves all the rows, so what it recorded for one row must be cleared before the
    // next.
    ASSERT_TRUE(server.Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *MainNetworkManager::gameEnded = true;
        *MainNetworkManager::gameplayLoaded = false;
        *MainNetworkManager::gameMode = GameMode::Boss;
        // An earlier row can leave the overlay up: "cut after the opening" does, and the row after
        // it expects none.
        loading->DisplayReconnect(false, false);
        ClosePopup();
        server.answer = c.answer;
        server.commands.clear();
        // Without this reset, the wait in "closed before the battle scene" could be met by the id
        // of an earlier row's connection.
        server.authenticating = 0;
        // Rows that never reach the battle scene need their flags in place before the link starts,
        // since the refusal may come at any frame after that.
        if (!c.join)
            c.before();
        ASSERT_TRUE(Connect());
        if (c.join) {
            // The first command from the client marks the point where it has joined and the battle
            // scene is loaded.
            ASSERT_TRUE(Step([&] { return !server.commands.empty(); }));
            EXPECT_TRUE(*MainNetworkManager::multiplayerSceneLoaded);
            EXPECT_FALSE(*MainNetworkManager::gameEnded); // whatever set it before
            // Set after joining, because joining turns gameEnded to false and would overwrite a
            // value set earlier.
            c.before();
        }
        c.cut();
        ASSERT_TRUE(engine().RunUntil([&] { return Ended(); }, c.timeLimit));
        // Ended() looks at the link alone; the checks below also cover the scene, the overlay and
        // the pop-up, which get a few frames to settle.
        engine().RunFrames(5);
        EXPECT_EQ(Cause(), c.cause);
        EXPECT_EQ(Seen(), c.expected);
        EXPECT_FALSE(loading->IsLoadingShown());
        // Cleared even in the row that set it to true. That row still expects no refund button, so
        // the decision must use the flag before it is cleared.
        EXPECT_FALSE(*MainNetworkManager::gameplayLoaded);
        EXPECT_FALSE(*MainNetworkManager::multiplayerSceneLoaded);
        EXPECT_EQ(*MainNetworkManager::gameEnded, c.gameEndedAfter);
        // The mode and the session id outlast the link, whichever way it ended; a rejoin needs
        // them.
        EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Boss);
        EXPECT_EQ(*MainNetworkManager::playerSessionId, kGoodSession);
        EXPECT_EQ(ActiveScene(), kTown);
        EXPECT_EQ(game::UIManager::Instance(), nullptr);
    }
}

// The client gives up a server that never answers the authentication after its time limit, and one
// that never answers the transport after its own; not before.
TEST_F(MainNetworkManagerTest, SilentServersAreGivenUpAfterTheTimeLimit) {
    server.answer = AuthAnswer::Silent;
    ASSERT_TRUE(server.Start());
    // Starting and stopping a second server yields a port number that was just released, so the
    // second pass connects where nothing answers.
    platform::netlib::Server gone;
    ASSERT_TRUE(gone.Start());
    const std::uint16_t nobody = gone.port();
    gone.Stop();
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "no authentication answer" : "no transport answer");
        ClosePopup();
        *MainNetworkManager::playerSessionId = kGoodSession;
        ASSERT_TRUE(loading->Connect("127.0.0.1", listening ? server.server.port() : nobody));
        // The two runs bracket the limit: still waiting at 9.5 engine seconds, given up by 9.5 +
        // 0.6 = 10.1. Changing the limit means changing both numbers, and the 10.5 in the table
        // above.
        engine().RunFor(9.5);
        EXPECT_TRUE(Manager()->IsClientActive());
        EXPECT_TRUE(loading->IsLoadingShown());
        EXPECT_EQ(PopupText(), "");
        engine().RunFor(0.6);
        EXPECT_FALSE(Manager()->IsClientActive());
        EXPECT_EQ(Cause(), DisconnectCause::TimedOut);
        EXPECT_FALSE(loading->IsLoadingShown());
        EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    }
}

TEST_F(MainNetworkManagerTest, StartGameAsksForTheSessionAndConnectsToTheAnsweredServer) {
    ASSERT_TRUE(server.Start());
    Serve(Answer(Allocated()));
    // Recorded inside the callback, so it shows that the client was already active when the caller
    // was told of the start.
    bool startedActive = false;
    StartGame({12, GameMode::Stage, protocol::MineType::Gold, protocol::StageType::Hard},
              [&] { startedActive = Manager()->IsClientActive(); });
    EXPECT_TRUE(startedActive);
    EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Stage);
    EXPECT_EQ(*MainNetworkManager::playerSessionId, kGoodSession);
    EXPECT_EQ(MainNetworkManager::NetworkAddress(), "127.0.0.1");
    EXPECT_EQ(MainNetworkManager::TransportPort(), server.server.port());
    EXPECT_TRUE(loading->IsLoadingShown());
    ASSERT_TRUE(Step([&] { return !server.commands.empty(); }));
    EXPECT_EQ(server.sessions, std::vector<std::string>{kGoodSession});
    EXPECT_EQ(ActiveScene(), "Stage");

    auto calls = Lines("backend.call");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().value("name", ""), "StartGameDev");
    // The argument is compared as JSON text, so key order and spacing count. Enums travel as
    // numbers: here Stage is 1, Gold 0 and Hard 1.
    EXPECT_EQ(calls.back()["argument"], Json(R"({"level":12,"gameMode":1,"mineType":0,"stageType":1})"));
}

// The mode given to the network manager is the one asked for; a refusal shows its message and changes
// nothing; an answer that names no server the client can reach is refused with a pop-up and starts
// nothing.
TEST_F(MainNetworkManagerTest, AnswersThatCannotBeConnectedAreRefusedWithAPopup) {
    struct Case {
        const char* name;
        // Takes the good answer by value, so a row can spoil its own copy.
        std::function<FunctionOutcome(GameServerResponse)> answer;
        std::string popup;
    };
    const Case cases[] = {
        {"refused",
         [](GameServerResponse r) {
             // The port and address stay filled in, so this row also shows that the error flag
             // outweighs them.
             r.error = true;
             r.errorMessage = "Not enough food";
             return Answer(r);
         },
         "Not enough food"},
        {"no ports",
         [](GameServerResponse r) {
             r.ports.clear();
             return Answer(r);
         },
         kNoBattleServer},
        {"port 0",
         [](GameServerResponse r) {
             r.ports[0].Num = 0;
             return Answer(r);
         },
         kNoBattleServer},
        {"port out of range",
         [](GameServerResponse r) {
             // Ports end at 65535. Cut down to 16 bits, 70000 would become 4464 and look valid, so
             // the range has to be checked on the wide number.
             r.ports[0].Num = 70000;
             return Answer(r);
         },
         kNoBattleServer},
        {"no address",
         [](GameServerResponse r) {
             r.ip = "";
             return Answer(r);
         },
         kNoBattleServer},
        {"address out of range",
         [](GameServerResponse r) {
             r.ip = "127.0.0.256";
             return Answer(r);
         },
         kNoBattleServer},
        {"three parts",
         [](GameServerResponse r) {
             r.ip = "127.0.1";
             return Answer(r);
         },
         kNoBattleServer},
        {"a name to look up",
         [](GameServerResponse r) {
             r.ip = "game.example";
             return Answer(r);
         },
         kNoBattleServer},
        {"not a record", [](GameServerResponse) { return FunctionOutcome::Value(Json("{\"ports\":5")); },
         kNoBattleServer},
        {"ports of the wrong form",
         [](GameServerResponse) {
             // Unlike the row before, this is well-formed JSON; it is the type of "ports" that
             // cannot be read as a list.
             return FunctionOutcome::Value(Json(R"({"ports":"7777","ip":"127.0.0.1"})"));
         },
         kNoBattleServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosePopup();
        *MainNetworkManager::gameMode = GameMode::Underworld;
        *MainNetworkManager::playerSessionId = "psess-old";
        // The count is cumulative, so it is taken anew for each row. It would also reveal a start
        // that had already failed, which an inactive client would not.
        const int starts = MainNetworkManager::ClientStartsAsked();
        Serve(c.answer(Allocated()));
        bool started = false;
        StartGame({3, GameMode::Arena, {}, {}}, [&] { started = true; });
        EXPECT_EQ(PopupText(), c.popup);
        EXPECT_FALSE(started);
        EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), starts);
        // The request asked for Arena, so Underworld still standing proves the mode is not stored
        // before the answer is accepted.
        EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Underworld);
        EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-old");
        EXPECT_FALSE(loading->IsLoadingShown());
        EXPECT_FALSE(PlayfabManager::Instance()->IsLoading());
    }
    // Nothing of the answers reached the log.
    for (const auto& entry : world.log().entries())
        EXPECT_EQ(entry.message.find(kGoodSession), std::string::npos) << entry.message;
}

TEST_F(MainNetworkManagerTest, ANewerSessionReplacesARunningLinkWithoutAnOverlay) {
    // Silence keeps the first link waiting in authentication, so it is still running when the
    // second Connect comes.
    server.answer = AuthAnswer::Silent;
    ASSERT_TRUE(server.Start());
    *MainNetworkManager::gameEnded = false; // even in an unfinished battle
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Step([&] { return server.sessions.size() == 1; }));
    server.answer = AuthAnswer::Accept;
    ASSERT_TRUE(Connect());
    // With gameEnded false a lost link would raise the overlay; a link replaced by the client must
    // not count as lost.
    EXPECT_FALSE(loading->IsReconnectShown());
    EXPECT_EQ(PopupText(), "");
    EXPECT_TRUE(loading->IsLoadingShown());
    ASSERT_TRUE(Step([&] { return !server.commands.empty(); }));
    EXPECT_EQ(server.sessions.size(), 2u);
}

// An address the transport cannot use counts as a link lost before the battle scene.
TEST_F(MainNetworkManagerTest, AStartThatCannotBeMadeIsALostLink) {
    for (const bool newBattle : {true, false}) {
        SCOPED_TRACE(newBattle ? "new battle" : "rejoin");
        ClosePopup();
        loading->DisplayReconnect(false, false);
        *MainNetworkManager::gameEnded = newBattle;
        // No frame runs between this call and the checks, so the failure has to be handled in full
        // before Connect returns.
        EXPECT_FALSE(loading->Connect("not-an-address", 7777));
        EXPECT_FALSE(Manager()->IsClientActive());
        EXPECT_FALSE(loading->IsLoadingShown());
        EXPECT_EQ(PopupText(), newBattle ? PlayfabManager::kConnectionTimeOut : "");
        EXPECT_EQ(loading->IsReconnectShown(), !newBattle);
    }
}

TEST_F(MainNetworkManagerTest, ASecondManagerGoesAndTheFirstKeepsTheSession) {
    MainNetworkManager* first = Manager();
    *MainNetworkManager::playerSessionId = "psess-kept";
    engine().scenes().Register("Extra", [](engine::Scene& scene) { MainNetworkManager::Build(scene); });
    // Loaded additively so that the first manager stays alive beside the newcomer.
    engine().scenes().LoadSceneAdditive("Extra");
    engine().RunFrames(2);
    EXPECT_EQ(Manager(), first);
    EXPECT_FALSE(world.log()
                     .Of(engine::LogType::Warning, "There can be only one instance of MainNetworkManager")
                     .empty());
    // Checks the extra scene itself: the second manager's object must be gone, not merely passed
    // over by Manager().
    EXPECT_EQ(engine().scenes().GetSceneByName("Extra")->FindRoot("MainNetworkManager"), nullptr);
    EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-kept");
}

} // namespace
} // namespace battle_test
