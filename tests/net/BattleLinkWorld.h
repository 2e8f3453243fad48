#pragma once

#include "support/Stepping.h"

// A signed-in client with the game's services and network manager, in the town, and a game server in
// small on a real netlib::Server on loopback: it answers the authentication as a test says (accept,
// refuse, or never), sends the client to a battle scene, spawns the hub and the client's own agent
// (and, when asked, an agent of another player), and keeps every command's payload as bytes. Both ends
// run in the engine's frame loop.
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include "backend/LoginManager.h"
#include "backend/LoginScene.h"
#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "net/MainNetworkManager.h"
#include "net/NetworkAgent.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkIdentity.h"
#include "platform/netlib/Server.h"
#include "platform/netlib/ServerAuthenticator.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace battle_test {

using platform::netlib::ConnectionId;
using platform::netlib::NetId;
using platform::netlib::Payload;
using platform::netlib::Refusal;
using protocol::Bytes;

inline constexpr const char* kTown = "Town";
inline constexpr const char* kBoot = "BattleBoot";
inline constexpr const char* kGoodSession = "psess-good";

// The encodings of the link, written out by hand for the byte expectations.
inline Bytes Int(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}
inline Bytes TextBytes(const std::string& text) {
    const std::size_t field = text.size() + 1;
    Bytes bytes{static_cast<std::uint8_t>(field), static_cast<std::uint8_t>(field >> 8)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Command {
    std::string name;
    Bytes payload;
    bool operator==(const Command&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Command& command) {
    out << command.name << " [";
    for (std::uint8_t byte : command.payload)
        out << ' ' << static_cast<int>(byte);
    return out << " ]";
}

// How the server answers an authentication request.
enum class AuthAnswer { Accept, Refuse, Silent };

class ScriptedServer : public platform::netlib::ServerAuthenticator {
public:
    AuthAnswer answer = AuthAnswer::Accept;
    std::string scene = "Stage";
    bool spawnForeignAgent = false; // also spawn an agent of another player for the client to see
    std::vector<std::string> sessions;
    std::vector<Command> commands;
    NetId hub = 0;
    NetId agent = 0;
    NetId foreignAgent = 0;
    ConnectionId connection = 0;     // the client's, once it is ready
    ConnectionId authenticating = 0; // the last one that asked to authenticate

    ScriptedServer() {
        server.SetAuthenticator(this);
        server.ready.Add([this](ConnectionId id) { OnReady(id); });
    }

    bool Start() {
        server.SetOnlineScene(scene);
        return server.Start();
    }

    void OnStartServer(platform::netlib::Server& owner) override {
        owner.RegisterHandler(protocol::AuthRequestMessage::kMessageId, true,
                              [this](ConnectionId from, Payload body) -> Refusal {
                                  auto request = protocol::Decode<protocol::AuthRequestMessage>(body);
                                  if (!request)
                                      return request.error();
                                  sessions.push_back(request->PlayerSessionId.value_or("(absent)"));
                                  authenticating = from;
                                  if (answer == AuthAnswer::Silent)
                                      return std::nullopt;
                                  const bool accept = answer == AuthAnswer::Accept;
                                  const protocol::AuthResponseMessage response{
                                      static_cast<std::uint8_t>(accept ? 100 : 200),
                                      accept ? "welcome" : "no such session"};
                                  const Bytes bytes = protocol::Encode(response).value();
                                  server.Send(from, protocol::AuthResponseMessage::kMessageId,
                                              Payload(bytes.data(), bytes.size()));
                                  accept ? server.Accept(from) : server.Reject(from);
                                  return std::nullopt;
                              });
    }

    template <class C, class... Args> bool Send(const C& call, const Args&... args) {
        const Bytes bytes = call.Encode(args...).value();
        return server.SendTargetCall(connection, agent, 0, call.hash, Payload(bytes.data(), bytes.size()));
    }
    template <class C, class... Args> bool SendForeign(const C& call, const Args&... args) {
        const Bytes bytes = call.Encode(args...).value();
        return server.SendTargetCall(connection, foreignAgent, 0, call.hash,
                                     Payload(bytes.data(), bytes.size()));
    }
    bool Raw(std::uint16_t hash, const Bytes& bytes) {
        return server.SendTargetCall(connection, agent, 0, hash, Payload(bytes.data(), bytes.size()));
    }
    std::vector<std::string> CommandNames() const {
        std::vector<std::string> names;
        for (const Command& command : commands)
            names.push_back(command.name);
        return names;
    }

    platform::netlib::Server server;

private:
    void OnReady(ConnectionId id) {
        connection = id;
        if (!hub || !server.Exists(hub))
            hub = server.SpawnSceneObject("NetworkHub"); // one hub serves every client
        if (spawnForeignAgent)
            foreignAgent = server.SpawnTemplate(game::MainNetworkManager::kAgentTemplate, std::nullopt);
        agent = server.SpawnTemplate(game::MainNetworkManager::kAgentTemplate, id);
        std::apply([this](const auto&... call) { (Listen(call), ...); },
                   protocol::NetworkAgentCommands::kCalls);
    }
    template <class Call> void Listen(const Call& call) {
        server.RegisterCommand(
            agent, 0, call.hash, std::string(call.name),
            [this, name = std::string(call.name)](ConnectionId, Payload payload) -> Refusal {
                commands.push_back({name, Bytes(payload.begin(), payload.end())});
                return std::nullopt;
            });
    }
};

// A signed-in player in the town, with the services of the first scene and the network manager.
class ClientWorld : public ::testing::Test {
protected:
    explicit ClientWorld(testing_support::TestWorldOptions options = {.gameScreens = true}) : world(options) {
        engine().prefs().SetInt("Privacy", 1);
        auto& scenes = engine().scenes();
        scenes.Register(kBoot, [](engine::Scene& scene) {
            game::BuildLoginScene(scene);
            game::MainNetworkManager::Build(scene);
        });
        scenes.Register(kTown, [](engine::Scene& scene) { scene.CreateObject("TownCanvas"); });
        engine().journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
    }

    ~ClientWorld() override { engine().journal().SetSink({}); }

    void SetUp() override {
        // A returning player past the tutorials who has cleared the first three stages: the start-up
        // after the login ends in the town, and stages 1 to 4 are open.
        const std::string playerId = world.SignInAsGuest();
        ASSERT_FALSE(playerId.empty());
        world.sandbox().store().SetStatistic(playerId, "level", 6);
        world.sandbox().store().SetData(playerId, sandbox::DataKind::User, "LevelProgress", "3,3,3",
                                        "Private", sandbox::SandboxBackend::Now());
        world.Open(kBoot);
        engine().RunFrames(1);
        login = game::LoginManager::Instance();
        ASSERT_NE(login, nullptr);
        login->LoginWithDeviceID();
        loading = game::LoadingManager::Instance();
        ASSERT_NE(loading, nullptr);
        ASSERT_TRUE(engine().RunUntil(
            [&] {
                return ActiveScene() == kTown && !login->GetPlayerID().empty() && !loading->IsLoadingShown();
            },
            10.0));
        engine().RunFor(1.0);
        world.log().Clear();
    }

    engine::Engine& engine() { return world.engine(); }
    std::string ActiveScene() { return engine().scenes().activeScene().name(); }
    game::MainNetworkManager* Manager() { return game::MainNetworkManager::Instance(); }

    // Steps the frame loop until done() holds: at most maxFrames frames and a few wall-clock seconds.
    bool Step(const std::function<bool()>& done, int maxFrames = 600) {
        return testing_support::StepUntil(engine(), done, maxFrames);
    }
    // The spawned agent of this client with that network id.
    game::NetworkAgent* AgentOf(NetId netId) {
        platform::netlib::Client* client = Manager() ? Manager()->networkClient() : nullptr;
        platform::netlib::NetworkIdentity* identity = client && netId ? client->FindSpawned(netId) : nullptr;
        return identity ? identity->gameObject().GetComponent<game::NetworkAgent>() : nullptr;
    }
    std::string PopupText() {
        game::PopupHandler* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    void ClosePopup() {
        if (game::PopupHandler* popup = game::PopupHandler::Instance())
            popup->view.popup->SetActive(false);
    }
    // The journal lines of a kind, as they were written.
    std::vector<engine::Json> Lines(std::string_view kind) const {
        std::vector<engine::Json> found;
        for (const engine::Json& line : journal)
            if (line.value("kind", "") == kind)
                found.push_back(line);
        return found;
    }

    std::vector<engine::Json> journal; // before the world, whose teardown still writes lines
    testing_support::TestWorld world;
    game::LoginManager* login = nullptr;
    game::LoadingManager* loading = nullptr;
};

// The client against the game server in small.
class BattleLinkWorld : public ClientWorld {
protected:
    // Connects as the battle-session request would, with the server's session.
    bool Connect(const std::string& session = kGoodSession) {
        *game::MainNetworkManager::playerSessionId = session;
        return loading->Connect("127.0.0.1", server.server.port());
    }
    // Connected, in the battle scene, the agent spawned and the ready report received.
    bool Join() {
        return server.Start() && Connect() && Step([&] { return Agent() && !server.commands.empty(); });
    }
    game::NetworkAgent* Agent() { return AgentOf(server.agent); }
    game::NetworkAgent* ForeignAgent() { return AgentOf(server.foreignAgent); }

    ScriptedServer server;
};

} // namespace battle_test
