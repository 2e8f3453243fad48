// How the sandbox game server ends a battle of each game mode, against a bare netlib client on
// loopback: the end call and its result record, the arena's damage summary and trophies, the backend's
// writes read back from the store, the advert doubling, the next level and the restart, and what it
// refuses after the end.
#include "GameServerTestWorld.h"

#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/BattleResults.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/LevelFlow.h"

#include <gmock/gmock.h>

namespace gameserver_test {
namespace {

using protocol::GameMode;
using protocol::NetworkAgentCommands;
using sandbox::DataKind;
using sandbox::gameserver::BattleRules;
using ::testing::ElementsAre;

// One short level per game mode: the Squire beside a weak imp, which one blow ends. Arena level 2 has
// a sturdy imp that strikes back.
std::string Layout(int level, GameMode mode, int impHp = 10) {
    // Doubled braces are fmt's way to write one literal brace; the five single pairs take the
    // level twice, the mode's number, and the health as both hp and maxHP. Layout(2,
    // GameMode::Arena, 200) thus gives level 2, named "Level 2", with an imp of 200 health.
    return fmt::format(
        R"({{"level":{},"name":"Level {}","gameMode":{},"gridDetails":{{"gridSize":{{"x":6,"y":8}}}},
            "alliedTeam":[{{"name":"Squire","position":{{"x":3,"y":0}}}}],
            "enemyTeam":[{{"name":"Imp","hp":{},"maxHP":{},"attackPower":30,"defense":0,"level":1,
                          "movementRange":0,"position":{{"x":3,"y":1}}}}]}})",
        level, level, static_cast<int>(mode), impHp, impHp);
}

// Each hero stands beside an imp in its own row. The Squire's blow of 50 just kills an imp of 50
// health, and the Page's 5 health do not survive an imp's attack of 30. The imps have no movement,
// so neither walks over to the Squire.
constexpr const char* kTwoHeroStage = R"({"level":3,"name":"Ford","gameMode":1,
    "gridDetails":{"gridSize":{"x":6,"y":8}},
    "alliedTeam":[{"name":"Squire","position":{"x":3,"y":0}},
                  {"name":"Page","hp":5,"maxHP":5,"position":{"x":5,"y":0}}],
    "enemyTeam":[{"name":"Imp","hp":50,"maxHP":50,"attackPower":30,"defense":0,"movementRange":0,
                  "position":{"x":3,"y":1}},
                 {"name":"Imp","hp":50,"maxHP":50,"attackPower":30,"defense":0,"movementRange":0,
                  "position":{"x":5,"y":1}}]})";

std::string Layouts(std::initializer_list<std::string> layouts) {
    // Items are joined with a comma before all but the first. The result ends in "]}", the two
    // characters that EndingsOptions cuts off again to append one more stage.
    std::string items;
    for (const std::string& layout : layouts)
        items += (items.empty() ? "" : ",") + layout;
    return R"({"Items":[)" + items + "]}";
}

testing_support::TestWorldOptions EndingsOptions() {
    Json content = sandbox_test::AnnContent();
    // Ann begins with 100 GD, the base of the gold checks: 110 after one level 1 drop, 120 after
    // two.
    content["currencies"] = Json::parse(R"({"GD": {"initial": 100}})");
    // A layout is found by mode and level together, so level 1 can stand here several times. The
    // mine and the sanctum have a level 2 for the tests that go on, and the arena's level 2 has an
    // imp that outlasts the first blow of 50.
    content["titleData"]["Stages"] =
        Layouts({Layout(1, GameMode::Stage), Layout(1, GameMode::Boss), Layout(1, GameMode::Mine),
                 Layout(2, GameMode::Mine), Layout(1, GameMode::Tutorial),
                 Layout(1, GameMode::SanctumOfMysteries), Layout(2, GameMode::SanctumOfMysteries),
                 Layout(1, GameMode::Arena), Layout(2, GameMode::Arena, 200)});
    // Two heroes; the weak one falls to the second imp before the strong one wins.
    content["titleData"]["Stages"] = content["titleData"]["Stages"].get<std::string>().substr(
                                         0, content["titleData"]["Stages"].get<std::string>().size() - 2) +
                                     "," + kTwoHeroStage + "]}";
    content["titleData"]["Underworld"] = Layouts({Layout(1, GameMode::Underworld)});
    content["titleData"]["EventStages"] = Layouts({Layout(1, GameMode::Event)});
    testing_support::TestWorldOptions options = sandbox_test::WithContent(std::move(content));
    options.gameServer = true;
    return options;
}

class GameServerEndingsTest : public GameServerTestWorld {
protected:
    GameServerEndingsTest() : GameServerTestWorld(EndingsOptions()) {}

    sandbox::SandboxStore& Store() { return world.sandbox().store(); }

    // Opens a battle of the mode and level and plays its opening, up to the first turn.
    const sandbox::gameserver::Battle* Play(GameMode mode, std::int32_t level = 1) {
        const BattleSession& session = sessions().Issue(annId, protocol::GameServerRequest{level, mode});
        sessionId = session.sessionId;
        // One test may play several battles into the same recording, so the wait is for one timer
        // more than were there before, not for the first.
        const std::size_t timers = Count("ClientSetGameTimer");
        TestAgent::readyTicket = annTicket;
        NewClient(session.sessionId, annId);
        if (!client->Start("127.0.0.1", server().port()) || !Until("ClientSetGameTimer", timers + 1))
            return nullptr;
        return Loaded() ? BattleOfClient() : nullptr;
    }
    // An arena battle, the first-turn pick won with Paper against the rival's Rock.
    const sandbox::gameserver::Battle* PlayArena(std::int32_t level) {
        // The arena asks for the first-turn pick before its setup, so this path waits twice: up to
        // 5 seconds for the question and, once Paper is sent, up to 7 for the timer.
        const BattleSession& session =
            sessions().Issue(annId, protocol::GameServerRequest{level, GameMode::Arena});
        sessionId = session.sessionId;
        const std::size_t timers = Count("ClientSetGameTimer");
        TestAgent::readyTicket = annTicket;
        NewClient(session.sessionId, annId);
        if (!client->Start("127.0.0.1", server().port()) ||
            !Until("ClientDisplayRockPaperScissors", 1, Frames(5)))
            return nullptr;
        Send(NetworkAgentCommands::kChooseRockPaperScissors, 1);
        if (!Until("ClientSetGameTimer", timers + 1, Frames(7)))
            return nullptr;
        return Loaded() ? BattleOfClient() : nullptr;
    }
    bool Loaded() {
        if (!Step([&] { return BattleOfClient() != nullptr; })) // the earlier link gone
            return false;
        // Counted before PlayerLoaded is sent, because Send itself runs a few frames and the turn
        // may have started by the time it returns.
        const std::size_t turns = Count("ClientStartTurn");
        Send(NetworkAgentCommands::kPlayerLoaded);
        return Until("ClientStartTurn", turns + 1);
    }
    // The Squire strikes the imp beside it.
    void Strike() {
        // The first click selects the hero, which puts the imp's cell on offer; without it the
        // second click would be refused. This works only while the Squire stands at (3, 0) and a
        // living imp at (3, 1).
        Send(NetworkAgentCommands::kServerCellClicked, 3, 0);
        Send(NetworkAgentCommands::kServerCellClicked, 3, 1);
    }
    int Frames(double seconds) { return static_cast<int>(seconds / engine().frameSeconds()); }
    bool Until(std::string_view name, std::size_t count = 1, int maxFrames = 600) {
        return Step([&] { return Count(name) >= count; }, maxFrames);
    }
    std::size_t Count(std::string_view name) const {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
    }
    const sandbox::gameserver::DecodedCall* Last(std::string_view name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
    std::vector<std::string> NamesFrom(std::size_t index) const {
        std::vector<std::string> names;
        for (std::size_t i = index; i < calls.size(); ++i)
            names.push_back(calls[i].name);
        return names;
    }
    template <class... Args> void Send(const auto& command, const Args&... args) {
        // The server's list of received commands has to grow before this returns, and it grows for
        // refused commands as well. Tests can therefore check right after a Send that nothing was
        // answered.
        const std::size_t before = BattleOfClient()->received().size();
        ASSERT_TRUE(Agent()->Send(command, args...));
        ASSERT_TRUE(Step([&] { return BattleOfClient()->received().size() > before; }));
        engine().RunFrames(3); // the answers on their way back
    }
    std::int32_t Gold() {
        return sandbox::PlayerInventoryStore(Store(), world.sandbox().economy(), annId,
                                             sandbox::SandboxBackend::Now())
            .Balances()["GD"];
    }
    std::optional<std::string> Value(DataKind kind, std::string_view key) {
        const auto stored = Store().GetValue(annId, kind, key);
        return stored ? std::optional<std::string>(stored->Value) : std::nullopt;
    }
    std::int32_t Statistic(const std::string& name) {
        // Only the one name is asked for, so the first entry is the answer. A statistic that was
        // not written also reads as 0.
        for (const auto& statistic : Store().GetStatistics(annId, {name}))
            return statistic.Value;
        return 0;
    }
    std::size_t Warnings(std::string_view text) {
        return world.log().Of(engine::LogType::Warning, text).size();
    }

    std::string sessionId;
};

struct WinCase {
    GameMode mode;
    std::string record; // the result text; "" where the mode's panel reads none
    bool advert;
};

class GameServerWinTest : public GameServerEndingsTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(GameServerWinTest, AWinEndsWithTheModesRecordAfterTheDropsWereGranted) {
    const WinCase& win = GetParam();
    ASSERT_TRUE(Play(win.mode));
    const std::size_t seen = calls.size();
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    // ShowAdButton follows the end call, so a few frames are needed before the list is complete,
    // also to show that modes without an advert send none.
    engine().RunFrames(3);
    std::vector<std::string> expected{"ClientOnDealDamage", "ClientUpdateEnergy",   "ClientOnUnitDeath",
                                      "ClientDropRewards",  "ClientResetHighlight", "ClientWinEndGame"};
    if (win.advert)
        expected.push_back("ShowAdButton");
    // Selecting the Squire brings four calls, a reset and the highlights of its cell, its moves
    // and the imp, so the blow starts at seen + 4.
    EXPECT_EQ(NamesFrom(seen + 4), expected); // after the selection's highlights and the move offer
    const Json& end = Last("ClientWinEndGame")->arguments;
    // Compared as text, so the order of the record's keys counts too. The three modes without a
    // record send an empty string.
    EXPECT_EQ(end[0], win.record);
    EXPECT_EQ(end[1], static_cast<int>(win.mode));
    EXPECT_EQ(Count("ClientLoseEndGame"), 0u);
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    // The imp's level-1 drop, in the store before the client reads it again.
    EXPECT_EQ(Gold(), 110);
    EXPECT_EQ(Value(DataKind::User, "XP"), "5");
    EXPECT_TRUE(world.log().Faults().empty());
}

// These are the drops of one level 1 imp. The win records hold them character by character, so
// their order and spacing must stay as the server writes them.
const std::string kDrops = R"([{"itemType":"GD","amount":10},{"itemType":"EXP","amount":5}])";

INSTANTIATE_TEST_SUITE_P(
    EveryMode, GameServerWinTest,
    ::testing::Values(
        WinCase{GameMode::Stage, R"({"droppedRewards":)" + kDrops + R"(,"stars":3,"stageType":0})", true},
        WinCase{GameMode::Event, R"({"droppedRewards":)" + kDrops + R"(,"stars":3,"stageType":0})", true},
        WinCase{GameMode::Boss, R"({"Items":)" + kDrops + "}", false},
        WinCase{GameMode::Underworld, R"({"Items":)" + kDrops + "}", false},
        WinCase{GameMode::Mine, "", false}, WinCase{GameMode::SanctumOfMysteries, "", false},
        WinCase{GameMode::Tutorial, "", false}),
    [](const auto& info) { return std::to_string(static_cast<int>(info.param.mode)); });

TEST_F(GameServerEndingsTest, GivingUpIsALossOfTheModeWithItsWrites) {
    for (const GameMode mode :
         {GameMode::Stage, GameMode::Underworld, GameMode::SanctumOfMysteries, GameMode::Boss}) {
        ASSERT_TRUE(Play(mode));
        // The Squire has dealt no damage here while taking some, so the BossDamageLevel of 0 below
        // also shows that the imp's damage is not counted for the player.
        if (mode == GameMode::Boss)
            Send(NetworkAgentCommands::kServerEndTurn); // the imp strikes, the Squire has not
        Send(NetworkAgentCommands::kLeaveGame);
        ASSERT_TRUE(Until("ClientLoseEndGame", 1)) << static_cast<int>(mode);
        EXPECT_EQ(Last("ClientLoseEndGame")->arguments, Json::array({static_cast<int>(mode)}));
        EXPECT_TRUE(sessions().Find(sessionId)->finished());
        // The recording is emptied so that the next round's single ClientLoseEndGame is its own
        // and not the one of the round before.
        calls.clear();
    }
    EXPECT_EQ(Count("ClientWinEndGame"), 0u);
    EXPECT_EQ(Gold(), 100); // a loss keeps no drops
    EXPECT_EQ(Value(DataKind::User, "LevelProgress"), std::nullopt);
    EXPECT_EQ(Value(DataKind::User, "PuzzleProcess"), std::nullopt);
    EXPECT_EQ(Statistic("Dungeon Level"), 4); // as Ann's content has it
    // The sanctum counts its entry although the level was lost. The fallback gives parse an object
    // when nothing was stored, so a missing record fails the check instead of ending the test with
    // an exception.
    EXPECT_EQ(Json::parse(Value(DataKind::ReadOnly, "PersonalSOMEntry").value_or("{}"))["amountOfEntries"],
              1);
    EXPECT_EQ(Statistic("SOM"), 0);
    EXPECT_EQ(Statistic("BossDamageLevel"), 0);
}

TEST_F(GameServerEndingsTest, TheStageWinWritesItsStarsAndTheUnderworldWinItsProgress) {
    ASSERT_TRUE(Play(GameMode::Stage));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    EXPECT_EQ(Value(DataKind::User, "LevelProgress"), "3");
    ASSERT_TRUE(Play(GameMode::Underworld));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame", 2));
    EXPECT_EQ(Value(DataKind::User, "PuzzleProcess"), "1");
    world.documents().Set("BossStatus", "Frost Wyrm",
                          {{"health", 250000}, {"currentHealth", 182400}, {"aliveTest", true}});
    EXPECT_EQ(Statistic("Dungeon Level"), 4); // the mine's statistic; the underworld leaves it
    ASSERT_TRUE(Play(GameMode::Boss));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame", 3));
    // The Squire strikes with 50 but the imp had 10 health, so 10 is the damage that counts, both
    // in the statistic and in what the boss loses: 182400 - 10 = 182390.
    EXPECT_EQ(Statistic("BossDamageLevel"), 10);
    EXPECT_EQ(world.documents().Read("BossStatus", "Frost Wyrm").value()["currentHealth"], 182400 - 10);
}

// An event stage's win adds the stage's loot of "EventDrops" to what the battle dropped; a loss gives none.
TEST_F(GameServerEndingsTest, AnEventWinAlsoGivesTheStagesLoot) {
    // The first entry of Items serves level 1. Its 7 GD are added to the battle's 10 in one entry
    // of 17 rather than listed apart, and the entry with amount 0 leaves no trace. Gold goes from
    // 100 to 117.
    Store().SetTitleData("EventDrops",
                         R"({"Items":[{"loot":[{"itemId":"GD","catalog":"Currencies","amount":7},)"
                         R"({"itemId":"GD","catalog":"Currencies","amount":0}],"possibleLoot":[]}]})");
    ASSERT_TRUE(Play(GameMode::Event));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const Json record = Json::parse(Last("ClientWinEndGame")->arguments[0].get<std::string>());
    EXPECT_EQ(record["droppedRewards"],
              Json::parse(R"([{"itemType":"GD","amount":17},{"itemType":"EXP","amount":5}])"));
    EXPECT_EQ(Gold(), 117);
    ASSERT_TRUE(Play(GameMode::Event));
    Send(NetworkAgentCommands::kLeaveGame);
    ASSERT_TRUE(Until("ClientLoseEndGame"));
    EXPECT_EQ(Gold(), 117);
}

TEST_F(GameServerEndingsTest, AStageWonWithAHeroLostHasTwoStarsOnTheWireAndInTheProgress) {
    // Star counts are kept by level, split by commas, so the last number belongs to level 3. The
    // win with two stars replaces the 1 and leaves both other levels as they are.
    Store().SetData(annId, DataKind::User, "LevelProgress", "3,3,1", "Private", {});
    ASSERT_TRUE(Play(GameMode::Stage, 3));
    // One dead imp does not end the battle, because the second still lives; the Squire has used
    // its blow and the turn is handed over.
    Strike();                                   // the Squire's imp
    Send(NetworkAgentCommands::kServerEndTurn); // the Page waits; the other imp strikes it down
    ASSERT_TRUE(Until("ClientStartTurn", 2));
    ASSERT_EQ(Count("ClientOnUnitDeath"), 2u);
    // The Squire is selected, walks from (3, 0) to (4, 1) and from there reaches the imp at (5,
    // 1), one row on. The move keeps it selected, so the strike needs no second selection.
    Send(NetworkAgentCommands::kServerCellClicked, 3, 0);
    Send(NetworkAgentCommands::kServerCellClicked, 4, 1); // beside the other imp
    Send(NetworkAgentCommands::kServerCellClicked, 5, 1);
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const Json result = Json::parse(Last("ClientWinEndGame")->arguments[0].get<std::string>());
    // One of two heroes fell, which costs one of the three stars. Both imps' drops are summed by
    // type: 2 x 10 GD and 2 x 5 EXP.
    EXPECT_EQ(result["stars"], 2);
    EXPECT_EQ(result["droppedRewards"],
              Json::parse(R"([{"itemType":"GD","amount":20},{"itemType":"EXP","amount":10}])"));
    EXPECT_EQ(Value(DataKind::User, "LevelProgress"), "3,3,2");
}

TEST_F(GameServerEndingsTest, AnArenaWinNamesThePlayerWithChestTrophiesAndEachUnitsDamage) {
    Store().SetStatistic(annId, "Trophies", 50);
    ASSERT_TRUE(PlayArena(1));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const Json& end = Last("ClientWinEndGame")->arguments;
    EXPECT_EQ(end[1], 0);
    const Json result = Json::parse(end[0].get<std::string>());
    EXPECT_EQ(result["winnerPlayfabId"], annId);
    EXPECT_EQ(result["chestName"], "WoodenChest");
    // The winner's 30 go onto Ann's 50, which makes the 80 read back below; the 20 are the loser's
    // share in the record.
    EXPECT_EQ(result["winnerTrophies"], 30);
    EXPECT_EQ(result["loserTrophies"], 20);
    EXPECT_EQ(result["playerOnedamage"]["playerId"], annId);
    // Damage is what the imp lost, its 10 health, not the Squire's attack of 50. The unit's 50, 20
    // and 1000 are defaults, since the layout gives the Squire a name and a position only.
    EXPECT_EQ(result["playerOnedamage"]["totalDamage"], 10);
    EXPECT_EQ(result["playerOnedamage"]["unitDamages"],
              Json::parse(R"([{"unitInfo":{"unitName":"Squire","skinId":"","weaponId":"","neckaclesId":"",
                  "ringId":"","attack":50,"defense":20,"hp":1000},"damage":10}])"));
    EXPECT_EQ(result["playerTwodamage"]["playerId"], "SandboxRival");
    EXPECT_EQ(result["playerTwodamage"]["unitDamages"][0]["damage"], 0);
    EXPECT_EQ(Statistic("Trophies"), 80);
    EXPECT_EQ(Count("ShowAdButton"), 0u);
}

TEST_F(GameServerEndingsTest, AnArenaLossNamesTheRivalWithNoChestAndTakesTrophies) {
    Store().SetStatistic(annId, "Trophies", 15);
    ASSERT_TRUE(PlayArena(2));
    Strike(); // 50 of the sturdy imp's 200; it strikes back for 30 − 20/2
    ASSERT_TRUE(Until("ClientStartTurn", 2));
    Send(NetworkAgentCommands::kLeaveGame);
    // In the arena a lost battle also ends with ClientWinEndGame; the winner's id and the empty
    // chest name tell it from a victory.
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const Json result = Json::parse(Last("ClientWinEndGame")->arguments[0].get<std::string>());
    EXPECT_EQ(result["winnerPlayfabId"], "SandboxRival");
    EXPECT_EQ(result["chestName"], "");
    EXPECT_EQ(result["loserTrophies"], 20);
    EXPECT_EQ(result["playerOnedamage"]["unitDamages"][0]["damage"], 50);
    EXPECT_EQ(result["playerTwodamage"]["unitDamages"][0]["unitInfo"]["unitName"], "Imp");
    EXPECT_EQ(result["playerTwodamage"]["unitDamages"][0]["damage"], 20);
    EXPECT_EQ(result["playerTwodamage"]["totalDamage"], 20);
    EXPECT_EQ(Statistic("Trophies"), 0); // not below nothing
    EXPECT_EQ(Count("ClientLoseEndGame"), 0u);
}

struct AdvertCase {
    std::string name;
    std::vector<std::optional<bool>> commands; // none: WatchAD; a value: FinishAD with it
    bool doubled;
    std::size_t refusals;
};

class GameServerAdvertTest : public GameServerEndingsTest,
                             public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(GameServerAdvertTest, AWatchedAdvertDoublesTheStagesGoldAndExperienceOnce) {
    const AdvertCase& advert = GetParam();
    ASSERT_TRUE(Play(GameMode::Stage));
    Strike();
    ASSERT_TRUE(Until("ShowAdButton"));
    for (const std::optional<bool>& command : advert.commands) {
        if (command)
            Send(NetworkAgentCommands::kFinishAD, *command);
        else
            Send(NetworkAgentCommands::kWatchAD);
    }
    engine().RunFrames(3);
    // Doubling means the same drops are granted a second time: 100 + 10 + 10 = 120 gold and 5 + 5
    // = 10 experience. The call shows the added drops, not the sum.
    EXPECT_EQ(Count("ShowAdsDoubleReward"), advert.doubled ? 1u : 0u);
    if (advert.doubled)
        EXPECT_EQ(Last("ShowAdsDoubleReward")->arguments, Json::array({Json::parse(kDrops)}));
    EXPECT_EQ(Gold(), advert.doubled ? 120 : 110);
    EXPECT_EQ(Value(DataKind::User, "XP"), advert.doubled ? "10" : "5");
    EXPECT_EQ(server().rules().flow().Doubled(BattleOfClient()->connection()), advert.doubled);
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Game server refused").size(), advert.refusals);
}

// FinishAD counts only after a WatchAD, so alone it is the one refusal. After a successful
// doubling both commands of a second round are refused, hence two. An advert stopped early uses
// nothing up, and the second try still doubles.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GameServerAdvertTest,
    ::testing::Values(AdvertCase{"Watched", {std::nullopt, true}, true, 0},
                      AdvertCase{"NotWatchedToTheEnd", {std::nullopt, false}, false, 0},
                      AdvertCase{"WithoutWatchAD", {true}, false, 1},
                      AdvertCase{"Twice", {std::nullopt, true, std::nullopt, true}, true, 2},
                      AdvertCase{"AgainAfterAFailure", {std::nullopt, false, std::nullopt, true}, true, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameServerEndingsTest, NoAdvertIsOfferedOrTakenOutsideAStageWin) {
    ASSERT_TRUE(Play(GameMode::Boss));
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    Send(NetworkAgentCommands::kWatchAD);
    Send(NetworkAgentCommands::kFinishAD, true);
    EXPECT_EQ(Count("ShowAdButton"), 0u);
    EXPECT_EQ(Count("ShowAdsDoubleReward"), 0u);
    EXPECT_EQ(Warnings("no advert was offered"), 1u);
    EXPECT_EQ(Warnings("no advert was being watched"), 1u);
    EXPECT_EQ(Gold(), 110);
}

class GameServerNextLevelTest : public GameServerEndingsTest,
                                public ::testing::WithParamInterface<GameMode> {};

TEST_P(GameServerNextLevelTest, AWonLevelGoesOnWithTheNextInTheSameBattle) {
    const GameMode mode = GetParam();
    const auto* battle = Play(mode);
    ASSERT_TRUE(battle);
    // The id is copied before the level changes, so the later checks ask about the link and do not
    // read through the old battle pointer.
    const platform::netlib::ConnectionId connection = battle->connection();
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    const std::size_t seen = calls.size();
    Send(NetworkAgentCommands::kServerNextLevel);
    ASSERT_TRUE(Until("ClientSetGameTimer", 2));
    EXPECT_THAT(NamesFrom(seen), ElementsAre("ClientResetGame", "ClientSetupGame", "ClientSpawnCharacterView",
                                             "ClientSpawnCharacterView", "ClientSetGameTimer"));
    EXPECT_EQ(calls[seen + 1].arguments[2], 2); // the level
    EXPECT_EQ(calls[seen + 1].arguments[3][1]["playerName"], "Level 2");
    ASSERT_EQ(BattleOfClient(), server().FindBattle(connection));
    EXPECT_EQ(BattleOfClient()->request().level, 2);
    const BattleSession* session = sessions().Find(sessionId);
    // The finished session is taken up again. It goes back to Connected for the new opening and to
    // Opened once PlayerLoaded has come, and it finishes a second time at the next end.
    EXPECT_EQ(session->state, BattleSessionState::Connected);
    EXPECT_EQ(session->request.level, 2);
    EXPECT_EQ(server().rules().PhaseOf(connection), BattleRules::Phase::Opening);

    // The level plays as any other, and a second ServerNextLevel of the old end is gone with it.
    Send(NetworkAgentCommands::kServerNextLevel);
    EXPECT_EQ(Count("ClientResetGame"), 1u);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(session->state, BattleSessionState::Opened);
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame", 2));
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(Gold(), 120);
    // In the sanctum, going on to level 2 counts as another entry, although the link and the
    // session are the same.
    if (mode == GameMode::SanctumOfMysteries) {
        EXPECT_EQ(Statistic("SOM"), 2);
        EXPECT_EQ(Json::parse(*Value(DataKind::ReadOnly, "PersonalSOMEntry"))["amountOfEntries"], 2);
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

INSTANTIATE_TEST_SUITE_P(MineAndSanctum, GameServerNextLevelTest,
                         ::testing::Values(GameMode::Mine, GameMode::SanctumOfMysteries),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

TEST_F(GameServerEndingsTest, ALostUnderworldLevelStartsAgain) {
    // Level 1 is bought, so the underworld's admission row lets it start again.
    Store().SetData(annId, DataKind::User, "PuzzleUnlock", "true", "Private", {});
    ASSERT_TRUE(Play(GameMode::Underworld));
    Send(NetworkAgentCommands::kLeaveGame);
    ASSERT_TRUE(Until("ClientLoseEndGame"));
    const std::size_t seen = calls.size();
    // A restart keeps the level, so the setup names level 1 again, and it reopens the session in
    // the same way as a next level does.
    Send(NetworkAgentCommands::kServerRestartLevel);
    ASSERT_TRUE(Until("ClientSetGameTimer", 2));
    EXPECT_EQ(NamesFrom(seen).front(), "ClientResetGame");
    EXPECT_EQ(calls[seen + 1].name, "ClientSetupGame");
    EXPECT_EQ(calls[seen + 1].arguments[2], 1);
    EXPECT_EQ(sessions().Find(sessionId)->state, BattleSessionState::Connected);
    ASSERT_TRUE(Loaded());
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    EXPECT_EQ(Value(DataKind::User, "PuzzleProcess"), "1");
}

// Another level on the same link is admitted by the row of its mode, as a start is: it pays the row's
// cost, which the session keeps, and a level the row refuses does not open.
TEST_F(GameServerEndingsTest, TheNextLevelAndTheRestartAskTheAdmissionRowOfTheirMode) {
    // The outer call fixes the price per level and returns the row's charge function; perLevel is
    // captured by value because that function is used after this call has returned. For charge(5)
    // and level 2 it gives 10 GD.
    const auto charge = [](std::int32_t perLevel) {
        return [perLevel](const protocol::GameServerRequest& request) {
            return sandbox::BattleCharges{{"GD", perLevel * request.level}};
        };
    };
    auto& admission = world.sandbox().admission();
    // A row holds the condition, the charge and the text of its refusal. This mine admits levels
    // up to 2.
    admission.Register(GameMode::Mine, {[](const protocol::GameServerRequest& request,
                                           sandbox::FunctionContext&) { return request.level <= 2; },
                                        charge(5), "The mine is closed below"});
    admission.Register(GameMode::Underworld, {{}, charge(7), "No torches left"});

    ASSERT_TRUE(Play(GameMode::Mine)); // issued here without the start's admission
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    // No charge was taken for level 1, so the imp's drop brings 100 to 110; with the row's 5 it
    // would have been 105.
    EXPECT_EQ(Gold(), 110);
    Send(NetworkAgentCommands::kServerNextLevel);
    ASSERT_TRUE(Until("ClientSetGameTimer", 2));
    EXPECT_EQ(Gold(), 100); // level 2: 2 x 5
    EXPECT_EQ(sessions().Find(sessionId)->charge, (sandbox::BattleCharges{{"GD", 10}}));
    ASSERT_TRUE(Loaded());
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame", 2));
    Send(NetworkAgentCommands::kServerNextLevel); // level 3: refused by the row
    // The second drop has brought the gold back to 110. The refusal logs the row's own text and
    // leaves the rest as it was: no reset is sent, no gold is taken and the session stays
    // finished.
    EXPECT_EQ(Warnings("The mine is closed below"), 1u);
    EXPECT_EQ(Count("ClientResetGame"), 1u);
    EXPECT_EQ(Gold(), 110);
    EXPECT_TRUE(sessions().Find(sessionId)->finished());

    ASSERT_TRUE(Play(GameMode::Underworld));
    Send(NetworkAgentCommands::kLeaveGame);
    ASSERT_TRUE(Until("ClientLoseEndGame"));
    Send(NetworkAgentCommands::kServerRestartLevel);
    // The mine's level 2 sent the first reset, so the restart's is the second. It costs 7 x 1 and
    // the lost battle brought nothing: 110 - 7 = 103.
    ASSERT_TRUE(Until("ClientResetGame", 2));
    EXPECT_EQ(Gold(), 103);
    EXPECT_EQ(sessions().Find(sessionId)->charge, (sandbox::BattleCharges{{"GD", 7}}));
}

struct RefusalCase {
    GameMode mode;
    bool win;
    bool next; // ServerNextLevel, else ServerRestartLevel
    std::string why;
};

class GameServerRefusalTest : public GameServerEndingsTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GameServerRefusalTest, AnotherLevelAtTheWrongTimeIsRefused) {
    const RefusalCase& refusal = GetParam();
    ASSERT_TRUE(Play(refusal.mode));
    if (refusal.win)
        Strike();
    else
        Send(NetworkAgentCommands::kLeaveGame);
    ASSERT_TRUE(Step([&] { return Count("ClientWinEndGame") + Count("ClientLoseEndGame") == 1; }));
    const std::size_t seen = calls.size();
    Send(refusal.next ? NetworkAgentCommands::kServerNextLevel : NetworkAgentCommands::kServerRestartLevel);
    EXPECT_EQ(calls.size(), seen);
    EXPECT_EQ(Warnings(refusal.why), 1u);
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
}

// The cases break both rules by mode and by outcome: a stage is the wrong mode for a next level
// and a lost mine the wrong outcome, while for a restart a won underworld is the wrong outcome and
// a mine the wrong mode.
INSTANTIATE_TEST_SUITE_P(
    WrongTimes, GameServerRefusalTest,
    ::testing::Values(RefusalCase{GameMode::Stage, true, true, "only a won mine or sanctum level"},
                      RefusalCase{GameMode::Mine, false, true, "only a won mine or sanctum level"},
                      RefusalCase{GameMode::Underworld, true, false, "only a lost underworld level"},
                      RefusalCase{GameMode::Mine, true, false, "only a lost underworld level"}),
    [](const auto& info) {
        return fmt::format("{}{}{}", static_cast<int>(info.param.mode), info.param.win ? "Won" : "Lost",
                           info.param.next ? "Next" : "Restart");
    });

TEST_F(GameServerEndingsTest, NextLevelDuringTheBattleOrTwiceAfterItIsRefused) {
    ASSERT_TRUE(Play(GameMode::Mine));
    // During the battle the refusal is the general one for commands that are not played, not the
    // one about won levels.
    Send(NetworkAgentCommands::kServerNextLevel);
    EXPECT_EQ(Warnings("the server's rules do not play this command"), 1u);
    Strike();
    ASSERT_TRUE(Until("ClientWinEndGame"));
    // A newer session of the player: the old one cannot go on.
    sessions().Issue(annId, protocol::GameServerRequest{1, GameMode::Stage});
    // The first request fails on the session, yet it uses up the one request this end allows, so
    // the second is refused for having been made already.
    Send(NetworkAgentCommands::kServerNextLevel);
    Send(NetworkAgentCommands::kServerNextLevel);
    EXPECT_EQ(Count("ClientResetGame"), 0u);
    EXPECT_EQ(Warnings("its session cannot go on"), 1u);
    EXPECT_EQ(Warnings("another level was asked for already"), 1u);
}

// The modes without layouts of their own open on the built-in board, which its one hero wins within a
// few turns by walking to the nearest goblin and striking it.
class GameServerBuiltInBoardTest : public GameServerEndingsTest,
                                   public ::testing::WithParamInterface<GameMode> {
protected:
    // One turn of the hero: strike what is in reach, else walk toward the nearest goblin and strike if it
    // then can; the turn ends by itself or by ServerEndTurn.
    void PlayTurn(platform::netlib::ConnectionId connection) {
        using sandbox::gameserver::BattleBoard;
        using sandbox::gameserver::Side;
        // The number of turns started tells later whether this turn is over, for it grows when the
        // opponent is done and the hero is up again.
        const std::size_t turns = Count("ClientStartTurn");
        const auto inReach = [&](const BattleBoard& board) {
            // There is one hero on this board and PlayTurn is called only while the battle runs,
            // so a living one is there to take.
            const auto* hero = board.Living(Side::Player).front();
            return board.InRange(hero->cell, hero->data.attackRange, Side::Opponent);
        };
        const auto click = [&](sandbox::gameserver::BoardCell cell) {
            Send(NetworkAgentCommands::kServerCellClicked, cell.row, cell.column);
        };
        const BattleBoard* board = server().rules().FindBoard(connection);
        const auto* hero = board->Living(Side::Player).front();
        click(hero->cell);
        if (const auto targets = inReach(*board); !targets.empty()) {
            click(targets.front()->cell);
        } else {
            const auto cells = board->Reachable(hero->cell, hero->data.movementRange);
            const auto distance = [&](sandbox::gameserver::BoardCell cell) {
                // Starts above the largest distance on a board of 8 by 6 cells, so the first
                // goblin replaces it.
                std::int32_t nearest = 1000;
                for (const auto* goblin : board->Living(Side::Opponent))
                    nearest = std::min(nearest, BattleBoard::Distance(cell, goblin->cell));
                return nearest;
            };
            click(*std::min_element(cells.begin(), cells.end(),
                                    [&](auto a, auto b) { return distance(a) < distance(b); }));
            // The server may have ended the turn after the move. A further click would then fall
            // into the next turn or after the end, so nothing more is sent.
            if (Ended() || Count("ClientStartTurn") > turns)
                return;
            if (const auto targets = inReach(*server().rules().FindBoard(connection)); !targets.empty())
                click(targets.front()->cell);
        }
        // A strike can end the turn by itself. ServerEndTurn goes out only if the same turn still
        // runs, else it would give away the next one.
        if (!Ended() && Count("ClientStartTurn") == turns)
            Send(NetworkAgentCommands::kServerEndTurn);
        Step([&] { return Ended() || Count("ClientStartTurn") > turns; });
    }
    bool Ended() const { return Count("ClientWinEndGame") + Count("ClientLoseEndGame") > 0; }
};

TEST_P(GameServerBuiltInBoardTest, OneHeroWinsTheBuiltInBoard) {
    // Level 5 has no layout in EndingsOptions for these modes, which is what brings up the
    // built-in board.
    const auto* battle = Play(GetParam(), 5);
    ASSERT_TRUE(battle);
    EXPECT_EQ(world.log().Of(engine::LogType::Log, "the built-in one plays").size(), 1u);
    const platform::netlib::ConnectionId connection = battle->connection();
    // Twelve turns are the limit, so a battle that does not end fails the checks below instead of
    // looping on.
    for (int turn = 0; turn < 12 && !Ended(); ++turn)
        PlayTurn(connection);
    EXPECT_EQ(Count("ClientWinEndGame"), 1u);
    EXPECT_EQ(Count("ClientOnUnitDeath"), 2u); // both goblins
    EXPECT_EQ(Gold(), 120);
}

INSTANTIATE_TEST_SUITE_P(BossMineSanctumTutorial, GameServerBuiltInBoardTest,
                         ::testing::Values(GameMode::Boss, GameMode::Mine, GameMode::SanctumOfMysteries,
                                           GameMode::Tutorial),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

} // namespace
} // namespace gameserver_test
