/*
 * Runs the real client and server against each other, and each of them against a hand-driven peer,
 * one engine frame at a time. A test starts a link, calls Step until a condition holds or its
 * frame budget runs out, then checks the recorded disconnect causes, the active scene and the log.
 * The fixture's listeners fill causes and readyConnections for the whole test, so a test that
 * loops over cases clears what it checks before each new link. Failure tests expect exactly one
 * cause for a link, which also catches a cause reported twice.
 */
#include "NetTestWorld.h"
#include "RawPeer.h"

#include <gmock/gmock.h>

namespace net_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Keeps the default client options; tests of time limits use ShortTimeLimits instead, so that they
// need few frames.
class ClientServerTest : public NetTestWorld {};

TEST_F(ClientServerTest, AuthenticatedClientLoadsTheServersSceneThenReportsReady) {
    std::vector<std::string> events;
    // The listeners store the client's state at the moment of the event, since by the time Step
    // returns it has already moved on.
    client.connected.Add(
        [&] { events.push_back("connected while " + std::string(ToString(client.state()))); });
    client.sceneChanged.Add([&](const std::string& scene) {
        events.push_back("scene " + scene + " active " + ActiveScene() + " while " +
                         std::string(ToString(client.state())));
    });

    ASSERT_TRUE(ConnectReady());
    EXPECT_THAT(serverAuth.requests, ElementsAre("good"));
    EXPECT_THAT(clientAuth.codes, ElementsAre(100));
    // Pins the order: connected comes once authentication is accepted, with the scene still
    // loading, while sceneChanged waits until Battle is active and the client is ready.
    EXPECT_THAT(events, ElementsAre("connected while loading the server's scene",
                                    "scene Battle active Battle while ready"));
    EXPECT_EQ(client.onlineScene(), kBattle);
    ASSERT_EQ(readyConnections.size(), 1u);
    EXPECT_TRUE(server.IsAuthenticated(readyConnections[0]));
    EXPECT_TRUE(causes.empty());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ClientServerTest, RefusedSessionEndsTheLinkAsRefusedAndStaysInTheOfflineScene) {
    // Anything but "good" makes the test server answer 200 and then reject, so this one string
    // selects the whole refusal path.
    clientAuth.sessionId = "stale";
    int loads = 0;
    // Added after the fixture has loaded Offline, so the count starts at zero and a needless
    // reload of Offline would show as 1.
    engine().scenes().sceneLoaded.Add([&](engine::Scene&, engine::LoadSceneMode) { ++loads; });
    ASSERT_TRUE(client.Start("127.0.0.1", server.port()));
    ASSERT_TRUE(Step([&] { return !client.active(); }));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::Refused));
    EXPECT_THAT(clientAuth.codes, ElementsAre(200));
    // Two further frames let a scene load that was only requested when the link ended become
    // visible before the checks.
    engine().RunFrames(2);
    EXPECT_EQ(ActiveScene(), kOffline);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(Step([&] { return server.connections().empty(); }));
    EXPECT_TRUE(readyConnections.empty());
}

class ShortTimeLimits : public NetTestWorld {
protected:
    // The tests below depend on these numbers: the authentication test expects 3.0 seconds and the
    // silent server test 2.0, so change both together.
    ShortTimeLimits() : NetTestWorld(ClientOptions{2.0, 3.0, 2.0, kDefaultMaxMessageBytes}) {}
};

TEST_F(ShortTimeLimits, AuthenticationAnswerHasATimeLimitOnTheEngineClock) {
    // The server still records the request but neither accepts nor rejects it, which leaves the
    // client in Authenticating until its own limit ends the link.
    serverAuth.answer = false;
    ASSERT_TRUE(client.Start("127.0.0.1", server.port()));
    ASSERT_TRUE(Step([&] { return client.state() == ClientState::Authenticating; }));
    const double since = engine().clock().realtimeSinceStartup();
    // At about 60 frames a second, 400 frames are well over 6 seconds, so the 3 second limit is
    // reached long before the budget.
    ASSERT_TRUE(Step([&] { return !client.active(); }, 400));
    // The clock is read only after a step has seen the state change, and the end is also noticed
    // on a frame boundary, hence a tolerance of two frames.
    EXPECT_NEAR(engine().clock().realtimeSinceStartup() - since, 3.0, 2 * engine().frameSeconds());
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::TimedOut));
    EXPECT_TRUE(Step([&] { return server.connections().empty(); }));
}

TEST_F(ShortTimeLimits, NoAnswerFromTheServerTimesOutOnTheEngineClock) {
    // A bare socket holds a port and never answers.
    const ENetSocket silent = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress address{};
    // The port stays 0 from the zeroed struct, so the system picks a free one on bind;
    // enet_socket_get_address then reads back which it was.
    enet_address_set_host_ip(&address, "127.0.0.1");
    ASSERT_EQ(enet_socket_bind(silent, &address), 0);
    ASSERT_EQ(enet_socket_get_address(silent, &address), 0);
    ASSERT_TRUE(client.Start("127.0.0.1", address.port));
    // Brackets the 2 second limit from both sides: still active after 110 frames, ended by frame
    // 140, which is about 2.3 seconds.
    EXPECT_FALSE(Step([&] { return !client.active(); }, 110)); // 1.8 s
    ASSERT_TRUE(Step([&] { return !client.active(); }, 30));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::TimedOut));
    enet_socket_destroy(silent);
}

TEST_F(ClientServerTest, StoppingClosesBothEndsAndReturnsToTheOfflineScene) {
    ASSERT_TRUE(ConnectReady());
    std::vector<ConnectionId> gone;
    server.disconnected.Add([&](ConnectionId id) { gone.push_back(id); });
    client.Stop();
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByUs));
    EXPECT_EQ(client.state(), ClientState::Idle);
    // Stopping an idle client must do nothing; the last check of this test would find a second
    // ClosedByUs otherwise.
    client.Stop();
    // Waits for both ends: the server has to notice the closed link, and the client has to finish
    // loading Offline.
    ASSERT_TRUE(Step([&] { return !gone.empty() && ActiveScene() == kOffline; }, 10));
    EXPECT_THAT(gone, ElementsAre(readyConnections[0]));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByUs));
}

TEST_F(ClientServerTest, TheServerClosingTheLinkIsReportedOnce) {
    struct Case {
        const char* label;
        std::function<void(ConnectionId)> close;
    };
    // Both ways of closing must look the same to the client, so they share one set of checks.
    const Case cases[] = {
        {"closing one connection", [&](ConnectionId id) { server.Disconnect(id); }},
        {"stopping", [&](ConnectionId) { server.Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // ConnectReady waits for readyConnections to be non-empty. An id left from the previous
        // case would satisfy that too early, and readyConnections[0] would then name a closed
        // connection.
        causes.clear();
        readyConnections.clear();
        // A case that stops the server leaves it inactive, so starting it here on demand lets the
        // cases stand in any order.
        if (!server.active()) {
            ASSERT_TRUE(server.Start());
        }
        ASSERT_TRUE(ConnectReady());
        c.close(readyConnections[0]);
        ASSERT_TRUE(Step([&] { return !client.active(); }, 30));
        // Gives a repeated report time to arrive, and the offline scene time to load.
        engine().RunFrames(3);
        EXPECT_THAT(causes, ElementsAre(DisconnectCause::ClosedByServer));
        EXPECT_EQ(ActiveScene(), kOffline);
    }
}

TEST_F(ClientServerTest, RoundTripTimeIsMeasuredOnTheEngineClock) {
    EXPECT_EQ(client.RoundTripTime(), 0.0);
    ASSERT_TRUE(ConnectReady());
    // Being ready does not promise a measurement yet, so the first non-zero value is waited for
    // separately.
    ASSERT_TRUE(Step([&] { return client.RoundTripTime() > 0; }, 30));
    // A ping goes out at the end of one frame and its answer at the end of the next.
    EXPECT_LE(client.RoundTripTime(), 3 * engine().frameSeconds() + 1e-9);
}

TEST_F(ClientServerTest, TheLayersOwnIdsAreReservedAndTheGamesAreNot) {
    // Authenticators register their messages through the same public RegisterHandler as the game,
    // which refuses reserved ids, so these two must lie outside the reserved range. A clash stops
    // the build.
    static_assert(!IsReservedMessageId(protocol::AuthRequestMessage::kMessageId));
    static_assert(!IsReservedMessageId(protocol::AuthResponseMessage::kMessageId));
    // Registration of a reserved id reports failure by returning false, on the client and on the
    // server alike, and leaves a log entry.
    EXPECT_FALSE(client.RegisterHandler(kSpawnMessageId, true, [](Payload) { return Refusal(); }));
    EXPECT_FALSE(server.RegisterHandler(kFirstReservedMessageId, true,
                                        [](ConnectionId, Payload) { return Refusal(); }));
    EXPECT_TRUE(world.log().Contains("reserved"));
}

TEST_F(ClientServerTest, AnUnknownOnlineSceneEndsTheLinkAsABadMessage) {
    // The server accepts the name without having to load it; the client fails later, after
    // authentication, when it is told to load a scene that was never registered.
    server.SetOnlineScene("Nowhere");
    ASSERT_TRUE(client.Start("127.0.0.1", server.port()));
    ASSERT_TRUE(Step([&] { return !client.active(); }));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::BadMessage));
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "\"Nowhere\" is not known").empty());
}

// A misbehaving client: messages before authentication and malformed messages close its connection;
// the server's handlers see nothing of them.
TEST_F(ClientServerTest, TheServerClosesAClientThatSendsWhatItMayNot) {
    int handled = 0;
    // The false marks a message that must wait for authentication; the authenticators in the
    // fixture pass true for theirs.
    server.RegisterHandler(0x1234, false, [&](ConnectionId, Payload) {
        ++handled;
        return Refusal();
    });
    struct Case {
        const char* label;
        std::uint16_t id;
        std::vector<std::uint8_t> body;
        // Needed for the truncated id: a frame opens with a two-byte id, so a packet of one byte
        // cannot be sent as an id and a body.
        bool raw; // send body as the whole packet
    };
    // The command body is a complete envelope of 11 bytes: network id 1 in four, component 0 in
    // one, hash 0 in two and payload length 0 in four. Its refusal therefore comes from the
    // missing authentication and not from decoding.
    const Case cases[] = {
        {"game message before authentication", 0x1234, {}, false},
        {"ready before authentication", kReadyMessageId, {}, false},
        {"command before authentication", kCommandMessageId, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"a message id nobody handles", 0x4321, {}, false},
        {"a server's message", kSpawnMessageId, {}, false},
        {"half a message id", 0, {0x07}, true},
        {"an authentication request that does not decode",
         protocol::AuthRequestMessage::kMessageId,
         {0x05, 0x00},
         false},
    };
    // Holding the peers by unique_ptr keeps a returned pointer valid when the vector grows for the
    // next case.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the log check at the end of the loop could be satisfied by the refusal of
        // an earlier case.
        world.log().Clear();
        RawPeer* peer = RawPeer::ConnectTo(peers, server.port());
        ASSERT_TRUE(Step([&] { return peer->connected; }));
        if (c.raw)
            peer->SendRaw(c.body);
        else
            peer->Send(c.id, c.body);
        ASSERT_TRUE(Step([&] { return peer->disconnected; }, 30));
        EXPECT_EQ(peer->closeCode, kCloseBadMessage);
        EXPECT_FALSE(world.log().Of(engine::LogType::Error, "Server refused a message").empty());
    }
    // Counted over all cases: the 0x1234 message had a registered handler, yet was stopped before
    // reaching it.
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(Step([&] { return server.connections().empty(); }));
}

// A misbehaving server: the client refuses what fails to decode or comes out of order, ends the link
// once as BadMessage, and tells the server why.
TEST_F(ClientServerTest, TheClientRefusesWhatAServerMayNotSend) {
    struct Case {
        const char* label;
        std::uint16_t id;
        std::vector<std::uint8_t> body;
    };
    // The scene body is a valid name, length 6 in two bytes with the low byte first, then
    // "Battle". Only its arrival before authentication makes it unacceptable.
    const Case cases[] = {
        {"a game message before authentication", 0x2222, {}},
        {"an answer that does not decode", protocol::AuthResponseMessage::kMessageId, {100, 0x09, 0x00}},
        {"a spawn before the scene", kSpawnMessageId, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a scene before authentication", kSceneMessageId, {6, 0, 'B', 'a', 't', 't', 'l', 'e'}},
        {"a client's message", kReadyMessageId, {}},
    };
    int handled = 0;
    client.RegisterHandler(0x2222, false, [&](Payload) {
        ++handled;
        return Refusal();
    });
    std::vector<std::unique_ptr<RawPeer>> peers;
    RawPeer* fake = RawPeer::Listen(peers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        causes.clear();
        // One listening peer serves all cases, so flags left from the previous link would end the
        // waits below at once.
        fake->connected = fake->disconnected = false;
        ASSERT_TRUE(client.Start("127.0.0.1", fake->port()));
        // The message must arrive while the client awaits its authentication answer, which this
        // peer never gives by itself. Sending earlier would test a different state.
        ASSERT_TRUE(Step([&] { return fake->connected && client.state() == ClientState::Authenticating; }));
        fake->Send(c.id, c.body);
        ASSERT_TRUE(Step([&] { return !client.active(); }, 30));
        EXPECT_THAT(causes, ElementsAre(DisconnectCause::BadMessage));
        // Waiting for the peer's side as well yields the close code, and makes sure the old link
        // is gone before the next case resets the flags.
        ASSERT_TRUE(Step([&] { return fake->disconnected; }, 30));
        EXPECT_EQ(fake->closeCode, kCloseBadMessage);
    }
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace net_test
