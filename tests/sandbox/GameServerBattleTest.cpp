// The sandbox game server playing a battle by its own rules, against a bare netlib client on loopback
// that records every hub and agent call: the opening and its order, the player's turn with its
// highlights, moves, attacks and skill, the opponent's turn after a time-out, deaths, drops, the result
// of the game mode and clicks the server never offered.
#include "GameServerTestWorld.h"

#include "sandbox/backend/HeroFunctions.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/BattleRules.h"

#include <gmock/gmock.h>

namespace gameserver_test {
namespace {

using protocol::GameMode;
using protocol::NetworkAgentCommands;
using sandbox::DataKind;
using sandbox::gameserver::BattleRules;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three short stages on a board of 8 rows by 6 columns.
constexpr const char* kStages = R"({"Items":[
    {"level":1,"name":"Meadow","gameMode":1,"gridDetails":{"cellSize":{"x":1,"y":1},"gridSize":{"x":6,"y":8}},
     "alliedTeam":[{"name":"Squire","position":{"x":3,"y":0}}],
     "enemyTeam":[{"name":"Imp","hp":40,"maxHP":40,"defense":0,"level":2,"movementRange":0,
                   "position":{"x":3,"y":2}}],
     "obstacles":[{"name":"Rock","position":{"x":0,"y":0}}, {"name":"Stray","position":{"x":9,"y":9}}]},
    {"level":2,"name":"Lair","gameMode":2,"gridDetails":{"gridSize":{"x":6,"y":8}},
     "alliedTeam":[{"name":"Squire","hp":100,"maxHP":100,"defense":0,"position":{"x":3,"y":0}}],
     "enemyTeam":[{"name":"Dragon","attackPower":5000,"hp":9000,"maxHP":9000,"position":{"x":3,"y":1}}]},
    {"level":3,"name":"Gate","gameMode":1,"gridDetails":{"gridSize":{"x":6,"y":8}},
     "alliedTeam":[{"name":"Squire","attackPower":10,"energy":100,"position":{"x":3,"y":0}}],
     "enemyTeam":[{"name":"Imp","hp":15,"maxHP":15,"defense":0,"position":{"x":3,"y":1}},
                  {"name":"Imp","hp":15,"maxHP":15,"defense":0,"position":{"x":3,"y":2}}]}]})";

// On the wire the row goes in x and the column in y, so Cell(3, 1) is {"x":3.0,"y":1.0}. The casts
// matter where dumped text is compared, because an integer 3 would be written as 3 and not as 3.0.
// A layout's gridSize runs the other way: its x of 6 counts the columns.
Json Cell(int row, int column) {
    return Json({{"x", static_cast<double>(row)}, {"y", static_cast<double>(column)}});
}

// The tests read the recording in calls, which grows over the whole test, so they note
// calls.size() before an action and look at what came after it. Counts by name cover the recording
// from its start.
class GameServerBattleTest : public GameServerTestWorld {
protected:
    sandbox::SandboxStore& Store() { return world.sandbox().store(); }

    // Opens a battle of the mode and level and waits for its opening, up to the match timer.
    const sandbox::gameserver::Battle* Open(GameMode mode, std::int32_t level) {
        const BattleSession& session = sessions().Issue(annId, protocol::GameServerRequest{level, mode});
        TestAgent::readyTicket = annTicket;
        NewClient(session.sessionId, annId);
        // Null is returned when the link does not start or no timer call comes within the 600
        // frames of Until, so callers assert the pointer before they use it. The timer is the last
        // call of the opening.
        if (!client->Start("127.0.0.1", server().port()) || !Until("ClientSetGameTimer"))
            return nullptr;
        return BattleOfClient();
    }
    // An occurrence already recorded counts too, and then no waiting is needed. To wait for a
    // second call of the same name, pass a count of 2.
    bool Until(std::string_view name, std::size_t count = 1, int maxFrames = 600) {
        return Step([&] { return Count(name) >= count; }, maxFrames);
    }
    std::size_t Count(std::string_view name) const {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
    }
    // The calls from index on, each as its name and its arguments.
    std::vector<std::string> From(std::size_t index) const {
        std::vector<std::string> shown;
        for (std::size_t i = index; i < calls.size(); ++i)
            shown.push_back(calls[i].name + engine::DumpJson(calls[i].arguments));
        return shown;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& call : calls)
            names.push_back(call.name);
        return names;
    }
    // Sends a command and steps until the server has it (and answered what it answers at once).
    template <class... Args> void Send(const auto& command, const Args&... args) {
        // The count is taken before the send, because the step below waits for the server's list
        // of received commands to grow. Refused commands enter that list as well, so the wait
        // works for them too. A failed assertion leaves only this helper and the test goes on.
        const std::size_t before = BattleOfClient()->received().size();
        ASSERT_TRUE(Agent()->Send(command, args...));
        ASSERT_TRUE(Step([&] { return BattleOfClient()->received().size() > before; }));
        engine().RunFrames(3); // the answers on their way back
    }
    std::string HighlightOf(std::vector<Json> cells, protocol::CellHighlight highlight) {
        return "ClientHighlightCells" +
               engine::DumpJson(Json::array({Json(cells), static_cast<int>(highlight)}));
    }
    std::size_t Warnings(std::string_view text) {
        return world.log().Of(engine::LogType::Warning, text).size();
    }
};

TEST_F(GameServerBattleTest, TheOpeningSetsUpSpawnsAndStartsTheTimerBeforeWaitingForPlayerLoaded) {
    Store().SetTitleData("Stages", kStages);
    Store().SetTitleData("Characters",
                         R"({"Items":[{"heroName":"Paladin","baseHp":640,"baseAtk":40,"baseDef":44,
        "hpMultiplier":107,"atkMultiplier":105,"defMultiplier":107}]})");
    const auto paladin = Store().AddCharacter(annId, "Paladin", sandbox::kHeroCharacterType);
    // At level 3 the multipliers, read as percent, apply three times and the fraction is dropped
    // once at the end: health 640 x 1.07^3 = 784.03 gives 784, attack 40 x 1.05^3 = 46.3 gives 46,
    // defense 44 x 1.07^3 = 53.9 gives 53.
    Store().SetCharacterData(paladin.CharacterId, DataKind::ReadOnly, "Level", "3", {});
    // One slot is empty and the Mage was not added to Ann's characters, so only the Paladin takes
    // the field from this formation.
    Store().SetData(annId, DataKind::ReadOnly, "Formation", R"({"Items":["","Paladin","Mage"]})", "Private",
                    {});
    const auto* battle = Open(GameMode::Stage, 1);
    ASSERT_TRUE(battle);
    engine().RunFrames(10);
    EXPECT_THAT(Names(),
                ElementsAre("ClientSetupGame", "ClientSpawnCharacterView", "ClientSpawnCharacterView",
                            "ClientSpawnUnitView", "ClientSetGameTimer"));
    const Json& setup = calls[0].arguments;
    EXPECT_EQ(setup[0]["gridSize"], Json({{"x", 6}, {"y", 8}}));
    EXPECT_EQ(setup[1], 1); // Stage
    EXPECT_EQ(setup[2], 1);
    ASSERT_EQ(setup[3].size(), 2u);
    EXPECT_EQ(setup[3][0]["playerId"], annId);
    EXPECT_EQ(setup[3][1]["playerName"], "Meadow");

    // The formation's owned hero with its grown statistics (Paladin at level 3), not the stage's Squire.
    const Json& hero = calls[1].arguments;
    EXPECT_EQ(hero[0], "Units");
    EXPECT_EQ(hero[1], "hero-1");
    EXPECT_EQ(hero[2]["name"], "Paladin");
    EXPECT_EQ(hero[2]["level"], 3);
    EXPECT_EQ(hero[2]["attackPower"], 46);
    EXPECT_EQ(hero[2]["defense"], 53);
    EXPECT_EQ(hero[2]["hp"], 784);
    EXPECT_EQ(hero[2]["ownerPlayfabId"], annId);
    EXPECT_EQ(Json::array({hero[3], hero[4], hero[5]}), Json::array({3, 0, 0})); // row, column, facing right
    const Json& enemy = calls[2].arguments;
    EXPECT_EQ(enemy[1], "enemy-1");
    EXPECT_EQ(Json::array({enemy[3], enemy[4], enemy[5]}), Json::array({3, 2, 1})); // facing left
    EXPECT_EQ(calls[3].arguments[0], "Obstacles");
    EXPECT_EQ(calls[3].arguments[2]["name"], "Rock");
    // Obstacles are counted from one in the log. Stray asks for row 9 and column 9 of a board with
    // 8 rows and 6 columns; it is skipped with a warning and the battle opens all the same.
    EXPECT_EQ(Warnings("obstacle 2 of \"Meadow\" left out"), 1u); // the stray one is off the board
    EXPECT_EQ(calls[4].arguments, Json::array({BattleRules::kGameSeconds}));

    // Nothing is played before the client's opening has ended.
    Send(NetworkAgentCommands::kServerEndTurn);
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(Warnings("it is not the player's turn"), 1u);
    Send(NetworkAgentCommands::kPlayerLoaded);
    EXPECT_THAT(From(5), ElementsAre("ClientStartTurn[30]", "ClientResetHighlight[]",
                                     HighlightOf({Cell(3, 0)}, protocol::CellHighlight::Select)));
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerBattleTest, AShortStageIsWonByAMoveAndAnAttackAndOnlyHighlightedCellsAreTaken) {
    Store().SetTitleData("Stages", kStages);
    const auto* battle = Open(GameMode::Stage, 1);
    ASSERT_TRUE(battle);
    const std::string sessionId = battle->sessionId();
    Send(NetworkAgentCommands::kPlayerLoaded);
    ASSERT_TRUE(Until("ClientHighlightCells"));

    // Clicks the server did not offer change nothing.
    std::size_t seen = calls.size();
    Send(NetworkAgentCommands::kServerCellClicked, 3, 1); // free, but no hero is selected
    Send(NetworkAgentCommands::kServerCellClicked, 3, 2); // the imp, not a target yet
    Send(NetworkAgentCommands::kServerCellClicked, -1, 9);
    Send(NetworkAgentCommands::kServerHighlightSkill); // no energy
    EXPECT_EQ(calls.size(), seen);
    // Cells (3, 1) and (3, 2) are on the board but not offered yet, which makes two warnings; (-1,
    // 9) fails on the board's edges and is counted apart.
    EXPECT_EQ(Warnings("it is not highlighted"), 2u);
    EXPECT_EQ(Warnings("it is off the board"), 1u);

    Send(NetworkAgentCommands::kServerCellClicked, 3, 0);
    ASSERT_GT(calls.size(), seen + 2);
    EXPECT_EQ(From(seen)[1], HighlightOf({Cell(3, 0)}, protocol::CellHighlight::Selected));
    const Json moves = calls[seen + 2].arguments;
    EXPECT_EQ(moves[1], static_cast<int>(protocol::CellHighlight::Move));
    // Cells (2, 0), (3, 1) and (4, 0) are all one step from the hero, so this also fixes which of
    // equals comes first.
    EXPECT_EQ(moves[0][0], Cell(2, 0)); // nearest first; the rock and the imp are not free
    for (const Json& cell : moves[0]) {
        EXPECT_NE(cell, Cell(0, 0));
        EXPECT_NE(cell, Cell(3, 2));
    }
    seen = calls.size();
    // The move takes one step, so its path is a single cell. The hero stays selected at its new
    // place, and the imp at (3, 2), now one column away, becomes a target without another click on
    // the hero.
    Send(NetworkAgentCommands::kServerCellClicked, 3, 1);
    EXPECT_THAT(From(seen),
                ElementsAre(R"(ClientMove[[{"x":3.0,"y":1.0}],"hero-1"])", "ClientResetHighlight[]",
                            HighlightOf({Cell(3, 1)}, protocol::CellHighlight::Selected),
                            HighlightOf({Cell(3, 2)}, protocol::CellHighlight::Attack)));
    seen = calls.size();
    // A blow earns the hero 50 energy, sent as the change and then the new total. The level 2 imp
    // drops 20 GD and 10 EXP, twice the 10 and 5 of a level 1 imp. The end repeats these drops in
    // its record, which is JSON text inside a string argument.
    Send(NetworkAgentCommands::kServerCellClicked, 3, 2);
    // The Squire's 50 against the imp's 40 health: the blow is what it had.
    EXPECT_THAT(
        From(seen),
        ElementsAre(R"(ClientOnDealDamage[[40],[0],[{"x":3.0,"y":2.0}],"hero-1",0])",
                    R"(ClientUpdateEnergy[50,50,"hero-1"])", R"(ClientOnUnitDeath["enemy-1"])",
                    R"(ClientDropRewards[[{"itemType":"GD","amount":20},{"itemType":"EXP","amount":10}]])",
                    "ClientResetHighlight[]",
                    R"(ClientWinEndGame["{\"droppedRewards\":[{\"itemType\":\"GD\",\"amount\":20},)"
                    R"({\"itemType\":\"EXP\",\"amount\":10}],\"stars\":3,\"stageType\":0}",1])",
                    "ShowAdButton[]"));
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    EXPECT_EQ(server().rules().PhaseOf(battle->connection()), BattleRules::Phase::Ended);

    // After the end every command is only logged, and the link stays for what follows the result.
    seen = calls.size();
    Send(NetworkAgentCommands::kServerEndTurn);
    Send(NetworkAgentCommands::kServerCellClicked, 3, 1);
    EXPECT_EQ(calls.size(), seen);
    EXPECT_EQ(Warnings("the battle is over"), 2u);
    EXPECT_TRUE(client->active());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerBattleTest, ATurnThatTimesOutHandsOverToTheOpponentWhoseBlowLosesTheBattle) {
    Store().SetTitleData("Stages", kStages);
    const auto* battle = Open(GameMode::Boss, 2);
    ASSERT_TRUE(battle);
    const std::string sessionId = battle->sessionId();
    Send(NetworkAgentCommands::kPlayerLoaded);
    // PlayerLoaded is answered by three calls, the start of the turn, a reset and a highlight, so
    // this steps back to the first of them and seen + 3 is the first call after them.
    const std::size_t seen = calls.size() - 3; // from ClientStartTurn on
    // The player does nothing here, so the wait has to outlast the whole turn. Two seconds on top
    // leave room for the opponent's blow and the end.
    const int frames = static_cast<int>((BattleRules::kTurnSeconds + 2) / engine().frameSeconds());
    ASSERT_TRUE(Until("ClientLoseEndGame", 1, frames));
    // The dragon has 5000 attack, but the damage sent is the 100 health the Squire had. The loss
    // carries the mode's number, 2 for a boss, and no record.
    EXPECT_THAT(From(seen + 3),
                ElementsAre("ClientResetHighlight[]", "ClientEndTurn[30]",
                            R"(ClientOnDealDamage[[100],[0],[{"x":3.0,"y":0.0}],"enemy-1",0])",
                            R"(ClientOnUnitDeath["hero-1"])", "ClientResetHighlight[]",
                            "ClientLoseEndGame[2]"));
    ASSERT_EQ(arrivals.size(), 3u); // timer, start, end
    // Both times are arrivals at the client. The tiny slack below covers floating point rounding,
    // the half second above covers whole frames and the way over loopback.
    EXPECT_GE(arrivals[2].at - arrivals[1].at, BattleRules::kTurnSeconds - 1e-6);
    EXPECT_LE(arrivals[2].at - arrivals[1].at, BattleRules::kTurnSeconds + 0.5);
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
}

TEST_F(GameServerBattleTest, AFullEnergySkillStrikesEveryUnitInItsRangeAndEmptiesTheEnergy) {
    Store().SetTitleData("Stages", kStages);
    ASSERT_TRUE(Open(GameMode::Stage, 3));
    Send(NetworkAgentCommands::kPlayerLoaded);
    // The Squire starts with 100 energy, so the energy is not what refuses this; the skill must be
    // highlighted before it is activated.
    Send(NetworkAgentCommands::kServerActivateSkill); // not highlighted first
    EXPECT_EQ(Warnings("it was not highlighted first"), 1u);
    Send(NetworkAgentCommands::kServerCellClicked, 3, 0);
    std::size_t seen = calls.size();
    Send(NetworkAgentCommands::kServerHighlightSkill);
    EXPECT_THAT(From(seen),
                ElementsAre("ClientResetHighlight[]",
                            HighlightOf({Cell(3, 0)}, protocol::CellHighlight::Selected),
                            HighlightOf({Cell(3, 1), Cell(3, 2)}, protocol::CellHighlight::Skill)));
    seen = calls.size();
    Send(NetworkAgentCommands::kServerActivateSkill);
    const std::vector<std::string> played = From(seen);
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0], R"(ClientOnUnitCastSkill["hero-1",[{"x":3.0,"y":1.0},{"x":3.0,"y":2.0}]])");
    // With defense 0 a plain blow of 10 would leave each imp 5 of its 15 health. Here both lose
    // all 15 in one call, so the skill hits harder than the attack power, and the closing 1 sets
    // it apart from the 0 of a plain blow.
    EXPECT_EQ(played[1],
              R"(ClientOnDealDamage[[15,15],[0,0],[{"x":3.0,"y":1.0},{"x":3.0,"y":2.0}],"hero-1",1])");
    EXPECT_EQ(played[2], R"(ClientUpdateEnergy[-100,0,"hero-1"])");
    EXPECT_EQ(Count("ClientOnUnitDeath"), 2u);
    EXPECT_EQ(Count("ClientWinEndGame"), 1u);
}

TEST_F(GameServerBattleTest, GivingUpAnArenaBattleNamesTheRivalAsWinnerOnTheBuiltInBoard) {
    Store().SetTitleData("Stages", "not a layout");
    // An arena battle asks for rock, paper or scissors before its setup, so the test makes the
    // pick between the start and the timer instead of using Open.
    const BattleSession& session = sessions().Issue(annId, protocol::GameServerRequest{1, GameMode::Arena});
    TestAgent::readyTicket = annTicket;
    NewClient(session.sessionId, annId);
    ASSERT_TRUE(client->Start("127.0.0.1", server().port()));
    const int frames = static_cast<int>(5 / engine().frameSeconds());
    ASSERT_TRUE(Until("ClientDisplayRockPaperScissors", 1, frames));
    Send(NetworkAgentCommands::kChooseRockPaperScissors, 1); // Paper beats the rival's first Rock
    ASSERT_TRUE(Until("ClientSetGameTimer", 1, static_cast<int>(7 / engine().frameSeconds())));
    // Title data that does not parse costs one error in the log, and the battle falls back to the
    // built-in board, which also has 8 rows and 6 columns.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "does not read as stage layouts").size(), 1u);
    const auto setup =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "ClientSetupGame"; });
    EXPECT_EQ(setup->arguments[0]["gridSize"], Json({{"x", 6}, {"y", 8}}));
    EXPECT_EQ(Count("ClientSpawnCharacterView"), 3u); // the built-in hero and two goblins
    Send(NetworkAgentCommands::kPlayerLoaded);
    Send(NetworkAgentCommands::kLeaveGame);
    // An arena battle ends with ClientWinEndGame even when the player gives up; who won stands in
    // the record's winnerPlayfabId. The record is text and has to be parsed once more.
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const Json result = Json::parse(calls.back().arguments[0].get<std::string>());
    EXPECT_EQ(calls.back().arguments[1], 0);
    EXPECT_EQ(result["winnerPlayfabId"], "SandboxRival");
    EXPECT_EQ(result["playerOnedamage"]["playerId"], annId);
    EXPECT_EQ(result["playerOnedamage"]["unitDamages"][0]["unitInfo"]["unitName"], "Tamberlow");
    EXPECT_EQ(result["playerTwodamage"]["unitDamages"].size(), 2u);
    EXPECT_EQ(Count("ClientLoseEndGame"), 0u);
}

TEST_F(GameServerBattleTest, CommandsOfTheArenaAreNotPlayedInAStage) {
    Store().SetTitleData("Stages", kStages);
    ASSERT_TRUE(Open(GameMode::Stage, 1));
    Send(NetworkAgentCommands::kPlayerLoaded);
    const std::size_t seen = calls.size();
    Send(NetworkAgentCommands::kCreateRoom, protocol::Text(""));
    Send(NetworkAgentCommands::kChooseCard, 0); // no cards offered in a stage
    // The two refusals have different reasons: creating a room is not played in a stage at all,
    // while choosing a card is known but has no offer to answer.
    EXPECT_EQ(Warnings("do not play this command"), 1u);
    EXPECT_EQ(Warnings("no cards were offered"), 1u);
    EXPECT_EQ(calls.size(), seen);
}

} // namespace
} // namespace gameserver_test
