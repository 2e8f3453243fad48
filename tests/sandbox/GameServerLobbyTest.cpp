// The sandbox game server before and around its arena and lobby battles, against a bare netlib client on
// loopback: the arena search and its cancel, the first-turn pick with its draw, win, loss and missing
// pick, the lobby's rooms (create and fill, join with and without the password, close), watching a
// running room to its end, the card choice, emotes and the rival's answer, and room passwords kept out
// of the journal and the log.
#include "GameServerTestWorld.h"

#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/gameserver/ArenaMatch.h"
#include "sandbox/gameserver/BattleEmotes.h"
#include "sandbox/gameserver/BattleRules.h"
#include "sandbox/gameserver/Lobby.h"

#include <gmock/gmock.h>

namespace gameserver_test {
namespace {

using protocol::GameMode;
using protocol::NetworkAgentCommands;
using sandbox::gameserver::ArenaMatch;
using sandbox::gameserver::BattleEmotes;
using sandbox::gameserver::BattleRules;
using sandbox::gameserver::Lobby;
using ::testing::ElementsAre;

// The same guid and password stand as literals in the JSON of LobbyOptions below. Raw text can't
// take these constants, so a change to one must be made in both places.
constexpr const char* kRoomGuid = "room-1";
constexpr const char* kBrannPassword = "brann-pw";

// Ann's content with a lobby: two standing rooms (Brann's locked), one running room between two
// one-hero sandbox players, and two entries that do not read.
testing_support::TestWorldOptions LobbyOptions() {
    // The content holds bad entries on purpose. The fifth player has no playerId, and the room of
    // SandboxGhost has an owner missing from the player list. Both are dropped with a warning,
    // which leaves the rooms of Mira and Brann as the two that later counts of open rooms start
    // from.
    Json content = sandbox_test::AnnContent();
    content["lobby"] = Json::parse(R"({
        "players": [
            {"playerId": "SandboxMira", "playerName": "Mira", "level": 12},
            {"playerId": "SandboxBrann", "playerName": "Brann", "level": 18},
            {"playerId": "SandboxOrla", "playerName": "Orla", "heroes": ["Brute"]},
            {"playerId": "SandboxTeo", "playerName": "Teo", "heroes": ["Sprite"]},
            {"playerName": "Nobody"}
        ],
        "rooms": [{"owner": "SandboxMira", "password": ""}, {"owner": "SandboxBrann", "password": "brann-pw"},
                  {"owner": "SandboxGhost"}],
        "runningRooms": [{"roomGuid": "room-1", "playerOne": "SandboxOrla", "playerTwo": "SandboxTeo"}]
    })");
    testing_support::TestWorldOptions options = sandbox_test::WithContent(std::move(content));
    options.gameServer = true;
    return options;
}

// Builds the entry expected in ClientUpdateRooms for an open room. The number of players is fixed
// at 1 because just the owner sits in it, and the entry carries no sign of a password.
Json Room(std::string name, std::string id) {
    return Json({{"playerName", std::move(name)}, {"numberOfPlayers", 1}, {"playerId", std::move(id)}});
}

// Drives one client at a time through a match. The helpers step the engine until something
// arrives, then read the recorded calls, so a test sends, waits and compares. Many helpers look at
// all calls since the last Open, not at new ones alone.
class GameServerLobbyTest : public GameServerTestWorld {
protected:
    GameServerLobbyTest() : GameServerTestWorld(LobbyOptions()) {}

    sandbox::SandboxStore& Store() { return world.sandbox().store(); }

    // Issues a session of the mode, connects and steps until the server holds the ready battle.
    const sandbox::gameserver::Battle* Open(GameMode mode) {
        // Null comes back when the earlier battle does not end in time or no new one opens, so
        // tests assert on the result before they go on.
        if (client) { // an ended battle keeps its link: let the server see the earlier client go first
            client->Stop();
            if (!Step([&] { return server().battles().empty(); }))
                return nullptr;
        }
        // Counts and indexes start from zero for the new battle. An index into calls taken before
        // this point must not be used after it.
        calls.clear();
        const sandbox::gameserver::Battle* battle = OpenBattle(mode);
        if (battle)
            sessionId = battle->sessionId();
        return battle;
    }
    // An arena battle opened by the rules after a first pick that the player wins (Paper against the
    // rival's Rock) or loses (Scissors).
    const sandbox::gameserver::Battle* ToBattle(bool playerWins) {
        // Walks the whole way to a battle: search, first pick, result, set-up. Each wait is a
        // second longer than the stage it covers, and a wait that runs out gives null.
        if (!Open(GameMode::Arena) ||
            !Within("ClientDisplayRockPaperScissors", ArenaMatch::kSearchSeconds + 1))
            return nullptr;
        // 1 is Paper and 2 is Scissors. The rival's first pick is Rock (0), so 1 wins and 2 loses,
        // and neither is a draw that would open a second round.
        Send(NetworkAgentCommands::kChooseRockPaperScissors, playerWins ? 1 : 2);
        if (!Within("ClientSetGameTimer", ArenaMatch::kResultSeconds + 1))
            return nullptr;
        return BattleOfClient();
    }
    // Steps until a call of this name (the count-th) arrived, within seconds of the engine clock.
    bool Within(std::string_view name, double seconds, std::size_t count = 1) {
        // Turns seconds into a number of frames, dropping the fraction: with frames of 0.02 s,
        // half a second is about 25 steps. The count covers all calls since Open, so waiting for a
        // repeat of a call needs a count of 2, not 1.
        return Step([&] { return Count(name) >= count; },
                    static_cast<int>(seconds / engine().frameSeconds()));
    }
    // Compares whole names, so ClientDisplayRockPaperScissorsResults is not counted as
    // ClientDisplayRockPaperScissors, though one name begins with the other.
    std::size_t Count(std::string_view name) const {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; });
    }
    // The arguments of the last call of this name; null when none came.
    Json Last(std::string_view name) const {
        // Searches from the newest call backwards, so the first match is the latest one.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return it->arguments;
        return Json();
    }
    // Writes each call from the index on as its name followed directly by its arguments, for
    // example ClientEndTurn[30], so that a whole sequence can be compared as text. An index at the
    // end gives an empty list.
    std::vector<std::string> From(std::size_t index) const {
        std::vector<std::string> shown;
        for (std::size_t i = index; i < calls.size(); ++i)
            shown.push_back(calls[i].name + engine::DumpJson(calls[i].arguments));
        return shown;
    }
    // Sends a command and steps until the server has it and its answers are back.
    template <class... Args> void Send(const auto& command, const Args&... args) {
        // The size is taken before sending, so growth shows that the command arrived, even one
        // that the server then refuses. A failed ASSERT in here ends Send alone; the calling test
        // runs on to its own checks.
        const std::size_t before = server().received().size(); // the battle may go with the command
        ASSERT_NE(Agent(), nullptr) << command.name;
        ASSERT_TRUE(Agent()->Send(command, args...));
        ASSERT_TRUE(Step([&] { return server().received().size() > before; }));
        // The server's answers need a few more frames to travel back. Tests rely on this when they
        // read calls straight after Send.
        engine().RunFrames(3);
    }
    // Counts over the whole log. Open clears the calls but not the log, so warnings from an
    // earlier battle in the same test still count.
    std::size_t Warnings(std::string_view text) {
        return world.log().Of(engine::LogType::Warning, text).size();
    }
    bool Closed() {
        return Step([&] { return !causes.empty(); });
    }
    // Empty when the client has no battle, so a comparison with a stage fails instead of reading
    // through a null battle.
    std::optional<ArenaMatch::Stage> Stage() {
        const auto* battle = BattleOfClient();
        return battle ? server().matches().StageOf(battle->connection()) : std::nullopt;
    }
    // The order differs from the parameters: the call carries the player's pick, the rival's pick,
    // the winner's id and, last, whether it was a draw.
    Json Result(bool draw, int playerPick, int rivalPick, std::string winner) {
        return Json::array({playerPick, rivalPick, std::move(winner), draw});
    }

    // Kept apart from the battle because tests look the session up after the battle has gone.
    std::string sessionId;
};

TEST_F(GameServerLobbyTest, AnArenaSearchFindsTheRivalAndAPickAfterADrawLetsThePlayerMoveFirst) {
    ASSERT_TRUE(Open(GameMode::Arena));
    // Brackets the moment from both sides: nothing may come up to 0.2 s before the search ends,
    // and the pick must come within the next 0.5 s. The same pattern checks the other timed
    // stages.
    engine().RunFor(ArenaMatch::kSearchSeconds - 0.2);
    EXPECT_TRUE(calls.empty()); // searching: no set-up, no pick
    EXPECT_EQ(Stage(), ArenaMatch::Stage::Searching);
    ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", 0.5));

    Send(NetworkAgentCommands::kChooseRockPaperScissors, 0); // Rock meets the rival's first Rock
    EXPECT_EQ(Last("ClientDisplayRockPaperScissorsResults"), Result(true, 0, 0, ""));
    // The draw is being shown, so no round is open. The late pick must draw a warning and no
    // second result, and must not carry over into the next round.
    Send(NetworkAgentCommands::kChooseRockPaperScissors, 1); // the round is decided already
    EXPECT_EQ(Warnings("no pick is open"), 1u);
    EXPECT_EQ(Count("ClientDisplayRockPaperScissorsResults"), 1u);
    engine().RunFor(ArenaMatch::kResultSeconds - 0.2);
    EXPECT_EQ(Count("ClientDisplayRockPaperScissors"), 1u);
    // A draw opens the pick again after the result time; the count of 2 asks for this second
    // opening, as the first is still among the calls.
    ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", 0.5, 2));

    Send(NetworkAgentCommands::kChooseRockPaperScissors, 2); // Scissors beat the second round's Paper
    EXPECT_EQ(Last("ClientDisplayRockPaperScissorsResults"), Result(false, 2, 1, annId));
    engine().RunFor(ArenaMatch::kResultSeconds - 0.2);
    EXPECT_EQ(Count("ClientSetupGame"), 0u);
    ASSERT_TRUE(Within("ClientSetGameTimer", 0.5));
    // Argument 3 of ClientSetupGame is the list of profiles, with the player at 0 and the opponent
    // at 1. Argument 1, read in other tests, is the game mode.
    const Json profiles = Last("ClientSetupGame")[3];
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0]["playerId"], annId);
    EXPECT_EQ(profiles[1]["playerId"], Lobby::kRivalId);
    EXPECT_EQ(profiles[1]["image"], "RedEvilElfMageIcon");
    EXPECT_EQ(profiles[1]["frame"], "DefaultFrame");
    EXPECT_EQ(Last("ClientSpawnCharacterView")[2]["ownerPlayfabId"], Lobby::kRivalId);

    // The player moves first, and its first turn opens with the cards for its heroes.
    const std::size_t seen = calls.size();
    // The index is taken before the client reports itself loaded, so the calls from there on are
    // the answer to that report. The size check comes first because indexing past the end is
    // undefined.
    Send(NetworkAgentCommands::kPlayerLoaded);
    ASSERT_GE(calls.size(), seen + 2);
    EXPECT_EQ(calls[seen].name, "ClientStartTurn");
    EXPECT_EQ(calls[seen + 1].name, "ClientOpenCardSelection");
    const Json cards = calls[seen + 1].arguments[0];
    ASSERT_EQ(cards.size(), 3u);
    // The values follow from the tier: 5, 10 and 15 for tiers 0, 1 and 2. The test of the card
    // choice relies on the 15 of the last one.
    for (int tier = 0; tier < 3; ++tier) {
        EXPECT_EQ(cards[tier]["cardTier"], tier);
        EXPECT_EQ(cards[tier]["cardValue"], 5 * (tier + 1));
        EXPECT_EQ(cards[tier]["cardDesc"], "Card_Attack_Desc");
        EXPECT_EQ(cards[tier]["herosNames"], Json::array({"Tamberlow"}));
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerLobbyTest, ALostOrMissingPickLetsTheRivalMoveFirst) {
    // Runs the lost pick and the missing pick through the same checks, since both must end in the
    // same result and the same order of turns.
    for (const bool picks : {true, false}) {
        SCOPED_TRACE(picks ? "Scissors against Rock" : "no pick");
        ASSERT_TRUE(Open(GameMode::Arena));
        ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", ArenaMatch::kSearchSeconds + 1));
        if (picks) {
            Send(NetworkAgentCommands::kChooseRockPaperScissors, 2);
        } else {
            // Valid picks are 0 to 2, so these lie just outside on both sides. A refused pick
            // leaves the round open and its clock running, which the wait below depends on.
            for (const int index : {3, -1})
                Send(NetworkAgentCommands::kChooseRockPaperScissors, index);
            EXPECT_EQ(Warnings("is not a pick"), 2u);
            // The frames that the two refused commands took already count into the pick time, so
            // the margin of 0.2 s has to cover them as well.
            engine().RunFor(ArenaMatch::kPickSeconds - 0.2);
            EXPECT_EQ(Count("ClientDisplayRockPaperScissorsResults"), 0u);
            ASSERT_TRUE(Within("ClientDisplayRockPaperScissorsResults", 0.5));
            EXPECT_EQ(world.log().Of(engine::LogType::Log, "picked nothing").size(), 1u);
        }
        // Sent as the pick that loses to the rival's Rock.
        EXPECT_EQ(Last("ClientDisplayRockPaperScissorsResults"), Result(false, 2, 0, "SandboxRival"));
        ASSERT_TRUE(Within("ClientSetGameTimer", ArenaMatch::kResultSeconds + 1));
        const std::size_t seen = calls.size();
        Send(NetworkAgentCommands::kPlayerLoaded);
        ASSERT_GT(calls.size(), seen);
        EXPECT_EQ(From(seen)[0], "ClientEndTurn[30]");
        // The rival's moves lie between the two turn calls and their number is not fixed here, so
        // the start is searched for. No wait is needed: the rival's turn is over within the frames
        // that Send runs.
        const auto start = std::find_if(calls.begin() + seen, calls.end(),
                                        [](const auto& call) { return call.name == "ClientStartTurn"; });
        ASSERT_NE(start, calls.end()); // after the rival's turn
        EXPECT_EQ((start + 1)->name, "ClientOpenCardSelection");
    }
}

TEST_F(GameServerLobbyTest, CancellingTheSearchLeavesTheSessionButOnceMatchedItIsRefused) {
    ASSERT_TRUE(Open(GameMode::Arena));
    Send(NetworkAgentCommands::kCancelMatchmaking);
    ASSERT_TRUE(Closed());
    // The battle is gone by now, so the session is found by the id that Open kept.
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    // Runs past the moment the search would have ended, to show that a cancelled search does not
    // still find a rival.
    engine().RunFor(ArenaMatch::kSearchSeconds + 1);
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(Open(GameMode::Arena));
    ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", ArenaMatch::kSearchSeconds + 1));
    // The rival has been found, so the same command is now refused: a warning, with the session,
    // the link and the open pick left as they were.
    Send(NetworkAgentCommands::kCancelMatchmaking);
    EXPECT_EQ(Warnings("the player is not searching"), 1u);
    EXPECT_FALSE(sessions().Find(sessionId)->finished());
    EXPECT_TRUE(client->active());
    EXPECT_EQ(Stage(), ArenaMatch::Stage::Picking);
}

TEST_F(GameServerLobbyTest, TheLobbyListsItsRoomsAndAPlayersOwnRoomIsFilledAfterItsWait) {
    // These warnings come from reading the content, before a client connects. The number counts
    // from one, so player 5 is the fifth entry.
    EXPECT_EQ(Warnings("lobby player 5 has no playerId"), 1u);
    EXPECT_EQ(Warnings("names the unknown player \"SandboxGhost\""), 1u);
    ASSERT_TRUE(Open(GameMode::Lobby));
    engine().RunFrames(3);
    // Rooms are listed in the order of the content, and Brann's locked room looks like any other.
    // In the checks below the outer array is the argument list and the inner one its single
    // argument.
    const Json standing = Json::array({Room("Mira", "SandboxMira"), Room("Brann", "SandboxBrann")});
    EXPECT_EQ(Last("ClientUpdateRooms"), Json::array({standing}));
    EXPECT_EQ(Last("ClientUpdateActiveRooms"), Json::array({Json::array({Json({{"roomGuid", kRoomGuid},
                                                                               {"playerOneName", "Orla"},
                                                                               {"playerTwoName", "Teo"},
                                                                               {"numberOfPlayers", 2}})})}));

    Send(NetworkAgentCommands::kCreateRoom, protocol::Text(""));
    Json withMine = standing;
    withMine.push_back(Room("Ann", annId));
    EXPECT_EQ(Last("ClientUpdateRooms"), Json::array({withMine}));
    // A change to the open rooms sends both lists again, so the list of running rooms has come
    // twice although nothing in it changed.
    EXPECT_EQ(Count("ClientUpdateActiveRooms"), 2u);
    // One player can hold one room. The refusal answers with an error and sends no new list, so
    // the count stays at 2.
    Send(NetworkAgentCommands::kCreateRoom, protocol::Text("other"));
    EXPECT_EQ(Last("ClientOnError"), Json::array({Lobby::kHasRoom}));
    EXPECT_EQ(Count("ClientUpdateRooms"), 2u);

    // The wait began when the room was made, and the frames of both commands since then count into
    // it. The margin of 0.3 s has to cover them.
    engine().RunFor(ArenaMatch::kRoomFillSeconds - 0.3);
    EXPECT_EQ(Count("ClientDisplayRockPaperScissors"), 0u);
    ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", 0.5));
    // The player's room left the open list when it was filled, which takes it from three rooms
    // back to the two standing ones.
    EXPECT_EQ(server().matches().lobby().OpenRooms(BattleOfClient()->connection()).size(), 2u);
    Send(NetworkAgentCommands::kChooseRockPaperScissors, 1);
    EXPECT_EQ(Last("ClientDisplayRockPaperScissorsResults"), Result(false, 1, 0, annId));
    ASSERT_TRUE(Within("ClientSetGameTimer", ArenaMatch::kResultSeconds + 1));
    // The mode stays Lobby although the battle was reached through the same pick as in the arena.
    EXPECT_EQ(Last("ClientSetupGame")[1], static_cast<int>(GameMode::Lobby));
    EXPECT_EQ(Last("ClientSetupGame")[3][1]["playerId"], Lobby::kRivalId);
}

TEST_F(GameServerLobbyTest, JoiningARoomNeedsAKnownOwnerAndItsPassword) {
    ASSERT_TRUE(Open(GameMode::Lobby));
    // Gives the player a room of its own, so that joining it can be tried below with the right
    // password and still be refused.
    Send(NetworkAgentCommands::kCreateRoom, protocol::Text("mine"));
    struct Case {
        std::string owner;
        std::string password;
        std::string_view error;
    };
    // SandboxGhost has no room because its entry was dropped on reading. The last case differs
    // from Brann's password by one trailing space, so it shows that passwords are compared exactly
    // and not trimmed.
    for (const Case& refused :
         {Case{"", "", Lobby::kRoomNotFound}, Case{"SandboxGhost", "", Lobby::kRoomNotFound},
          Case{annId, "mine", Lobby::kOwnRoom}, Case{"SandboxBrann", "", Lobby::kWrongPassword},
          Case{"SandboxBrann", "brann-pw ", Lobby::kWrongPassword}}) {
        SCOPED_TRACE(refused.owner + " / " + refused.password);
        // Errors add up over the cases, so each case takes its own starting count.
        const std::size_t errors = Count("ClientOnError");
        Send(NetworkAgentCommands::kJoinRoom, protocol::Text(refused.owner),
             protocol::Text(refused.password));
        ASSERT_EQ(Count("ClientOnError"), errors + 1);
        EXPECT_EQ(Last("ClientOnError"), Json::array({refused.error}));
        EXPECT_EQ(Stage(), ArenaMatch::Stage::InLobby);
    }
    // A join that succeeds goes straight to the pick; there is no search or fill time to wait for.
    Send(NetworkAgentCommands::kJoinRoom, protocol::Text("SandboxBrann"), protocol::Text(kBrannPassword));
    EXPECT_EQ(Count("ClientDisplayRockPaperScissors"), 1u);
    EXPECT_EQ(Stage(), ArenaMatch::Stage::Picking);
    // Brann's room left the open list, and the player's own went when it joined another.
    const auto open = server().matches().lobby().OpenRooms(BattleOfClient()->connection());
    // Three rooms were open: Mira's, Brann's and the player's. Joining takes away two of them.
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].playerId, "SandboxMira");
    Send(NetworkAgentCommands::kChooseRockPaperScissors, 2);
    // The opponent is the owner of the joined room, so Brann's id stands as winner where the arena
    // has the standard rival.
    EXPECT_EQ(Last("ClientDisplayRockPaperScissorsResults"), Result(false, 2, 0, "SandboxBrann"));
    // This run covers the fill time of the room the player gave up, and is also long enough for
    // the result to pass and the battle to be set up, which the check of the name below needs.
    engine().RunFor(ArenaMatch::kRoomFillSeconds + 1);
    EXPECT_EQ(Count("ClientDisplayRockPaperScissors"), 1u); // no sandbox player came to the closed room
    EXPECT_EQ(Last("ClientSetupGame")[3][1]["playerName"], "Brann");

    // Once its player's link closed, Brann's room is open again.
    const auto connection = BattleOfClient()->connection();
    client->Stop();
    ASSERT_TRUE(Step([&] { return server().battles().empty(); }));
    EXPECT_EQ(server().matches().lobby().OpenRooms(connection).size(), 2u);
}

TEST_F(GameServerLobbyTest, ClosingTheLobbyWithOrWithoutARoomLeavesTheSession) {
    for (const bool withRoom : {true, false}) {
        SCOPED_TRACE(withRoom ? "with a room" : "without a room");
        ASSERT_TRUE(Open(GameMode::Lobby));
        if (withRoom)
            Send(NetworkAgentCommands::kCreateRoom, protocol::Text(""));
        const auto connection = BattleOfClient()->connection();
        Send(NetworkAgentCommands::kCloseRoom);
        ASSERT_TRUE(Closed());
        EXPECT_TRUE(sessions().Find(sessionId)->finished());
        // Two rooms in both rounds: the standing ones stay, and the player's own, if it made one,
        // went with the close.
        EXPECT_EQ(server().matches().lobby().OpenRooms(connection).size(), 2u);
        // Runs past the fill time to show that the closed room does not still bring an opponent.
        engine().RunFor(ArenaMatch::kRoomFillSeconds + 1);
        EXPECT_EQ(Count("ClientDisplayRockPaperScissors"), 0u);
    }
}

TEST_F(GameServerLobbyTest, AWatchedRoomIsPlayedSideBySideToItsEnd) {
    // With no defence, each hit takes off the full attack value, so the fight can be worked out by
    // hand: Brute has 60 hp and hits for 40, Sprite has 50 hp and hits for 30.
    Store().SetTitleData("Characters", R"({"Items":[
        {"heroName":"Brute","baseHp":60,"baseAtk":40,"baseDef":0,"hpMultiplier":100,"atkMultiplier":100,"defMultiplier":100},
        {"heroName":"Sprite","baseHp":50,"baseAtk":30,"baseDef":0,"hpMultiplier":100,"atkMultiplier":100,"defMultiplier":100}]})");
    ASSERT_TRUE(Open(GameMode::Lobby));
    // An unknown guid gives an error and leaves the player in the lobby, so the next request can
    // still succeed.
    Send(NetworkAgentCommands::kSpectatingRoom, protocol::Text("room-0"));
    EXPECT_EQ(Last("ClientOnError"), Json::array({Lobby::kRoomNotFound}));
    Send(NetworkAgentCommands::kSpectatingRoom, protocol::Text(kRoomGuid));
    ASSERT_TRUE(Within("ClientSetGameTimer", 1));
    const Json setup = Last("ClientSetupGame");
    // The session was opened for the lobby, but the set-up tells the client that it is a
    // spectator.
    EXPECT_EQ(setup[1], static_cast<int>(GameMode::Spectator));
    EXPECT_EQ(setup[3][0]["playerId"], "SandboxOrla");
    EXPECT_EQ(setup[3][1]["playerId"], "SandboxTeo");
    // Keeps the unit id, owner, hp and arguments 3 to 6. Arguments 3 and 4 are the starting cell:
    // Brute at 4,0 and Sprite at 4,5, which the moves below start from.
    std::vector<std::string> spawns;
    for (const auto& call : calls)
        if (call.name == "ClientSpawnCharacterView")
            spawns.push_back(engine::DumpJson(
                Json::array({call.arguments[1], call.arguments[2]["ownerPlayfabId"], call.arguments[2]["hp"],
                             call.arguments[3], call.arguments[4], call.arguments[5], call.arguments[6]})));
    EXPECT_THAT(spawns, ElementsAre(R"(["one-1","SandboxOrla",60,4,0,0,"Player0"])",
                                    R"(["two-1","SandboxTeo",50,4,5,1,"Player1"])"));

    // The spectator's own commands are not played.
    const std::size_t seen = calls.size();
    Send(NetworkAgentCommands::kServerEndTurn);
    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text("Emote_Wave"));
    EXPECT_EQ(Warnings("a spectator only watches"), 2u);
    EXPECT_EQ(calls.size(), seen);

    // Orla's Brute walks up, Teo's Sprite steps in and strikes first, and wins the exchange.
    ASSERT_TRUE(Within("ClientWinEndGame", 6));
    // In a damage call the first list is the damage and the second the hp left. Brute falls from
    // 60 to 30, Sprite from 50 to 10, then Brute from 30 to 0 and dies. The closing call is
    // matched by its start because its text is read separately below.
    EXPECT_THAT(From(seen),
                ElementsAre(R"(ClientMove[[{"x":4.0,"y":1.0},{"x":4.0,"y":2.0},{"x":4.0,"y":3.0}],"one-1"])",
                            R"(ClientMove[[{"x":4.0,"y":4.0}],"two-1"])",
                            R"(ClientOnDealDamage[[30],[30],[{"x":4.0,"y":3.0}],"two-1",0])",
                            R"(ClientOnDealDamage[[40],[10],[{"x":4.0,"y":4.0}],"one-1",0])",
                            R"(ClientOnDealDamage[[30],[0],[{"x":4.0,"y":3.0}],"two-1",0])",
                            R"(ClientOnUnitDeath["one-1"])", ::testing::StartsWith("ClientWinEndGame[")));
    const Json end = Last("ClientWinEndGame");
    EXPECT_EQ(end[1], static_cast<int>(GameMode::Spectator));
    // The first argument is a string that itself holds JSON, so it has to be parsed before the
    // winner can be read.
    EXPECT_EQ(Json::parse(end[0].get<std::string>())["winnerPlayfabId"], "SandboxTeo");
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    // The session is finished but the link stays up, which is why the next Open stops this client
    // first.
    EXPECT_TRUE(client->active());

    // Leaving while watching stops the battle and the link.
    ASSERT_TRUE(Open(GameMode::Lobby));
    Send(NetworkAgentCommands::kSpectatingRoom, protocol::Text(kRoomGuid));
    Send(NetworkAgentCommands::kLeaveGame);
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(sessions().Find(sessionId)->finished());
    // Open cleared the calls, so this covers the second watch alone: leaving came before the first
    // step was played.
    EXPECT_EQ(Count("ClientMove"), 0u);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(GameServerLobbyTest, TheFirstValidCardStrengthensTheHeroesAndLaterChoicesAreRefused) {
    const auto* battle = ToBattle(true);
    ASSERT_TRUE(battle);
    const auto connection = battle->connection();
    Send(NetworkAgentCommands::kChooseCard, 0); // before the offer
    EXPECT_EQ(Warnings("no cards were offered"), 1u);
    Send(NetworkAgentCommands::kPlayerLoaded);
    ASSERT_EQ(Count("ClientOpenCardSelection"), 1u);
    // Looks the board and the hero up afresh on each use, so the value is the server's current one
    // and no pointer is held across frames.
    const auto attack = [&] {
        return server().rules().FindBoard(connection)->Find("hero-1")->data.attackPower;
    };
    const std::int32_t before = attack();
    const std::size_t seen = calls.size();
    // Indexes run from 0 to 2. A refused index does not use up the choice, as the valid one after
    // it still counts.
    for (const int index : {3, -1})
        Send(NetworkAgentCommands::kChooseCard, index);
    EXPECT_EQ(Warnings("is not the index of an offered card"), 2u);
    Send(NetworkAgentCommands::kChooseCard, 2);
    // Index 2 is the card of tier 2, worth 5 * (2 + 1) = 15 attack.
    EXPECT_EQ(attack(), before + 15);
    Send(NetworkAgentCommands::kChooseCard, 0);
    EXPECT_EQ(Warnings("a card was chosen already"), 1u);
    EXPECT_EQ(attack(), before + 15);
    EXPECT_EQ(calls.size(), seen); // nothing is sent back
}

TEST_F(GameServerLobbyTest, AnEmoteComesBackOnTheSendersPlateAndTheRivalAnswersOnce) {
    ASSERT_TRUE(Open(GameMode::Arena));
    // The first of three phases tried here: an emote is refused while searching, and accepted once
    // the battle has been set up and loaded.
    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text("Emote_Wave")); // searching
    EXPECT_EQ(Warnings("the battle has not begun"), 1u);
    ASSERT_TRUE(Within("ClientDisplayRockPaperScissors", ArenaMatch::kSearchSeconds + 1));
    Send(NetworkAgentCommands::kChooseRockPaperScissors, 1);
    ASSERT_TRUE(Within("ClientSetGameTimer", ArenaMatch::kResultSeconds + 1));
    Send(NetworkAgentCommands::kPlayerLoaded);

    for (const std::string& refused : {std::string(), std::string(BattleEmotes::kMaxLength + 1, 'e')})
        Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text(refused));
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "refused an emote").size(), 2u);
    EXPECT_EQ(Count("ClientDisplayEmote"), 0u);

    // Exactly the greatest length is accepted, while one character more was refused above, so the
    // limit is checked from both sides.
    const std::string longest(BattleEmotes::kMaxLength, 'e');
    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text(longest));
    EXPECT_EQ(Last("ClientDisplayEmote"), Json::array({longest, annId}));
    engine().RunFor(BattleEmotes::kAnswerSeconds - 0.2);
    EXPECT_EQ(Count("ClientDisplayEmote"), 1u);
    ASSERT_TRUE(Within("ClientDisplayEmote", 0.5, 2));
    EXPECT_EQ(Last("ClientDisplayEmote"), Json::array({BattleEmotes::kRivalEmote, Lobby::kRivalId}));

    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text("Emote_Wave"));
    engine().RunFor(BattleEmotes::kAnswerSeconds + 1);
    // Three in all: the first emote, the rival's answer and this second emote. A fourth would mean
    // that the rival had answered again.
    EXPECT_EQ(Count("ClientDisplayEmote"), 3u);
    EXPECT_EQ(Last("ClientDisplayEmote"), Json::array({"Emote_Wave", annId}));
}

TEST_F(GameServerLobbyTest, AStageBattleEchoesEmotesWithoutAnAnswer) {
    ASSERT_TRUE(Open(GameMode::Stage));
    // A stage battle has no search and no pick, so the set-up follows directly on opening.
    Step([&] { return Count("ClientSetGameTimer") == 1; });
    Send(NetworkAgentCommands::kPlayerLoaded);
    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text("Emote_Wave"));
    EXPECT_EQ(Last("ClientDisplayEmote"), Json::array({"Emote_Wave", annId}));
    engine().RunFor(BattleEmotes::kAnswerSeconds + 1);
    EXPECT_EQ(Count("ClientDisplayEmote"), 1u);
    Send(NetworkAgentCommands::kLeaveGame);
    // The link is still open after leaving, so the command reaches the server and is refused there
    // instead of being echoed.
    Send(NetworkAgentCommands::kServerDisplayEmote, protocol::Text("Emote_Wave"));
    EXPECT_EQ(Warnings("no battle is being played"), 1u);
    EXPECT_EQ(Count("ClientDisplayEmote"), 1u);
}

TEST_F(GameServerLobbyTest, RoomPasswordsNeverReachTheJournalOrTheLog) {
    std::vector<std::string> lines;
    // Set before the session opens, so that the journal lines of the whole exchange are caught.
    // The sink holds a reference to a local list and must be taken off before the test returns.
    engine().journal().SetSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(Open(GameMode::Lobby));
    // Three different secrets go through three paths: making a room, a refused join and a join
    // that succeeds. The pick that follows proves that the last password was really accepted.
    Send(NetworkAgentCommands::kCreateRoom, protocol::Text("own-secret"));
    Send(NetworkAgentCommands::kJoinRoom, protocol::Text("SandboxBrann"), protocol::Text("wrong-secret"));
    Send(NetworkAgentCommands::kJoinRoom, protocol::Text("SandboxBrann"), protocol::Text(kBrannPassword));
    ASSERT_EQ(Count("ClientDisplayRockPaperScissors"), 1u);

    std::vector<Json> rooms;
    for (const std::string& line : lines) {
        for (const char* secret : {"own-secret", "wrong-secret", kBrannPassword})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        const Json json = Json::parse(line);
        // The default covers lines without a message. Only the arguments of the two commands that
        // carry a password are kept, in the order they were journalled.
        if (json.value("message", "") == "CreateRoom" || json.value("message", "") == "JoinRoom")
            rooms.push_back(json["arguments"]);
    }
    // The password is masked whether or not it was right, while the owner's id stays readable.
    EXPECT_THAT(rooms, ElementsAre(Json::array({"***"}), Json::array({"SandboxBrann", "***"}),
                                   Json::array({"SandboxBrann", "***"})));
    for (const auto& entry : world.log().entries())
        for (const char* secret : {"own-secret", "wrong-secret", kBrannPassword})
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    // The server's own list of received commands is checked too, as it keeps the arguments and
    // could hold a password that the journal masks.
    for (const auto& message : server().received())
        for (const char* secret : {"own-secret", "wrong-secret", kBrannPassword})
            EXPECT_EQ(engine::DumpJson(message.arguments).find(secret), std::string::npos);
    engine().journal().SetSink({}); // the lines go before the world does
}

} // namespace
} // namespace gameserver_test
