/*
 * Runs a server and a client in one process and checks how networked objects spawn, take calls,
 * send commands and go away again. The fixture spawns the hub at once and the agent when the first
 * client is ready, and records clicks that reach the server's command handler. A test usually gets
 * both objects onto the client with SpawnedBoth, acts on one end, then steps frames until the
 * effect shows on the other. Two tests bring in a RawPeer, once as a second client and once as the
 * server, to send what the real classes would not.
 */
#include "NetTestWorld.h"
#include "RawPeer.h"

#include <gmock/gmock.h>

namespace net_test {
namespace {

using ::testing::ElementsAre;

// A battle's objects: the hub is a scene object spawned before anyone connects, the agent a template
// spawned for its owner once that client is ready.
class NetworkObjectsTest : public NetTestWorld {
protected:
    NetworkObjectsTest() {
        hubId = server.SpawnSceneObject(kHubPath);
        server.ready.Add([this](ConnectionId id) {
            // A nonzero agentId means the agent exists, so a later ready event neither spawns a
            // second one nor registers the command again.
            if (agentId != 0)
                return; // one player in these tests; later connections are intruders
            agentId = server.SpawnTemplate(kAgentTemplate, id);
            // Registration needs the id that SpawnTemplate has just returned; the 0 is the
            // component index on the agent, the same one the forged command below uses.
            server.RegisterCommand(agentId, 0, protocol::NetworkAgentCommands::kServerCellClicked.hash,
                                   "ServerCellClicked", [this](ConnectionId from, Payload payload) {
                                       // Apply decodes the payload and hands row and column to the
                                       // lambda; its result goes back to the server as the
                                       // handler's verdict.
                                       return protocol::NetworkAgentCommands::kServerCellClicked.Apply(
                                           payload, [&](std::int32_t row, std::int32_t column) {
                                               clicks.push_back({from, row, column});
                                           });
                                   });
        });
    }

    // ConnectReady has to come first: agentId stays 0 until the server's ready handler has run.
    // The step condition reads both ids afresh on each pass.
    bool SpawnedBoth() {
        return ConnectReady() &&
               Step([&] { return client.FindSpawned(agentId) && client.FindSpawned(hubId); });
    }
    // Looks the agent up anew on each call, because a scene change replaces the object behind the
    // same id. Null when the client has no such object, so callers dereference it only after
    // SpawnedBoth.
    TestAgent* Agent() {
        NetworkIdentity* identity = client.FindSpawned(agentId);
        return identity ? identity->gameObject().GetComponent<TestAgent>() : nullptr;
    }
    // The first client to become ready. It stays at index 0 when a forger joins later, and at()
    // throws if nobody is ready yet.
    ConnectionId Connection() const { return readyConnections.at(0); }

    // Encodes the arguments and sends them to the first client. The encoded temporary lives until
    // the full expression ends, so the view stays valid during the send. True means sent, not
    // applied, which is why callers step frames before checking the effect.
    template <class Call, class... Args>
    bool Target(NetId netId, std::uint8_t index, const Call& call, const Args&... args) {
        return server.SendTargetCall(Connection(), netId, index, call.hash,
                                     View(call.Encode(args...).value()));
    }

    struct Click {
        ConnectionId from;
        std::int32_t row;
        std::int32_t column;
        bool operator==(const Click&) const = default;
    };
    NetId hubId = 0;
    NetId agentId = 0;
    std::vector<Click> clicks;
};

TEST_F(NetworkObjectsTest, SpawnsTheSceneObjectAndTheOwnedTemplateForTheirClient) {
    ASSERT_TRUE(SpawnedBoth());
    NetworkIdentity* hub = client.FindSpawned(hubId);
    // The same address as the scene's own hub: the client adopted the object already in the scene
    // instead of making a copy.
    EXPECT_EQ(&hub->gameObject(), Hub());
    EXPECT_FALSE(hub->isOwned());
    EXPECT_EQ(hub->gameObject().GetComponent<TestHub>()->starts, 1);

    TestAgent* agent = Agent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->starts, 1);
    // Ownership must be set before the behaviour starts, so that its start code can already rely
    // on it.
    EXPECT_TRUE(agent->ownedAtStart);
    EXPECT_EQ(&agent->gameObject().scene(), engine().scenes().GetSceneByName(kBattle));
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(NetworkObjectsTest, TargetedCallsReachTheBehaviourAtTheirComponentIndex) {
    ASSERT_TRUE(SpawnedBoth());
    EXPECT_TRUE(Target(hubId, 0, protocol::NetworkHubTargetCalls::kClientSetGameTimer, 90));
    // Same object as the line above but index 1, which leads to TestEmotes instead of TestHub.
    EXPECT_TRUE(Target(hubId, 1, protocol::NetworkHubTargetCalls::kClientDisplayEmote, "HelloEmote", "P-1"));
    EXPECT_TRUE(Target(agentId, 0, protocol::NetworkAgentTargetCalls::kClientStartTurn, 30));
    EXPECT_TRUE(Target(agentId, 0, protocol::NetworkAgentTargetCalls::kClientStartTurn, 25));
    TestEmotes* emotes = Hub()->GetComponent<TestEmotes>();
    // The second turn was sent last, so the wait ends on it and the hub's calls are expected to be
    // in by then.
    ASSERT_TRUE(Step([&] { return Agent()->turns.size() == 2; }, 10));
    EXPECT_THAT(Hub()->GetComponent<TestHub>()->timers, ElementsAre(90));
    EXPECT_THAT(emotes->emotes, ElementsAre("HelloEmote"));
    EXPECT_THAT(Agent()->turns, ElementsAre(30, 25));
    // Only to a client that has the object.
    EXPECT_FALSE(server.SendTargetCall(Connection(), 999, 0, 0x0F1A, {}));
    // The object exists here, but no connection has this id.
    EXPECT_FALSE(server.SendTargetCall(Connection() + 1, hubId, 0, 0x0F1A, {}));
}

TEST_F(NetworkObjectsTest, CommandsGoOnlyFromTheOwnedObject) {
    ASSERT_TRUE(SpawnedBoth());
    EXPECT_TRUE(Agent()->ClickCell(3, 7));
    ASSERT_TRUE(Step([&] { return !clicks.empty(); }, 10));
    EXPECT_THAT(clicks, ElementsAre(Click{Connection(), 3, 7}));

    // The hub is not this client's: refused before it leaves.
    TestHub* hub = Hub()->GetComponent<TestHub>();
    EXPECT_FALSE(hub->SendCommand(0x38BE, "ServerCellClicked", {}));
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "is not owned by this client").empty());
    // After the client stops, the agent is gone and so is its command.
    TestAgent* agent = Agent();
    // The agent pointer is read twice more after this, before any frame runs; once frames run, the
    // object behind it may be destroyed.
    client.Stop();
    EXPECT_EQ(agent->stops, 1);
    EXPECT_FALSE(agent->ClickCell(1, 1));
    // Gives a command that slipped out time to arrive; the count must still be 1, from the click
    // at 3, 7.
    engine().RunFrames(5);
    EXPECT_EQ(clicks.size(), 1u);
}

// A client forging a command on an object it does not own is refused by the server, which keeps the
// link: the command changed nothing.
TEST_F(NetworkObjectsTest, TheServerRefusesACommandFromAConnectionThatDoesNotOwnTheObject) {
    ASSERT_TRUE(SpawnedBoth());
    std::vector<std::unique_ptr<RawPeer>> peers;
    RawPeer* forger = RawPeer::ConnectTo(peers, server.port());
    ASSERT_TRUE(Step([&] { return forger->connected; }));
    forger->Send(protocol::AuthRequestMessage::kMessageId,
                 protocol::Encode(protocol::AuthRequestMessage{"good", "P-2"}).value());
    // The forger waits for two frames from the server before it reports ready; until then only the
    // real client counts as ready.
    ASSERT_TRUE(Step([&] { return readyConnections.size() == 1 && forger->received.size() >= 2; }));
    forger->Send(kReadyMessageId, {});
    ASSERT_TRUE(Step([&] { return readyConnections.size() == 2; }));

    // A well-formed payload for the right object and call, so ownership is the only ground left
    // for refusing it.
    const auto payload = protocol::NetworkAgentCommands::kServerCellClicked.Encode(0, 0).value();
    forger->Send(kCommandMessageId,
                 EncodeEnvelope(CallEnvelope{
                     agentId, 0, protocol::NetworkAgentCommands::kServerCellClicked.hash, View(payload)}));
    ASSERT_TRUE(Step([&] { return world.log().Contains("not its owner"); }, 10));
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(forger->disconnected);
    EXPECT_EQ(server.connections().size(), 2u);
}

TEST_F(NetworkObjectsTest, DestroyUnspawnsAndDestroysWhatATemplateMade) {
    ASSERT_TRUE(SpawnedBoth());
    // A handle turns false once its object is destroyed, where a raw pointer would dangle.
    engine::Handle<engine::Object> agentObject(&Agent()->gameObject());
    ASSERT_TRUE(server.Destroy(agentId));
    ASSERT_TRUE(server.Destroy(hubId));
    ASSERT_TRUE(Step([&] { return client.spawnedCount() == 0; }, 10));
    // Counted across all agents, since the instance itself may already be gone.
    EXPECT_EQ(TestAgent::stopsOfAll, 1);
    engine().RunFrames(1);
    EXPECT_FALSE(agentObject);
    // The scene object stays in its scene, no longer networked.
    ASSERT_NE(Hub(), nullptr);
    EXPECT_FALSE(Hub()->GetComponent<NetworkIdentity>()->isSpawned());
}

TEST_F(NetworkObjectsTest, StoppingDestroysTemplateObjectsAndLoadsTheOfflineScene) {
    ASSERT_TRUE(SpawnedBoth());
    engine::Handle<engine::Object> agentObject(&Agent()->gameObject());
    client.Stop();
    // The client forgets its objects within Stop itself, while the offline scene needs some frames
    // to load.
    EXPECT_EQ(client.spawnedCount(), 0u);
    ASSERT_TRUE(Step([&] { return ActiveScene() == kOffline; }, 5));
    EXPECT_FALSE(agentObject);
}

// A scene change moves the client on; its objects come again once it is ready in the new scene.
TEST_F(NetworkObjectsTest, AServerSceneChangeRespawnsTheObjectsInTheNewScene) {
    ASSERT_TRUE(SpawnedBoth());
    std::vector<std::string> scenes;
    client.sceneChanged.Add([&](const std::string& scene) { scenes.push_back(scene); });
    server.ChangeScene(kNextBattle);
    // Checked before any frame runs: the connection loses its ready state inside ChangeScene.
    EXPECT_FALSE(server.IsReady(Connection()));
    // Both ids survive the change, so FindSpawned alone could be satisfied by the old objects; the
    // scenes check makes the wait last until the new scene is in.
    ASSERT_TRUE(
        Step([&] { return !scenes.empty() && client.FindSpawned(hubId) && client.FindSpawned(agentId); }));
    EXPECT_THAT(scenes, ElementsAre(kNextBattle));
    EXPECT_EQ(&client.FindSpawned(hubId)->gameObject(), Hub(kNextBattle));
    EXPECT_EQ(TestAgent::stopsOfAll, 1); // the first copy of the agent went with its scene
    EXPECT_TRUE(Target(hubId, 0, protocol::NetworkHubTargetCalls::kClientSetGameTimer, 45));
    ASSERT_TRUE(Step([&] { return !Hub(kNextBattle)->GetComponent<TestHub>()->timers.empty(); }, 10));
    EXPECT_TRUE(causes.empty());
}

// A targeted call whose payload does not decode ends the link and applies nothing.
TEST_F(NetworkObjectsTest, APayloadThatFailsToDecodeEndsTheLinkAndChangesNothing) {
    ASSERT_TRUE(SpawnedBoth());
    // Not a complete encoding of the one integer the call takes. The server sends the bytes
    // without decoding them, so SendTargetCall still returns true.
    const std::vector<std::uint8_t> half{30, 0};
    ASSERT_TRUE(server.SendTargetCall(Connection(), agentId, 0,
                                      protocol::NetworkAgentTargetCalls::kClientStartTurn.hash, View(half)));
    ASSERT_TRUE(Step([&] { return !client.active(); }, 10));
    EXPECT_EQ(TestAgent::turnsOfAll, 0);
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::BadMessage));
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "ClientStartTurn").empty());
}

// A server that names objects or calls the client does not have: each is logged and dropped, the link
// goes on; a spawn that does not decode ends it.
TEST_F(NetworkObjectsTest, CallsAndSpawnsForWhatTheClientDoesNotHaveAreDropped) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    RawPeer* fake = RawPeer::Listen(peers);
    // The fake server never answers an authentication request, so the client must count as
    // authenticated without one.
    client.SetAuthenticator(nullptr);
    ASSERT_TRUE(client.Start("127.0.0.1", fake->port()));
    ASSERT_TRUE(Step([&] { return fake->connected && client.authenticated(); }));
    // The client becomes ready only after it has been told its scene, and the spawn below needs
    // the hub of that scene.
    fake->Send(kSceneMessageId, EncodeName(kBattle).value());
    ASSERT_TRUE(Step([&] { return client.ready(); }));
    fake->Send(kSpawnMessageId,
               EncodeSpawn(SpawnMessage{5, SpawnKind::SceneObject, false, kHubPath}).value());
    ASSERT_TRUE(Step([&] { return client.FindSpawned(5) != nullptr; }, 10));

    const auto timer = protocol::NetworkHubTargetCalls::kClientSetGameTimer.Encode(60).value();
    struct Case {
        const char* label;
        std::uint16_t id;
        std::vector<std::uint8_t> body;
        const char* logged;
    };
    // The call cases go wrong one level deeper each time: object 99 is unknown, object 5 has no
    // behaviour 7, and behaviour 0 of object 5 has no call 0xBEEF. The second hub spawn fails
    // because id 5 already holds the scene object at that path.
    const Case dropped[] = {
        {"unknown object", kTargetCallMessageId, EncodeEnvelope({99, 0, 0xE76C, View(timer)}),
         "unknown network id 99"},
        {"no such behaviour", kTargetCallMessageId, EncodeEnvelope({5, 7, 0xE76C, View(timer)}),
         "no network behaviour 7"},
        {"no such call", kTargetCallMessageId, EncodeEnvelope({5, 0, 0xBEEF, View(timer)}),
         "has no such call"},
        {"unregistered template", kSpawnMessageId,
         EncodeSpawn({6, SpawnKind::Template, true, "Secret"}).value(), "not a spawnable template"},
        {"missing scene object", kSpawnMessageId,
         EncodeSpawn({7, SpawnKind::SceneObject, false, "Nope"}).value(), "no free scene object"},
        {"second spawn of the hub", kSpawnMessageId,
         EncodeSpawn({8, SpawnKind::SceneObject, false, kHubPath}).value(), "no free scene object"},
        {"destroy of an unknown object", kDestroyMessageId, EncodeNumber(42), "unknown network id 42"},
    };
    for (const Case& c : dropped) {
        SCOPED_TRACE(c.label);
        fake->Send(c.id, c.body);
        ASSERT_TRUE(Step([&] { return world.log().Contains(c.logged); }, 10));
        EXPECT_TRUE(client.ready());
    }
    // Three of the dropped messages carried a valid timer of 60, and none of them was applied.
    EXPECT_TRUE(Hub()->GetComponent<TestHub>()->timers.empty());

    // A valid spawn with one byte too many: the body must be used up exactly. It comes last
    // because it ends the link.
    std::vector<std::uint8_t> spawn = EncodeSpawn({9, SpawnKind::SceneObject, false, kHubPath}).value();
    spawn.push_back(0);
    fake->Send(kSpawnMessageId, spawn);
    ASSERT_TRUE(Step([&] { return !client.active(); }, 10));
    EXPECT_THAT(causes, ElementsAre(DisconnectCause::BadMessage));
}

} // namespace
} // namespace net_test
