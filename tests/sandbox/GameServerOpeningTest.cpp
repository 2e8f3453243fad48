// The sandbox game server's opening of a battle, against a bare netlib client on loopback: who is
// admitted, the battle scene of each game mode, the hub and the agent after ready, the check of
// PlayerReady's ticket, commands before it, and the links of sessions that finish or move.
#include "GameServerTestWorld.h"

#include "sandbox/backend/BattleSessionFunctions.h"

#include <gmock/gmock.h>

namespace gameserver_test {
namespace {

using protocol::GameMode;
using protocol::NetworkAgentCommands;
using sandbox::gameserver::BattlePhase;
using sandbox::gameserver::FinishCause;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Adds two helpers to the shared world: a second player, for cases where one player's session or
// ticket is used by another, and a search of the world's log.
class GameServerOpeningTest : public GameServerTestWorld {
protected:
    // Logs in by device id and returns the new player's id. The session ticket is handed out only
    // through the optional pointer, since most of what a caller needs here is the id alone.
    std::string GuestLogin(const std::string& device, std::string* ticket = nullptr) {
        auto login = world.sandbox().LoginWithAndroidDeviceID(device, true);
        EXPECT_TRUE(login.ok());
        if (ticket)
            *ticket = login.value().SessionTicket;
        return login.value().PlayFabId;
    }
    // Searches the message of each entry the log still holds, so a test that loops over cases has
    // to clear the log first or an earlier case can satisfy a later one.
    bool LogMentions(std::string_view text) {
        for (const auto& entry : world.log().entries())
            if (entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// Runs the refusals first and the one admission last, all in one world. The refused attempts share
// annSession with the accepted one, so each must leave it exactly as it was issued.
TEST_F(GameServerOpeningTest, AuthenticationAdmitsOnlyThePlayersOwnUnfinishedSession) {
    const std::string guestId = GuestLogin("other-phone");
    const std::string finishedId = sessions().Issue(guestId, {1, GameMode::Arena}).sessionId;
    // The session is finished before anyone connects with it. The guest then presents his own
    // session, so only its state can be the ground for code 202.
    sessions().Finish(finishedId, FinishCause::Ended);
    const std::string annSession = sessions().Issue(annId, {1, GameMode::Stage}).sessionId;

    struct Case {
        const char* label;
        std::string sessionId;
        std::string playerId;
        std::optional<protocol::Bytes> raw;
        std::uint8_t code;
        std::string message; // the answer starts with it
    };
    const std::string malformed(SandboxGameServer::kMalformedRequestMessage);
    // The order matters: the accepted case moves annSession from Issued to Connected, and the
    // check for Issued after each refusal would fail for any refusal placed behind it.
    const Case cases[] = {
        {"unknown session", "psess-0123", annId, std::nullopt, 200, "Unknown player session"},
        {"another player's session", annSession, guestId, std::nullopt, 201,
         "The player session belongs to another player"},
        {"finished session", finishedId, guestId, std::nullopt, 202, "The player session has finished"},
        {"truncated request", "", "", protocol::Bytes{0x05, 0x00, 'p'}, 203, malformed + ": "},
        {"absent player id", "", "",
         protocol::Encode(protocol::AuthRequestMessage{annSession, std::nullopt}).value(), 203,
         malformed + ": the session id or the player id is absent"},
        {"the player's own session", annSession, annId, std::nullopt, 100, "Player session accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The server's list of received messages grows across the cases. Its size before the
        // connection is the index of the first message this case adds.
        const std::size_t receivedBefore = server().received().size();
        NewClient(c.sessionId, c.playerId);
        // NewClient builds a new authenticator each time, so the raw bytes can only be set after
        // it and must be set before Start. When they are present, the authenticator sends them in
        // place of an encoded request.
        auth->raw = c.raw;
        ASSERT_TRUE(client->Start("127.0.0.1", server().port()));
        // Waits for either outcome, because a refusal makes the client inactive while an
        // acceptance leaves it active and authenticated. The answer's code below tells which one
        // it was.
        ASSERT_TRUE(Step([&] { return !client->active() || client->authenticated(); }));
        ASSERT_EQ(auth->answers.size(), 1u);
        EXPECT_EQ(auth->answers[0].Code, c.code);
        EXPECT_THAT(auth->answers[0].Message.value_or(""), StartsWith(c.message));

        ASSERT_GT(server().received().size(), receivedBefore);
        const auto& request = server().received()[receivedBefore];
        EXPECT_EQ(request.name, "AuthRequestMessage");
        // A request that cannot be used is recorded with a "malformed" entry. A well-formed one
        // keeps its player id readable but has its session id masked, even when the session is
        // unknown.
        if (c.raw)
            EXPECT_TRUE(request.arguments.contains("malformed"));
        else
            EXPECT_EQ(request.arguments, Json({{"PlayerSessionId", "***"}, {"PlayerId", c.playerId}}));

        if (c.code != 100) {
            EXPECT_THAT(causes, ElementsAre(DisconnectCause::Refused));
            EXPECT_TRUE(server().battles().empty());
            EXPECT_EQ(sessions().Find(annSession)->state, BattleSessionState::Issued); // nothing changed
            // The server drops its side of a refused link some frames after the client does.
            // Waiting here keeps leftovers of this case out of the next one.
            EXPECT_TRUE(Step([&] { return server().server().connections().empty(); }));
        }
    }
    // The loop ends with the accepted client still connected. The fixture has cleared readyTicket,
    // so the agent sends no PlayerReady: authentication alone is enough for a battle and for the
    // Connected state.
    ASSERT_TRUE(Step([&] { return BattleOfClient() != nullptr; }));
    EXPECT_EQ(BattleOfClient()->playerId(), annId);
    EXPECT_EQ(sessions().Find(annSession)->state, BattleSessionState::Connected);
}

TEST_F(GameServerOpeningTest, EachGameModeHasItsBattleScene) {
    // Ten modes share five scenes; Boss and Mine, for example, both open "Stage", and Lobby opens
    // "Arena".
    const std::pair<GameMode, const char*> cases[] = {
        {GameMode::Tutorial, "Tutorial Phase 1"},
        {GameMode::Arena, "Arena"},
        {GameMode::Lobby, "Arena"},
        {GameMode::Spectator, "Arena"},
        {GameMode::Underworld, "Dungeon"},
        {GameMode::Event, "EventLevel"},
        {GameMode::Stage, "Stage"},
        {GameMode::Boss, "Stage"},
        {GameMode::Mine, "Stage"},
        {GameMode::SanctumOfMysteries, "Stage"},
    };
    for (const auto& [mode, scene] : cases) {
        SCOPED_TRACE(scene + std::string(" for mode ") + std::to_string(static_cast<int>(mode)));
        // Each pass issues a new session to Ann and stops the previous client. OpenBattle looks
        // for a single battle on the server, so it cannot succeed while two are listed.
        const auto* battle = OpenBattle(mode);
        ASSERT_TRUE(battle);
        EXPECT_EQ(battle->gameMode(), mode);
        // The scene name is checked in three places: what the server chose, what the client was
        // told, and what the shared engine has really loaded.
        EXPECT_EQ(battle->scene(), scene);
        EXPECT_EQ(client->onlineScene(), scene);
        EXPECT_EQ(engine().scenes().activeScene().name(), scene);
    }
}

TEST_F(GameServerOpeningTest, AReadyClientGetsTheHubAndItsOwnAgentThenReportsReadyAndLoaded) {
    const auto* battle = OpenBattle(GameMode::Boss);
    ASSERT_TRUE(battle);
    const std::string sessionId = battle->sessionId();

    // The hub is not created from a template: it is an object of the battle scene itself, found by
    // its name, which the server then spawns under its own net id. It belongs to no client.
    engine::Object* hubObject = engine().scenes().GetSceneByName("Stage")->FindRoot("NetworkHub");
    ASSERT_TRUE(hubObject);
    auto* hub = hubObject->GetComponent<NetworkIdentity>();
    EXPECT_TRUE(hub->isSpawned());
    EXPECT_EQ(hub->netId(), server().hub());
    EXPECT_FALSE(hub->isOwned());
    ASSERT_EQ(hub->behaviours().size(), 1u);
    EXPECT_EQ(hub->behaviours()[0]->componentIndex(), SandboxGameServer::kBehaviourIndex);

    // The agent is the opposite case: the client builds it from the registered template and owns
    // it, which is what lets TestAgent send PlayerReady by itself when it starts.
    NetworkIdentity* agent = client->FindSpawned(battle->agent());
    ASSERT_TRUE(agent);
    EXPECT_TRUE(agent->isOwned());
    EXPECT_TRUE(agent->fromTemplate());
    ASSERT_EQ(agent->behaviours().size(), 1u);
    EXPECT_EQ(agent->behaviours()[0], Agent());
    EXPECT_EQ(client->spawnedCount(), 2u);

    EXPECT_EQ(battle->phase(), BattlePhase::Ready);
    EXPECT_EQ(battle->playerId(), annId);
    EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Connected);
    EXPECT_THAT(ReceivedNames(), ElementsAre("AuthRequestMessage", "PlayerReady"));
    // Index 1 is PlayerReady. Its ticket is masked already in the server's own record, not just in
    // the written log.
    EXPECT_EQ(server().received()[1].arguments, Json::array({"***"}));

    // PlayerReady brought the battle to Ready but left the session Connected. Only PlayerLoaded
    // moves both on, the battle to Loaded and the session to Opened.
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kPlayerLoaded));
    ASSERT_TRUE(Step([&] { return battle->phase() == BattlePhase::Loaded; }));
    EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Opened);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerOpeningTest, PlayerReadyWithAnotherTicketClosesTheLink) {
    std::string guestTicket;
    GuestLogin("other-phone", &guestTicket);
    const std::pair<const char*, std::string> cases[] = {
        {"another player's ticket", guestTicket},
        {"no session at all", annId + "-0123456789ABCDEF"},
        {"empty", ""},
    };
    for (const auto& [label, ticket] : cases) {
        SCOPED_TRACE(label);
        // Each case looks for the same refusal text, so without this the second and third would
        // pass on the line logged by the first.
        world.log().Clear();
        const std::string sessionId = sessions().Issue(annId, {1, GameMode::Stage}).sessionId;
        // The ticket is a static that the agent reads when it starts on the client, so it has to
        // be set before the client connects. Authentication still succeeds, as the session is
        // Ann's own; only PlayerReady is wrong.
        TestAgent::readyTicket = ticket;
        NewClient(sessionId, annId);
        ASSERT_TRUE(client->Start("127.0.0.1", server().port()));
        ASSERT_TRUE(Step([&] { return !client->active(); }));
        EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByServer));
        EXPECT_TRUE(LogMentions("PlayerReady refused: the session ticket is not"));
        // An empty text is found in any message, so the check that the refused ticket stays out of
        // the log makes sense only for the other two cases.
        if (!ticket.empty())
            EXPECT_FALSE(LogMentions(ticket));
        ASSERT_TRUE(Step([&] { return server().battles().empty(); }));
        const auto& received = server().received();
        ASSERT_GE(received.size(), 2u);
        // Counted from the end because the list also holds the messages of earlier cases. The last
        // two are the refused PlayerReady and the disconnect that follows it.
        EXPECT_EQ(received[received.size() - 2].name, "PlayerReady");
        EXPECT_EQ(received[received.size() - 2].arguments, Json::array({"***"}));
        EXPECT_EQ(received.back().name, "Disconnected");
        // The battle is still the player's to rejoin.
        EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Connected);
    }
}

TEST_F(GameServerOpeningTest, CommandsBeforePlayerReadyAreIgnoredAndEveryCommandIsLoggedWithItsArguments) {
    std::vector<std::string> heard;
    // Listens to the server's event as well as its record, to tell commands that are acted on from
    // those that are merely noted.
    server().commandReceived.Add(
        [&](sandbox::gameserver::Battle&, const sandbox::gameserver::ReceivedMessage& m) {
            heard.push_back(m.name + engine::DumpJson(m.arguments));
        });
    const std::string sessionId = sessions().Issue(annId, {1, GameMode::Arena}).sessionId;
    NewClient(sessionId, annId); // the agent stays silent
    ASSERT_TRUE(client->Start("127.0.0.1", server().port()));
    // Agent() stays null until the battle exists and the client has spawned its agent; before that
    // there is nothing to send a command from.
    ASSERT_TRUE(Step([&] { return Agent() != nullptr; }));
    const auto* battle = BattleOfClient();

    // Two commands go out too early, then PlayerReady, then two that count. All five must reach
    // the battle's record, which is what the wait below relies on.
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kServerCellClicked, 2, 3));
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kPlayerLoaded));
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kPlayerReady, protocol::Text(annTicket)));
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kJoinRoom, protocol::Text("P-9"), protocol::Text("")));
    ASSERT_TRUE(Agent()->Send(NetworkAgentCommands::kCreateRoom, protocol::Text()));
    ASSERT_TRUE(Step([&] { return battle->received().size() == 5; }));

    std::vector<std::string> received;
    for (const auto& message : battle->received())
        received.push_back(message.name + engine::DumpJson(message.arguments));
    EXPECT_THAT(received, ElementsAre("ServerCellClicked[2,3]", "PlayerLoaded[]", R"(PlayerReady["***"])",
                                      R"(JoinRoom["P-9","***"])", "CreateRoom[null]"));
    // Listeners hear neither the two early commands nor PlayerReady itself, so two of the five
    // remain. JoinRoom's second argument is masked for them too.
    EXPECT_THAT(heard, ElementsAre(R"(JoinRoom["P-9","***"])", "CreateRoom[null]"));
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "came before PlayerReady").size(), 2u);
    EXPECT_EQ(battle->phase(), BattlePhase::Ready); // the early PlayerLoaded did not count
    EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Connected);

    // A payload that does not decode changes nothing and ends the link.
    const auto& command = NetworkAgentCommands::kServerCellClicked;
    const protocol::Bytes truncated{2, 0, 0};
    // Goes past TestAgent::Send, which encodes its arguments and so could not produce a broken
    // payload.
    ASSERT_TRUE(Agent()->SendCommand(command.hash, command.name, View(truncated)));
    ASSERT_TRUE(Step([&] { return !client->active(); }));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByServer));
    EXPECT_THAT(ReceivedNames().back(), "Disconnected");
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(GameServerOpeningTest, ARefundedOrReplacedSessionLosesItsLink) {
    using platform::backend::ExecuteFunctionRequest;
    // Two backend calls that finish a running session: a refund, which takes no argument, and a
    // new start, which puts another session in its place.
    const std::pair<const char*, ExecuteFunctionRequest> cases[] = {
        {"refunded", {std::string(sandbox::kRefund), std::nullopt}},
        {"replaced by a new start",
         {std::string(sandbox::kStartGameDev), Json(engine::WriteRecord(protocol::GameServerRequest{}))}},
    };
    for (const auto& [label, request] : cases) {
        SCOPED_TRACE(label);
        const auto* battle = OpenBattle();
        ASSERT_TRUE(battle);
        // Copied now, because the battle is gone by the time the session is looked up again.
        const std::string sessionId = battle->sessionId();
        auto reply = world.sandbox().ExecuteFunction(annTicket, request);
        ASSERT_TRUE(reply.ok());
        // The limit is 30 frames instead of the usual 600, so the link must close promptly after
        // the backend call.
        ASSERT_TRUE(Step([&] { return !client->active(); }, 30));
        EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByServer));
        EXPECT_TRUE(sessions().Find(sessionId)->finished());
        EXPECT_TRUE(server().battles().empty());
    }
}

TEST_F(GameServerOpeningTest, ASecondLinkWithTheSameSessionTakesTheBattleOver) {
    const auto* first = OpenBattle();
    ASSERT_TRUE(first);
    // Connection and session id are copied because the takeover removes the battle that first
    // points to.
    const ConnectionId firstConnection = first->connection();
    const std::string sessionId = first->sessionId();
    client->SetOfflineScene(""); // both clients share one engine: the first must not leave the scene

    // Declared before the client that keeps a pointer to it, so it is destroyed after that client.
    // The second agent needs no ticket of its own: readyTicket is static and still holds Ann's
    // from OpenBattle.
    TestAuthenticator secondAuth;
    secondAuth.sessionId = sessionId;
    secondAuth.playerId = annId;
    Client second;
    second.SetAuthenticator(&secondAuth);
    second.RegisterSpawnTemplate(std::string(SandboxGameServer::kAgentTemplate));
    ASSERT_TRUE(second.Start("127.0.0.1", server().port()));
    ASSERT_TRUE(Step([&] { return !client->active() && second.ready(); }));
    // The second client has no handler for disconnects, so this one cause belongs to the first
    // client.
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByServer));
    ASSERT_EQ(server().battles().size(), 1u);
    // There is still one battle, but under a new connection, and the session stays Connected: a
    // takeover does not finish it.
    EXPECT_NE(server().battles()[0], firstConnection);
    EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Connected);
    second.Stop();
}

} // namespace
} // namespace gameserver_test
