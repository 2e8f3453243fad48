#pragma once

#include "support/Stepping.h"

// A test world with the sandbox game server on loopback and a bare netlib client in the same engine,
// both stepped by its frame loop: battle scenes under the server's scene names with a hub at
// "NetworkHub", the agent template "Battle/NetworkAgent", and small behaviours that record what arrives.
#include "SandboxTestSupport.h"

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/ClientAuthenticator.h"
#include "platform/netlib/NetworkBehaviour.h"
#include "platform/netlib/NetworkIdentity.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"
#include "sandbox/gameserver/BattleScenes.h"
#include "sandbox/gameserver/BattleSessions.h"
#include "sandbox/gameserver/CallArguments.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gameserver_test {

using namespace platform::netlib;
using engine::Json;
using sandbox::gameserver::BattleSession;
using sandbox::gameserver::BattleSessions;
using sandbox::gameserver::BattleSessionState;
using sandbox::gameserver::SandboxGameServer;

inline Payload View(const protocol::Bytes& bytes) {
    return Payload(bytes.data(), bytes.size());
}

// A targeted call as it arrived: its name, its first argument and the engine's real time.
struct Arrival {
    std::string name;
    std::int32_t value = 0;
    double at = 0;
};

inline double Now() {
    return engine::Engine::Current().clock().realtimeSinceStartup();
}

// Every targeted call that arrived on the agent or the hub, decoded, in order of arrival.
inline std::vector<sandbox::gameserver::DecodedCall>* calls = nullptr;

// A network behaviour that takes every call of a table that has no handler of its own: decoded and
// recorded in calls.
class RecordingBehaviour : public NetworkBehaviour {
protected:
    template <class Table, class Decode>
    void AcceptAll(const Table& table, Decode decode, std::initializer_list<std::uint16_t> handled) {
        for (const protocol::NamedHash& call : table) {
            if (std::find(handled.begin(), handled.end(), call.hash) != handled.end())
                continue;
            RegisterTargetCall(call.hash, std::string(call.name),
                               [decode, hash = call.hash](Payload payload) -> Refusal {
                                   auto decoded = decode(hash, payload);
                                   if (!decoded)
                                       return decoded.error();
                                   if (calls)
                                       calls->push_back(std::move(decoded).value());
                                   return std::nullopt;
                               });
        }
    }
};

// The game's agent in small: sends PlayerReady with the ticket it is given as soon as it starts owned
// (none: it stays silent), records the turn calls and takes every other call.
class TestAgent : public RecordingBehaviour {
public:
    static inline std::optional<std::string> readyTicket;
    static inline std::vector<Arrival>* arrivals = nullptr;

    TestAgent() {
        using Calls = protocol::NetworkAgentTargetCalls;
        for (const auto* call : {&Calls::kClientStartTurn, &Calls::kClientEndTurn})
            RegisterTargetCall(call->hash, std::string(call->name), [call](Payload payload) {
                return call->Apply(payload, [call](std::int32_t turnLength) {
                    if (arrivals)
                        arrivals->push_back({std::string(call->name), turnLength, Now()});
                    if (calls)
                        calls->push_back({std::string(call->name), Json::array({turnLength})});
                });
            });
        AcceptAll(Calls::kAll, sandbox::gameserver::DecodeAgentCall,
                  {Calls::kClientStartTurn.hash, Calls::kClientEndTurn.hash});
    }
    void OnStartClient() override {
        if (isOwned() && readyTicket)
            Send(protocol::NetworkAgentCommands::kPlayerReady, protocol::Text(*readyTicket));
    }
    template <class Call, class... Args> bool Send(const Call& command, const Args&... args) {
        return SendCommand(command.hash, command.name, View(command.Encode(args...).value()));
    }
};

// The battle hub's game behaviour in small: records the match timer and takes every other call.
class TestHub : public RecordingBehaviour {
public:
    TestHub() {
        const auto* call = &protocol::NetworkHubTargetCalls::kClientSetGameTimer;
        RegisterTargetCall(call->hash, std::string(call->name), [call](Payload payload) {
            return call->Apply(payload, [call](std::int32_t seconds) {
                if (TestAgent::arrivals)
                    TestAgent::arrivals->push_back({std::string(call->name), seconds, Now()});
                if (calls)
                    calls->push_back({std::string(call->name), Json::array({seconds})});
            });
        });
        AcceptAll(protocol::NetworkHubTargetCalls::kAll, sandbox::gameserver::DecodeHubCall, {call->hash});
    }
};

// Sends the request it is given (or raw bytes under the request's id) and takes the server's answer.
class TestAuthenticator : public ClientAuthenticator {
public:
    std::string sessionId;
    std::string playerId;
    std::optional<protocol::Bytes> raw;
    std::vector<protocol::AuthResponseMessage> answers;

    void OnStartClient(Client& client) override {
        client.RegisterHandler(protocol::AuthResponseMessage::kMessageId, true,
                               [this, &client](Payload body) -> Refusal {
                                   auto response = protocol::Decode<protocol::AuthResponseMessage>(body);
                                   if (!response)
                                       return response.error();
                                   answers.push_back(*response);
                                   if (response->Code == protocol::AuthResponseMessage::kAcceptedCode)
                                       client.AcceptAuthentication();
                                   else
                                       client.RejectAuthentication();
                                   return std::nullopt;
                               });
    }
    void OnClientAuthenticate(Client& client) override {
        const protocol::Bytes body =
            raw ? *raw : protocol::Encode(protocol::AuthRequestMessage{sessionId, playerId}).value();
        client.Send(protocol::AuthRequestMessage::kMessageId, View(body));
    }
};

inline constexpr const char* kOffline = "Offline";

inline testing_support::TestWorldOptions GameServerOptions() {
    testing_support::TestWorldOptions options = sandbox_test::WithContent(sandbox_test::AnnContent());
    options.gameServer = true;
    return options;
}

class GameServerTestWorld : public ::testing::Test {
protected:
    GameServerTestWorld() : GameServerTestWorld(GameServerOptions()) {}
    // A world with other sandbox content; options.gameServer must be set.
    explicit GameServerTestWorld(testing_support::TestWorldOptions options) : world(std::move(options)) {
        TestAgent::readyTicket.reset();
        TestAgent::arrivals = &arrivals;
        gameserver_test::calls = &calls;
        auto& scenes = engine().scenes();
        scenes.Register(kOffline, [](engine::Scene& scene) { scene.CreateObject("Menu"); });
        using namespace sandbox::gameserver;
        for (std::string_view name : {kTutorialScene, kArenaScene, kDungeonScene, kEventScene, kStageScene})
            scenes.Register(std::string(name), [](engine::Scene& scene) {
                engine::Object& hub = scene.CreateObject(std::string(SandboxGameServer::kHubPath));
                hub.AddComponent<NetworkIdentity>();
                hub.AddComponent<TestHub>();
            });
        engine().resources().RegisterTemplate(std::string(SandboxGameServer::kAgentTemplate),
                                              [](engine::Object& root) {
                                                  root.AddComponent<NetworkIdentity>();
                                                  root.AddComponent<TestAgent>();
                                              });
        scenes.LoadScene(kOffline);
        engine().RunFrames(1);

        auto login = world.sandbox().LoginWithPlayFab("ann", "secret1");
        EXPECT_TRUE(login.ok());
        annId = login.value().PlayFabId;
        annTicket = login.value().SessionTicket;
    }
    ~GameServerTestWorld() override {
        TestAgent::arrivals = nullptr;
        gameserver_test::calls = nullptr;
    }

    engine::Engine& engine() { return world.engine(); }
    SandboxGameServer& server() { return world.gameServer(); }
    BattleSessions& sessions() { return world.battleSessions(); }

    // Steps the frame loop until done() holds, at most maxFrames frames and a few wall-clock seconds.
    bool Step(const std::function<bool()>& done, int maxFrames = 600) {
        return testing_support::StepUntil(engine(), done, maxFrames);
    }

    // A fresh client that authenticates with sessionId as playerId; nothing is started yet.
    Client& NewClient(std::string sessionId, std::string playerId) {
        if (client)
            client->Stop();
        auth = std::make_unique<TestAuthenticator>();
        auth->sessionId = std::move(sessionId);
        auth->playerId = std::move(playerId);
        client = std::make_unique<Client>();
        client->SetAuthenticator(auth.get());
        client->SetOfflineScene(kOffline);
        client->RegisterSpawnTemplate(std::string(SandboxGameServer::kAgentTemplate));
        client->disconnected.Add([this](DisconnectCause cause) { causes.push_back(cause); });
        causes.clear();
        return *client;
    }

    // Issues a session to Ann, connects with it and steps until the server holds a ready battle.
    const sandbox::gameserver::Battle* OpenBattle(protocol::GameMode mode = protocol::GameMode::Stage) {
        const BattleSession& session = sessions().Issue(annId, protocol::GameServerRequest{1, mode});
        TestAgent::readyTicket = annTicket;
        NewClient(session.sessionId, annId);
        if (!client->Start("127.0.0.1", server().port()))
            return nullptr;
        if (!Step([&] { return BattleOfClient() && BattleOfClient()->ready(); }))
            return nullptr;
        return BattleOfClient();
    }

    // The server's battle of the one live connection, if any.
    const sandbox::gameserver::Battle* BattleOfClient() {
        const auto battles = server().battles();
        return battles.size() == 1 ? server().FindBattle(battles[0]) : nullptr;
    }

    TestAgent* Agent() {
        const sandbox::gameserver::Battle* battle = BattleOfClient();
        NetworkIdentity* identity = battle && client ? client->FindSpawned(battle->agent()) : nullptr;
        return identity ? identity->gameObject().GetComponent<TestAgent>() : nullptr;
    }

    std::vector<std::string> ReceivedNames() {
        std::vector<std::string> names;
        for (const auto& message : world.gameServer().received())
            names.push_back(message.name);
        return names;
    }

    testing_support::TestWorld world{GameServerOptions()};
    std::string annId;
    std::string annTicket;
    // Before the client, which reports into them.
    std::vector<DisconnectCause> causes;
    std::vector<Arrival> arrivals;
    std::vector<sandbox::gameserver::DecodedCall> calls;
    std::unique_ptr<TestAuthenticator> auth;
    std::unique_ptr<Client> client;
};

} // namespace gameserver_test
