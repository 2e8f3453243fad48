// The sandbox game server playing a new player's first battle: the tutorial's fixed board along its one
// path of inputs, whose highlight calls the client counts to narrow them to its scripted cells. The whole
// path with every call it sends, inputs off the path refused, no turn time-out, and the fallback to the
// usual rules when the tutorial content does not read.
#include "GameServerTestWorld.h"

#include "sandbox/backend/SandboxContent.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/TutorialBattle.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace gameserver_test {
namespace {

using protocol::GameMode;
using protocol::NetworkAgentCommands;
using sandbox::gameserver::BattleRules;
using sandbox::gameserver::TutorialBattle;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The repository's tutorial section, so the shipped content is what plays.
Json ShippedTutorial() {
    auto file =
        sandbox::SandboxContent::FromFile(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox/tutorial.json");
    EXPECT_TRUE(file.ok()) << file.error();
    return file.ok() ? file.value() : Json::object();
}

testing_support::TestWorldOptions TutorialOptions(const Json& tutorial) {
    Json content = sandbox_test::AnnContent();
    content[std::string(TutorialBattle::kSection)] = tutorial;
    testing_support::TestWorldOptions options = sandbox_test::WithContent(std::move(content));
    options.gameServer = true;
    return options;
}

const char* HighlightName(int kind) {
    static const char* const names[] = {"Idle", "Select", "Selected", "Move", "Attack", "Skill", "Buff"};
    return kind >= 0 && kind < 7 ? names[kind] : "?";
}

class TutorialFixture : public GameServerTestWorld {
protected:
    explicit TutorialFixture(const Json& tutorial = ShippedTutorial())
        : GameServerTestWorld(TutorialOptions(tutorial)) {}

    // Opens Ann's Tutorial battle of level 1 and plays its opening, up to the first highlight.
    const sandbox::gameserver::Battle* OpenTutorial() {
        const BattleSession& session =
            sessions().Issue(annId, protocol::GameServerRequest{1, GameMode::Tutorial});
        sessionId = session.sessionId;
        TestAgent::readyTicket = annTicket;
        NewClient(session.sessionId, annId);
        if (!client->Start("127.0.0.1", server().port()) || !Until("ClientSetGameTimer"))
            return nullptr;
        Send(NetworkAgentCommands::kPlayerLoaded);
        return Until("ClientHighlightCells") ? BattleOfClient() : nullptr;
    }
    bool Until(std::string_view name, std::size_t count = 1) {
        return Step([&] { return Count(name) >= count; });
    }
    std::size_t Count(std::string_view name) const {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
    }
    template <class... Args> void Send(const auto& command, const Args&... args) {
        const std::size_t before = BattleOfClient()->received().size();
        ASSERT_TRUE(Agent()->Send(command, args...));
        ASSERT_TRUE(Step([&] { return BattleOfClient()->received().size() > before; }));
        engine().RunFrames(3); // the answers on their way back
    }
    void Click(int row, int column) { Send(NetworkAgentCommands::kServerCellClicked, row, column); }

    // The calls since the last look: each highlight as "#<its number from 0> <kind>(row,column)...", the
    // resets left out, every other call as its name and arguments.
    std::vector<std::string> Played() {
        std::vector<std::string> shown;
        for (; looked < calls.size(); ++looked) {
            const auto& call = calls[looked];
            if (call.name == "ClientResetHighlight")
                continue;
            if (call.name != "ClientHighlightCells") {
                shown.push_back(call.name + engine::DumpJson(call.arguments));
                continue;
            }
            std::string text =
                fmt::format("#{} {}", highlights++, HighlightName(call.arguments[1].get<int>()));
            for (const Json& cell : call.arguments[0])
                text += fmt::format("({},{})", cell["x"].get<int>(), cell["y"].get<int>());
            shown.push_back(text);
        }
        return shown;
    }
    std::size_t Warnings(std::string_view text) {
        return world.log().Of(engine::LogType::Warning, text).size();
    }

    std::string sessionId;
    std::size_t looked = 0;
    int highlights = 0;
};

// One input of the path and what the server sends for it.
struct PathStep {
    std::string input;
    std::vector<std::string> played;
};

const std::string kA = R"("hero-1")";  // Tamberlow
const std::string kB = R"("hero-2")";  // Paladin
const std::string kG = R"("enemy-1")"; // the goblin
const std::string kGoblinCell = R"([{"x":3.0,"y":3.0}])";

std::string Damage(int dealt, int left, const std::string& cell, const std::string& by, int source) {
    return fmt::format("ClientOnDealDamage[[{}],[{}],{},{},{}]", dealt, left, cell, by, source);
}

// The goblin's blows fall on Tamberlow, next to it from the first move on.
const std::vector<PathStep> kPath = {
    {"start", {"ClientStartTurn[30]", "#0 Select(3,0)(4,1)"}},
    {"click(3,0)", {"#1 Selected(3,0)", "#2 Move(2,0)(3,1)(4,0)(1,0)(2,1)(3,2)(5,0)", "#3 Select(4,1)"}},
    {"click(3,2)",
     {R"(ClientMove[[{"x":3.0,"y":1.0},{"x":3.0,"y":2.0}],"hero-1"])", "#4 Selected(3,2)", "#5 Attack(3,3)",
      "#6 Select(4,1)"}},
    {"click(3,3)",
     {Damage(35, 165, kGoblinCell, kA, 0), "ClientUpdateEnergy[50,50," + kA + "]", "#7 Select(4,1)"}},
    {"endTurn",
     {"ClientEndTurn[30]", Damage(15, 285, R"([{"x":3.0,"y":2.0}])", kG, 0), "ClientStartTurn[30]",
      "#8 Select(3,2)(4,1)"}},
    {"click(3,2)",
     {"#9 Selected(3,2)", "#10 Move(2,2)(3,1)(4,2)(1,2)(2,1)(2,3)(3,0)(4,3)(5,2)", "#11 Attack(3,3)",
      "#12 Select(4,1)"}},
    {"click(3,3)",
     {Damage(35, 130, kGoblinCell, kA, 0), "ClientUpdateEnergy[50,100," + kA + "]", "#13 Select(4,1)"}},
    {"endTurn",
     {"ClientEndTurn[30]", Damage(15, 270, R"([{"x":3.0,"y":2.0}])", kG, 0), "ClientStartTurn[30]",
      "#14 Select(3,2)(4,1)"}},
    {"click(3,2)",
     {"#15 Selected(3,2)", "#16 Move(2,2)(3,1)(4,2)(1,2)(2,1)(2,3)(3,0)(4,3)(5,2)", "#17 Attack(3,3)",
      "#18 Select(4,1)"}},
    {"highlightSkill", {"#19 Selected(3,2)", "#20 Skill(3,3)"}},
    {"activateSkill",
     {"ClientOnUnitCastSkill[" + kA + "," + kGoblinCell + "]", Damage(75, 55, kGoblinCell, kA, 1),
      "ClientUpdateEnergy[-100,0," + kA + "]", "#21 Select(4,1)"}},
    {"click(4,1)", {"#22 Selected(4,1)", "#23 Move(3,1)(4,0)(4,2)(5,1)(2,1)(3,0)(4,3)(5,0)(5,2)(6,1)"}},
    {"click(4,3)",
     {R"(ClientMove[[{"x":4.0,"y":2.0},{"x":4.0,"y":3.0}],"hero-2"])", "#24 Selected(4,3)",
      "#25 Attack(3,3)"}},
    {"click(3,3)",
     {Damage(55, 0, kGoblinCell, kB, 0), "ClientUpdateEnergy[50,50," + kB + "]",
      "ClientOnUnitDeath[" + kG + "]",
      R"(ClientDropRewards[[{"itemType":"GD","amount":10},{"itemType":"EXP","amount":5}]])",
      R"(ClientWinEndGame["",5])"}},
};

// The skill may be cast by its button or by a click on the cell it marked.
class GameServerTutorialPathTest : public TutorialFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GameServerTutorialPathTest, ThePathPlaysTheBoardToTheWinWithEveryHighlightInItsCountedPlace) {
    const bool castByClick = GetParam();
    const auto* battle = OpenTutorial();
    ASSERT_TRUE(battle);
    const platform::netlib::ConnectionId connection = battle->connection();
    // The tutorial's board and its two heroes as they stand, not Ann's own.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].arguments[1], 5);
    EXPECT_EQ(calls[0].arguments[3][1]["playerName"], "Riverside");
    EXPECT_EQ(calls[1].arguments[2]["name"], "Tamberlow");
    EXPECT_EQ(calls[1].arguments[2]["ownerPlayfabId"], annId);
    EXPECT_EQ(calls[2].arguments[2]["name"], "Paladin");
    EXPECT_EQ(calls[3].arguments[2]["name"], "Goblin");
    looked =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "ClientStartTurn"; }) -
        calls.begin();

    for (const PathStep& step : kPath) {
        SCOPED_TRACE(step.input);
        if (step.input == "endTurn")
            Send(NetworkAgentCommands::kServerEndTurn);
        else if (step.input == "highlightSkill")
            Send(NetworkAgentCommands::kServerHighlightSkill);
        else if (step.input == "activateSkill" && castByClick)
            Click(3, 3);
        else if (step.input == "activateSkill")
            Send(NetworkAgentCommands::kServerActivateSkill);
        else if (step.input != "start")
            Click(step.input[6] - '0', step.input[8] - '0');
        EXPECT_THAT(Played(), ElementsAreArray(step.played));
    }
    EXPECT_EQ(highlights, 26);
    EXPECT_EQ(server().rules().tutorial().Progress(connection), server().rules().tutorial().inputs().size());
    EXPECT_EQ(server().rules().PhaseOf(connection), BattleRules::Phase::Ended);
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    EXPECT_EQ(Warnings("the tutorial expects"), 0u);
    EXPECT_TRUE(world.log().Faults().empty());
}

INSTANTIATE_TEST_SUITE_P(CastBy, GameServerTutorialPathTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CellClick" : "SkillButton"; });

class GameServerTutorialTest : public TutorialFixture {};

TEST_F(GameServerTutorialTest, InputsOffThePathAreRefusedAndChangeNothing) {
    const auto* battle = OpenTutorial();
    ASSERT_TRUE(battle);
    const platform::netlib::ConnectionId connection = battle->connection();
    Played();
    // The Paladin is highlighted to select, and the usual rules would take it; the path wants Tamberlow.
    Click(4, 1);
    Send(NetworkAgentCommands::kServerEndTurn);
    Send(NetworkAgentCommands::kServerHighlightSkill);
    Send(NetworkAgentCommands::kServerActivateSkill);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_EQ(server().rules().tutorial().Progress(connection), 0u);
    EXPECT_EQ(Warnings("refused click(4,1) of connection"), 1u);
    EXPECT_EQ(Warnings("refused endTurn of connection"), 1u);
    EXPECT_EQ(Warnings("refused highlightSkill of connection"), 1u);
    EXPECT_EQ(Warnings("refused activateSkill of connection"), 1u);
    EXPECT_EQ(Warnings("the tutorial expects click(3,0)"), 4u);

    // The next scripted input still plays, as the first highlight after the opening.
    Click(3, 0);
    EXPECT_THAT(Played(), ElementsAreArray(kPath[1].played));
    // A move to another highlighted cell than the path's is refused too.
    Click(2, 0);
    EXPECT_THAT(Played(), IsEmpty());
    EXPECT_EQ(Warnings("the tutorial expects click(3,2)"), 1u);
    EXPECT_EQ(server().rules().tutorial().Progress(connection), 1u);

    // Giving up stays allowed: a loss of the mode.
    Send(NetworkAgentCommands::kLeaveGame);
    EXPECT_THAT(Played(), ElementsAre("ClientLoseEndGame[5]"));
}

TEST_F(GameServerTutorialTest, ATurnWaitsForThePlayerPastTheUsualTimeOut) {
    ASSERT_TRUE(OpenTutorial());
    Click(3, 0);
    Played();
    engine().RunFor(BattleRules::kTurnSeconds + 5);
    EXPECT_EQ(Count("ClientEndTurn"), 0u);
    EXPECT_THAT(Played(), IsEmpty());
    Click(3, 2);
    EXPECT_THAT(Played(), ElementsAreArray(kPath[2].played));
}

// Each a broken tutorial section; the Tutorial battle then plays as any other battle.
class GameServerTutorialFallbackTest : public TutorialFixture, public ::testing::WithParamInterface<Json> {
protected:
    GameServerTutorialFallbackTest() : TutorialFixture(GetParam()) {}
};

TEST_P(GameServerTutorialFallbackTest, ABrokenTutorialIsLoggedAndTheUsualRulesPlay) {
    EXPECT_FALSE(server().rules().tutorial().usable());
    const auto* battle = OpenTutorial();
    ASSERT_TRUE(battle);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "the tutorial battle cannot be played").size(), 1u);
    EXPECT_EQ(calls[0].arguments[3][1]["playerName"], "Training Ground"); // the built-in board
    EXPECT_FALSE(server().rules().tutorial().Plays(battle->connection()));
    // Off any path: the end of the turn plays, and the next turn's time-out runs again.
    Send(NetworkAgentCommands::kServerEndTurn);
    EXPECT_EQ(Count("ClientEndTurn"), 1u);
    engine().RunFor(BattleRules::kTurnSeconds + 1);
    EXPECT_EQ(Count("ClientEndTurn"), 2u);
    EXPECT_EQ(Warnings("the tutorial expects"), 0u);
}

Json Broken(const std::function<void(Json&)>& change) {
    Json tutorial = ShippedTutorial();
    change(tutorial[std::string(TutorialBattle::kEntry)]);
    return tutorial;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, GameServerTutorialFallbackTest,
    ::testing::Values(Json::object(), Json::parse(R"({"tutorialBattle": "Riverside"})"),
                      Broken([](Json& t) { t["layout"]["alliedTeam"] = "two heroes"; }),
                      Broken([](Json& t) { t["layout"]["gridDetails"]["gridSize"]["y"] = 0; }),
                      Broken([](Json& t) { t["layout"]["enemyTeam"] = Json::array(); }),
                      Broken([](Json& t) { t["inputs"] = Json::array(); }), Broken([](Json& t) {
                          t["inputs"][3] = Json({{"input", "dance"}});
                      }),
                      Broken([](Json& t) { t["inputs"][0]["row"] = 40; })));

} // namespace
} // namespace gameserver_test
