/*
 * Sets up both ends of a link in one process for the network tests. The constructor registers
 * scenes and the agent template, loads Offline and starts the server; a test then starts the
 * client itself or through ConnectReady. From there the frame loop carries the messages: the
 * client authenticator sends its session, the server's answers and accepts or rejects, and the
 * online scene follows. The test behaviours and the fixture only record what reaches them, in
 * counters and vectors that tests read between steps.
 */
#pragma once

#include "support/Stepping.h"

// A test world with a real netlib server and client on loopback, both serviced by the engine's frame
// loop, and the scenes, templates, behaviours and authenticators a battle link uses.
#include "support/TestWorld.h"

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/ClientAuthenticator.h"
#include "platform/netlib/NetworkBehaviour.h"
#include "platform/netlib/NetworkIdentity.h"
#include "platform/netlib/Server.h"
#include "platform/netlib/ServerAuthenticator.h"
#include "protocol/AuthMessages.h"
#include "protocol/NetworkAgentCommands.h"
#include "protocol/NetworkAgentTargetCalls.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace net_test {

using namespace platform::netlib;

// Built from a pointer and a length. Callers here pass temporaries, which live until the end of
// the full expression and so through the Send call around them.
inline Payload View(const protocol::Bytes& bytes) {
    return Payload(bytes.data(), bytes.size());
}

// The player's agent as a test sees it: starts, stops, turns and its command.
class TestAgent : public NetworkBehaviour {
public:
    TestAgent() {
        // The handler below uses this reference without capturing it, which the language allows
        // because it is bound to a constant known at compile time.
        const auto& call = protocol::NetworkAgentTargetCalls::kClientStartTurn;
        RegisterTargetCall(call.hash, std::string(call.name), [this](Payload payload) {
            // Apply decodes the payload and passes the typed argument to the inner lambda; its
            // result becomes the handler's own, so a decoding error is not lost.
            return call.Apply(payload, [this](std::int32_t turnLength) {
                turns.push_back(turnLength);
                ++turnsOfAll;
            });
        });
    }
    void OnStartClient() override {
        ++starts;
        // Sampled during the callback, so a test can tell whether ownership was already known when
        // the object started.
        ownedAtStart = isOwned();
    }
    void OnStopClient() override {
        ++stops;
        ++stopsOfAll;
    }
    bool ClickCell(std::int32_t row, std::int32_t column) {
        const auto& command = protocol::NetworkAgentCommands::kServerCellClicked;
        // Returns what SendCommand reports. The arguments must be encodable, as value() is taken
        // without a check.
        return SendCommand(command.hash, command.name, View(command.Encode(row, column).value()));
    }

    int starts = 0;
    int stops = 0;
    // Outlives the agents, which a stop may destroy.
    static inline int stopsOfAll = 0;
    // Counts turns across all agents, including ones already destroyed; turns holds only this
    // agent's.
    static inline int turnsOfAll = 0;
    bool ownedAtStart = false;
    std::vector<std::int32_t> turns;
};

// The battle hub's first behaviour: the match timer.
class TestHub : public NetworkBehaviour {
public:
    TestHub() {
        const auto& call = protocol::NetworkHubTargetCalls::kClientSetGameTimer;
        RegisterTargetCall(call.hash, std::string(call.name), [this](Payload payload) {
            return call.Apply(payload, [this](std::int32_t seconds) { timers.push_back(seconds); });
        });
    }
    void OnStartClient() override { ++starts; }
    // Keeps the values in order of arrival, so a repeated or reordered call is visible.
    std::vector<std::int32_t> timers;
    int starts = 0;
};

// The hub's second behaviour: emotes, to tell component indexes apart.
class TestEmotes : public NetworkBehaviour {
public:
    TestEmotes() {
        const auto& call = protocol::NetworkHubTargetCalls::kClientDisplayEmote;
        RegisterTargetCall(call.hash, std::string(call.name), [this](Payload payload) {
            // An absent emote gets its own marker, because an empty string is a different value.
            // The second text is ignored.
            return call.Apply(payload, [this](protocol::Text emote, protocol::Text) {
                emotes.push_back(emote.value_or("(absent)"));
            });
        });
    }
    std::vector<std::string> emotes;
};

// The game's client authenticator in small: sends the session, accepts on code 100.
class TestClientAuthenticator : public ClientAuthenticator {
public:
    // Read when the request is sent, so a test can change it any time before the client starts.
    std::string sessionId = "good";
    std::vector<std::uint8_t> codes;

    void OnStartClient(Client& client) override {
        // The true lets the answer through before authentication is complete, which is exactly
        // when it arrives. The handler keeps pointers to this object and the client, so both must
        // outlive its use.
        client.RegisterHandler(protocol::AuthResponseMessage::kMessageId, true,
                               [this, &client](Payload body) -> Refusal {
                                   auto response = protocol::Decode<protocol::AuthResponseMessage>(body);
                                   if (!response)
                                       return response.error();
                                   // Recorded before the decision, so tests see the code of a
                                   // rejected session too.
                                   codes.push_back(response->Code);
                                   if (response->Code == protocol::AuthResponseMessage::kAcceptedCode)
                                       client.AcceptAuthentication();
                                   else
                                       client.RejectAuthentication();
                                   // A rejection is still a well-formed message. Returning an
                                   // error here would end the link as BadMessage instead of
                                   // Refused.
                                   return std::nullopt;
                               });
    }
    void OnClientAuthenticate(Client& client) override {
        client.Send(protocol::AuthRequestMessage::kMessageId,
                    View(protocol::Encode(protocol::AuthRequestMessage{sessionId, "P-1"}).value()));
    }
};

// Accepts the session "good" with code 100, refuses any other with 200; or never answers.
class TestServerAuthenticator : public ServerAuthenticator {
public:
    // False leaves the client without any answer, to let its time limit run out.
    bool answer = true;
    std::vector<std::string> requests;

    void OnStartServer(Server& server) override {
        server.RegisterHandler(protocol::AuthRequestMessage::kMessageId, true,
                               [this, &server](ConnectionId from, Payload body) -> Refusal {
                                   auto request = protocol::Decode<protocol::AuthRequestMessage>(body);
                                   if (!request)
                                       return request.error();
                                   // An absent session id is recorded as an empty string, so each
                                   // decoded request adds one entry.
                                   requests.push_back(request->PlayerSessionId.value_or(""));
                                   if (!answer)
                                       return std::nullopt;
                                   // Compares optional texts: an absent id is unequal to "good"
                                   // and is refused like a wrong one.
                                   const bool good = request->PlayerSessionId == protocol::Text("good");
                                   const protocol::AuthResponseMessage response{
                                       static_cast<std::uint8_t>(good ? 100 : 200),
                                       good ? "ok" : "no such session"};
                                   // The answer goes out before Accept or Reject, so that a
                                   // refused client still receives code 200 before its link is
                                   // closed.
                                   server.Send(from, protocol::AuthResponseMessage::kMessageId,
                                               View(protocol::Encode(response).value()));
                                   if (good)
                                       server.Accept(from);
                                   else
                                       server.Reject(from);
                                   return std::nullopt;
                               });
    }
};

inline constexpr const char* kOffline = "Offline";
inline constexpr const char* kBattle = "Battle";
inline constexpr const char* kNextBattle = "NextBattle";
inline constexpr const char* kHubPath = "NetworkHub";
inline constexpr const char* kAgentTemplate = "Agent";

class NetTestWorld : public ::testing::Test {
protected:
    // A derived fixture passes its own options here, since the client takes them on construction.
    explicit NetTestWorld(ClientOptions clientOptions = {}) : client(clientOptions) {
        // The static counters last for the whole process and would otherwise carry over from the
        // previous test.
        TestAgent::stopsOfAll = 0;
        TestAgent::turnsOfAll = 0;
        auto& scenes = engine().scenes();
        scenes.Register(kOffline, [](engine::Scene& scene) { scene.CreateObject("Menu"); });
        // TestHub is added before TestEmotes, and that order decides their component indexes. Both
        // battle scenes share this builder, so the hub has the same path in either.
        const auto battle = [](engine::Scene& scene) {
            engine::Object& hub = scene.CreateObject(kHubPath);
            hub.AddComponent<NetworkIdentity>();
            hub.AddComponent<TestHub>();
            hub.AddComponent<TestEmotes>();
        };
        scenes.Register(kBattle, battle);
        scenes.Register(kNextBattle, battle);
        engine().resources().RegisterTemplate(kAgentTemplate, [](engine::Object& root) {
            root.AddComponent<NetworkIdentity>();
            root.AddComponent<TestAgent>();
        });
        // The load is given one frame to finish, so a test begins with Offline active and does not
        // count this load as its own.
        scenes.LoadScene(kOffline);
        engine().RunFrames(1);

        // Set before Start, so the authenticator can register its handler when the server starts.
        server.SetAuthenticator(&serverAuth);
        server.SetOnlineScene(kBattle);
        // A constructor cannot use the ASSERT macros, since they return from the function; a
        // failure is recorded and the test goes on.
        EXPECT_TRUE(server.Start());
        client.SetAuthenticator(&clientAuth);
        client.SetOfflineScene(kOffline);
        client.RegisterSpawnTemplate(kAgentTemplate);
        client.disconnected.Add([this](DisconnectCause cause) { causes.push_back(cause); });
        server.ready.Add([this](ConnectionId id) { readyConnections.push_back(id); });
    }

    engine::Engine& engine() { return world.engine(); }

    // Steps the frame loop until done() holds, at most maxFrames frames and a few wall-clock seconds.
    bool Step(const std::function<bool()>& done, int maxFrames = 600) {
        // Returns whether done() came to hold, so running out of frames is an ordinary false that
        // tests also use to show that something has not happened yet.
        return testing_support::StepUntil(engine(), done, maxFrames);
    }

    bool ConnectReady() {
        // A failed Start returns false without stepping a frame. Both ends are waited for, because
        // tests go on to use readyConnections[0] right away.
        return client.Start("127.0.0.1", server.port()) &&
               Step([&] { return client.ready() && !readyConnections.empty(); });
    }

    std::string ActiveScene() { return engine().scenes().activeScene().name(); }

    // Null when the scene is not loaded or has no hub at its root, so callers must check before
    // use.
    engine::Object* Hub(const char* sceneName = kBattle) {
        engine::Scene* battle = engine().scenes().GetSceneByName(sceneName);
        return battle ? battle->FindRoot(kHubPath) : nullptr;
    }

    // Members are destroyed in reverse order, so the engine outlives the client and server, and so
    // do the authenticators they hold pointers to. Keep these declared first.
    testing_support::TestWorld world;
    TestServerAuthenticator serverAuth;
    TestClientAuthenticator clientAuth;
    Server server;
    Client client;
    std::vector<DisconnectCause> causes;
    std::vector<ConnectionId> readyConnections;
};

} // namespace net_test
