// The sandbox game server's scripted mode (targeted calls with waits, in order, after PlayerReady) and
// its journal, in which player session ids and session tickets never appear.
#include "GameServerTestWorld.h"

#include <gmock/gmock.h>

namespace gameserver_test {
namespace {

using protocol::NetworkAgentTargetCalls;
using protocol::NetworkHubTargetCalls;
using sandbox::gameserver::BattleScript;
using sandbox::gameserver::ScriptStep;
using ::testing::ElementsAre;

class GameServerScriptTest : public GameServerTestWorld {};

// Checks both the order and the spacing of scripted calls, using the engine time that the agent
// and the hub note for each arrival.
TEST_F(GameServerScriptTest, AScriptSendsItsCallsInOrderAfterItsWaits) {
    const auto& start = NetworkAgentTargetCalls::kClientStartTurn;
    const auto& timer = NetworkHubTargetCalls::kClientSetGameTimer;
    const auto& end = NetworkAgentTargetCalls::kClientEndTurn;
    // Set without a connection and before any battle exists, so it applies to the battle opened
    // next. Calls to the agent and to the hub are mixed to show that one sequence drives both.
    server().SetScript(BattleScript{
        ScriptStep::AgentCall(start.hash, start.Encode(30).value()),
        ScriptStep::Wait(1.0),
        ScriptStep::HubCall(timer.hash, timer.Encode(90).value()),
        ScriptStep::Wait(0.5),
        ScriptStep::AgentCall(end.hash, end.Encode(20).value()),
    });
    const auto* battle = OpenBattle();
    ASSERT_TRUE(battle);
    const double ready = Now();
    // The script waits 1.5 seconds in total, so the frame limit has to cover at least that much
    // engine time.
    ASSERT_TRUE(Step([&] { return arrivals.size() == 3; }, 200));

    std::vector<std::string> order;
    for (const Arrival& arrival : arrivals)
        order.push_back(arrival.name + " " + std::to_string(arrival.value));
    EXPECT_THAT(order, ElementsAre("ClientStartTurn 30", "ClientSetGameTimer 90", "ClientEndTurn 20"));
    // Sent in the frame of the step, taken in by the client a frame or two later.
    const double frame = engine().frameSeconds();
    // Only an upper limit: the first call has no wait before it and may come in as early as the
    // frame in which OpenBattle returns.
    EXPECT_LE(arrivals[0].at - ready, 2 * frame + 1e-9);
    // Each wait counts from the step before it, not from the start of the script. The third call
    // therefore comes about 1.5 seconds after the first, and no gap may be shorter than its wait;
    // 1e-9 allows for rounding.
    EXPECT_GE(arrivals[1].at - arrivals[0].at, 1.0 - 1e-9);
    EXPECT_LE(arrivals[1].at - arrivals[0].at, 1.0 + 2 * frame + 1e-9);
    EXPECT_GE(arrivals[2].at - arrivals[1].at, 0.5 - 1e-9);
    EXPECT_LE(arrivals[2].at - arrivals[1].at, 0.5 + 2 * frame + 1e-9);

    // A connection's own script, given to a ready battle, starts at once.
    server().SetScript(battle->connection(),
                       BattleScript{ScriptStep::AgentCall(start.hash, start.Encode(45).value())});
    // The earlier arrivals are kept, so the new call is the fourth, at index 3. Five frames are
    // enough because no new PlayerReady is needed.
    ASSERT_TRUE(Step([&] { return arrivals.size() == 4; }, 5));
    EXPECT_EQ(arrivals[3].value, 45);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerScriptTest, AScriptEndsQuietlyWithItsBattle) {
    const auto& start = NetworkAgentTargetCalls::kClientStartTurn;
    server().SetScript(
        BattleScript{ScriptStep::Wait(1.0), ScriptStep::AgentCall(start.hash, start.Encode(30).value())});
    ASSERT_TRUE(OpenBattle());
    // Stops the client while the script is still in its one-second wait, with the call to the
    // agent yet to be sent.
    client->Stop();
    // Two seconds run well past the end of that wait, so a script that had outlived its battle
    // would have tried its call by now.
    engine().RunFor(2.0);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_TRUE(server().battles().empty());
    EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
}

TEST_F(GameServerScriptTest, TheJournalHasEveryMessageEitherWayWithoutItsSecrets) {
    std::vector<Json> lines;
    // Installed before the battle opens, so that the authentication exchange is captured too.
    // Parsing each line also requires it to be complete JSON by itself.
    engine().journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });
    const auto& start = NetworkAgentTargetCalls::kClientStartTurn;
    server().SetScript(BattleScript{ScriptStep::AgentCall(start.hash, start.Encode(30).value())});
    const auto* battle = OpenBattle();
    ASSERT_TRUE(battle);
    const std::string sessionId = battle->sessionId();
    const ConnectionId connection = battle->connection();
    // The client must not stop before the scripted call has arrived, or the sequence expected
    // below could lack it. The next wait does the same for the disconnect.
    ASSERT_TRUE(Step([&] { return arrivals.size() == 1; }));
    client->Stop();
    ASSERT_TRUE(Step([&] { return server().battles().empty(); }));

    std::vector<std::string> messages;
    for (const Json& line : lines) {
        const std::string text = engine::DumpJson(line);
        // Checked on each journal line of whatever kind, before the filter below picks out the
        // game server's own.
        EXPECT_EQ(text.find(sessionId), std::string::npos) << text;
        EXPECT_EQ(text.find(annTicket), std::string::npos) << text;
        const std::string kind = line["kind"].get<std::string>();
        if (kind.starts_with("gameserver.")) {
            EXPECT_EQ(line["connection"], connection);
            // Cuts off the 11 characters of "gameserver.", leaving the direction: "gameserver.in"
            // with PlayerReady becomes "in PlayerReady".
            messages.push_back(kind.substr(11) + " " + line["message"].get<std::string>());
        }
    }
    // The two spawns are the hub and the agent. Both go out before PlayerReady comes in, since the
    // agent sends it only once it has started on the client.
    EXPECT_THAT(messages,
                ElementsAre("in AuthRequestMessage", "out AuthResponseMessage", "out Scene", "out Spawn",
                            "out Spawn", "in PlayerReady", "out ClientStartTurn", "in Disconnected"));
    // Returns the first line with that message name, or a null value if there is none, in which
    // case the comparisons below fail.
    const auto line = [&](std::string_view message) {
        for (const Json& each : lines)
            if (each.contains("message") && each["message"] == message)
                return each;
        return Json();
    };
    EXPECT_EQ(line("AuthRequestMessage")["fields"], Json({{"PlayerSessionId", "***"}, {"PlayerId", annId}}));
    EXPECT_EQ(line("AuthResponseMessage")["fields"],
              Json({{"Code", 100}, {"Message", "Player session accepted"}}));
    EXPECT_EQ(line("Scene")["scene"], "Stage");
    EXPECT_EQ(line("PlayerReady")["arguments"], Json::array({"***"}));
    EXPECT_EQ(line("PlayerReady")["object"], "NetworkAgent");
    EXPECT_EQ(line("ClientStartTurn")["arguments"], Json::array({30}));
    std::vector<std::string> spawns;
    // Lists both spawns in order, marking the owned one: the hub is shared, while the agent
    // belongs to the client.
    for (const Json& each : lines)
        if (each.contains("message") && each["message"] == "Spawn")
            spawns.push_back(each["path"].get<std::string>() + (each["owned"].get<bool>() ? " owned" : ""));
    EXPECT_THAT(spawns, ElementsAre("NetworkHub", "Battle/NetworkAgent owned"));

    // The readable log is a separate output from the journal, so it is searched for the same two
    // secrets.
    for (const auto& entry : world.log().entries()) {
        EXPECT_EQ(entry.message.find(sessionId), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(annTicket), std::string::npos) << entry.message;
    }
}

} // namespace
} // namespace gameserver_test
