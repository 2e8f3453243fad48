/*
 * Checks the commands an agent sends to the server: which button, slot or cell tap sends which
 * command, with what bytes, and when nothing may be sent. The main fixture sets up a profile and
 * joins; its tests act on the interface and compare what the test server recorded, mostly through
 * After(), which clears the record, acts, waits and collects. Others call the agent directly to
 * see commands refused or handlers only guard. Two more fixtures cover the session's mode and
 * another player's agent. Joining already records a ready report, so a test has to clear it or
 * count it in.
 */
#include "BattleLinkWorld.h"

#include "backend/Profile.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/LoadingManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Resources.h"
#include "protocol/NetworkAgentCommands.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using game::ArenaView;
using game::Cell;
using game::GridController;
using game::MainNetworkManager;
using game::NetworkAgent;
using game::UIManager;
using protocol::CellHighlight;
using protocol::GameMode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The size pair gives columns first, while GetCell() takes the row first, so the last cell of this
// board is GetCell(4, 8).
protocol::GridDetails Board() {
    // 5 rows of 9 columns.
    return {{0, 0}, {1, 1}, {9, 5}, {0.1f, 0.1f}};
}

class NetworkAgentCommandsTest : public BattleLinkWorld {
protected:
    void SetUp() override {
        BattleLinkWorld::SetUp();
        // The emote picker is bound from the profile when the agent starts.
        protocol::ProfileData profile;
        profile.playerName = "Knight";
        profile.playerId = login->GetPlayerID();
        // The emotes fill the buttons in this order: button 0 sends "Wave" and button 1 sends
        // "Laugh" in the tests below.
        profile.emotes = std::vector<protocol::Text>{"Wave", "Laugh"};
        game::Profile::Setup(profile, false);
        ASSERT_TRUE(Join());
    }

    UIManager& Ui() { return *UIManager::Instance(); }
    ArenaView& Arena() { return *Ui().view.arenaView; }
    // Click() tells whether the tap was taken, so a hidden or disabled button fails the test here
    // and is not mistaken for a command that was held back. The failed assertion leaves only this
    // helper; the calling test runs on.
    void Press(const engine::Handle<engine::Button>& button) { ASSERT_TRUE(button->Click()); }
    // The commands that arrived after the action, once the link has carried them.
    std::vector<Command> After(const std::function<void()>& action, std::size_t expected = 1) {
        // The record is cleared before the action so that only its own commands are returned. The
        // result of the wait is ignored on purpose: a test that expects nothing lets the wait run
        // out and gets an empty list, while the extra frames let a surplus command show up.
        server.commands.clear();
        action();
        Step([&] { return server.commands.size() >= expected; }, 30);
        engine().RunFrames(3); // and nothing more
        return server.commands;
    }
    // Counts the plays on record so far, so a test has to compare with a number taken before its
    // action.
    int Plays(std::string_view clip) {
        int count = 0;
        for (const auto& play : engine().audio().plays())
            count += play.clip == clip ? 1 : 0;
        return count;
    }
    // Passes over rows being destroyed, which may still stand before the new ones after a rebuild.
    // With no live row the result is null, so callers fill the list first.
    template <class Row> Row* FirstRow(const engine::Handle<engine::Object>& parent) {
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (!parent->child(i).IsDestroying())
                return parent->child(i).GetComponent<Row>();
        return nullptr;
    }
};

TEST_F(NetworkAgentCommandsTest, TheReadyReportCarriesTheBackendSessionTicket) {
    // Nothing is cleared beforehand because the report was sent during the join. The match also
    // shows that it went out once and that no other command came with it.
    EXPECT_THAT(server.commands, ElementsAre(Command{"PlayerReady", TextBytes(login->SessionTicket)}));
    EXPECT_TRUE(Agent()->ReadySent());
    EXPECT_EQ(server.sessions, std::vector<std::string>{kGoodSession});
}

// Every command from the interface's buttons and slots the agent bound, with its payload as the
// encoding rules write it: texts as a 16-bit length plus one and the UTF-8 bytes, ints as four
// little-endian bytes, bools as one byte.
TEST_F(NetworkAgentCommandsTest, EachCommandSendsItsExactPayload) {
    *MainNetworkManager::gameMode = GameMode::Lobby;
    // The grid is for the cell tap. The mode set above matters for the pick button, which sends
    // nothing in a mode such as Stage.
    GridController::GenerateGrid(Board());
    // Only shown buttons take taps.
    Arena().DisplayArenaSearch(true);
    Arena().DisplayRooms(true);
    Ui().view.pickOrderView->DisplayRockPaperScissors(true);
    struct Case {
        const char* name;
        std::function<void()> act;
        Command expected;
    };
    // The cases share one session and run in this order, and some depend on it. Joining without a
    // chosen room has to come before the case that chooses one, and closing the room has to reopen
    // the lobby that watching has hidden.
    const Case cases[] = {
        {"loaded", [&] { Ui().playerLoaded(); }, {"PlayerLoaded", {}}},
        {"give up", [&] { Ui().leaveGame(); }, {"LeaveGame", {}}},
        {"end turn button",
         [&] {
             // No turn call has arrived in this test, so the button is enabled by hand before the
             // tap.
             Ui().SetEndTurnButtonState(true, 30);
             Press(Ui().view.endTurnButton);
         },
         {"ServerEndTurn", {}}},
        {"skill first tap", [&] { Ui().skillHighlightAction(); }, {"ServerHighlightSkill", {}}},
        {"skill second tap", [&] { Ui().skillActivateAction(); }, {"ServerActivateSkill", {}}},
        {"next level", [&] { Ui().nextLevelAction(); }, {"ServerNextLevel", {}}},
        {"restart level", [&] { Ui().restartLevelAction(); }, {"ServerRestartLevel", {}}},
        {"watch advert", [&] { Ui().watchAd(); }, {"WatchAD", {}}},
        {"advert watched", [&] { Ui().finishAd(true); }, {"FinishAD", {1}}},
        {"advert failed", [&] { Ui().finishAd(false); }, {"FinishAD", {0}}},
        {"card", [&] { Ui().SelectCard(2); }, {"ChooseCard", Int(2)}},
        {"emote button",
         [&] { Press(Ui().view.emoteButtons[1].button); },
         {"ServerDisplayEmote", TextBytes("Laugh")}},
        {"pick button",
         [&] { Press(Ui().view.pickOrderView->rockPaperScissorsButtons[1]); },
         {"ChooseRockPaperScissors", Int(1)}},
        {"cell tap",
         [&] {
             // The cell is marked first because a tap on an unmarked cell sends nothing. The
             // payload is the row and then the column, eight bytes in all.
             Agent()->HighlightCells({{2, 7}}, CellHighlight::Move);
             GridController::GetCell(2, 7)->ClickAction();
         },
         {"ServerCellClicked", Concat({Int(2), Int(7)})}},
        {"create room",
         [&] {
             // The text is six bytes long, so the payload starts with 7, 0 and the six bytes
             // follow.
             Arena().createPasswordInput->SetText("s3cret");
             Press(Arena().createRoom);
         },
         {"CreateRoom", TextBytes("s3cret")}},
        {"create room without password",
         [&] {
             // An empty text is still sent as a text: length zero plus one gives the bytes 1, 0
             // and nothing after them.
             Arena().createPasswordInput->SetText("");
             Press(Arena().createRoom);
         },
         {"CreateRoom", {1, 0}}},
        {"join without a chosen room",
         [&] {
             // Joining goes out even with no room chosen: the id is sent as an empty text, 1, 0,
             // followed by 3, 0 and the two bytes of the password. Watching without a choice is
             // refused locally instead.
             Arena().joinPasswordInput->SetText("pw");
             Press(Arena().joinRoom);
         },
         {"JoinRoom", Concat({{1, 0}, TextBytes("pw")})}},
        {"join the chosen room",
         [&] {
             // The row is drawn directly through the interface, then chosen, and the button sends
             // the choice. One command is expected for all of this, so choosing a row sends
             // nothing itself.
             Ui().DisplayRooms({{"Ann", 1, "P-ann"}});
             FirstRow<game::RoomView>(Arena().roomsParent)->Join();
             Arena().joinPasswordInput->SetText("");
             Press(Arena().joinRoom);
         },
         {"JoinRoom", Concat({TextBytes("P-ann"), {1, 0}})}},
        {"watch the chosen room",
         [&] {
             // A running room is identified by the first field of its data, and that id is the
             // whole payload.
             Ui().DisplayActiveRooms({{"guid-7", "Ann", "Bob", 2}});
             FirstRow<game::RoomActiveView>(Arena().activeRoomsParent)->Join();
             Press(Arena().spectatingRoom);
         },
         {"SpectatingRoom", TextBytes("guid-7")}},
        {"close room",
         [&] {
             Arena().DisplayRooms(true); // watching hid the lobby
             Press(Arena().closeRoom);
         },
         {"CloseRoom", {}}},
        {"cancel matchmaking", [&] { Press(Arena().cancelMatchmaking); }, {"CancelMatchmaking", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The match is exact, so a second command or a differing byte fails the case as surely as
        // a missing command.
        EXPECT_THAT(After(c.act), ElementsAre(c.expected));
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

// Cancelling matchmaking and closing a room send first, then mark the game as ended, so the
// disconnection that follows offers no reconnection.
TEST_F(NetworkAgentCommandsTest, CancelAndCloseEndTheGameAfterTheirCommand) {
    // Stays empty until a send is seen, which keeps "nothing was sent" apart from "sent while the
    // game was not ended".
    std::optional<bool> endedWhenSent;
    // The flag has to be read at the moment of sending, since afterwards only its final value is
    // left. The journal's sink runs as the send is written down; lines without a kind fall back to
    // an empty one and are ignored.
    engine().journal().SetSink([&](const std::string& line) {
        if (engine::Json::parse(line).value("kind", "") == "gameclient.send")
            endedWhenSent = *MainNetworkManager::gameEnded;
    });
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close room" : "cancel matchmaking");
        *MainNetworkManager::gameEnded = false;
        // Each pass starts afresh, as the one before leaves the flag true and a value from its own
        // send.
        endedWhenSent.reset();
        // Both panels are shown again so that the button of this pass can take the tap.
        Arena().DisplayArenaSearch(true);
        Arena().DisplayRooms(true);
        EXPECT_EQ(After([&] { Press(close ? Arena().closeRoom : Arena().cancelMatchmaking); }).size(), 1u);
        // False at the send and true afterwards together prove the order. Marking the game as
        // ended first would make this value true.
        EXPECT_EQ(endedWhenSent, std::optional<bool>(false));
        EXPECT_TRUE(*MainNetworkManager::gameEnded);
    }
}

TEST_F(NetworkAgentCommandsTest, OnlyCellsTheServerHighlightedAreSentAndTheyAccumulateUntilAReset) {
    GridController::GenerateGrid(Board());
    Cell* marked = GridController::GetCell(1, 1);
    Cell* alsoMarked = GridController::GetCell(4, 8);
    Cell* plain = GridController::GetCell(0, 3);
    EXPECT_THAT(After([&] { plain->ClickAction(); }), IsEmpty());

    // The second call adds to the first one's cells. (1, 1) is then listed twice, yet one tap on
    // it sends one command.
    Agent()->HighlightCells({{1, 1}}, CellHighlight::Attack);
    Agent()->HighlightCells({{4, 8}, {1, 1}}, CellHighlight::Select);
    EXPECT_THAT(After(
                    [&] {
                        marked->ClickAction();
                        alsoMarked->ClickAction();
                        plain->ClickAction();
                    },
                    2),
                ElementsAre(Command{"ServerCellClicked", Concat({Int(1), Int(1)})},
                            Command{"ServerCellClicked", Concat({Int(4), Int(8)})}));

    Agent()->ResetHighlight();
    EXPECT_THAT(After([&] { marked->ClickAction(); }), IsEmpty());
    // A blocked interface takes no tap at all.
    Agent()->HighlightCells({{1, 1}}, CellHighlight::Move);
    // The cell has just been marked again, so the blocked interface is the only reason left for
    // its tap to send nothing.
    Ui().SetBlockingInput(true);
    EXPECT_THAT(After([&] { marked->ClickAction(); }), IsEmpty());
}

TEST_F(NetworkAgentCommandsTest, LocalRefusalsSendNothing) {
    // Watching needs a running room chosen first.
    Arena().DisplayRooms(true);
    // Both views are opened so that the taps themselves are taken, as Press() demands. The refusal
    // then comes from what lies behind the buttons.
    Ui().view.pickOrderView->DisplayRockPaperScissors(true);
    EXPECT_THAT(After([&] { Press(Arena().spectatingRoom); }), IsEmpty());
    EXPECT_EQ(PopupText(), ArenaView::kSelectRoomFirst);

    // A pick outside the arena modes only clicks.
    *MainNetworkManager::gameMode = GameMode::Stage;
    // Taken before the tap, since Plays() counts earlier clicks too; exactly one more is expected.
    const int clicks = Plays("Click");
    EXPECT_THAT(After([&] { Press(Ui().view.pickOrderView->rockPaperScissorsButtons[0]); }), IsEmpty());
    EXPECT_EQ(Plays("Click"), clicks + 1);

    // One emote a minute of game time: the first goes, a second 10 s later only logs.
    EXPECT_EQ(After([&] { Press(Ui().view.emoteButtons[0].button); }).size(), 1u);
    engine().RunFor(10);
    EXPECT_THAT(After([&] { Press(Ui().view.emoteButtons[0].button); }), IsEmpty());
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "Stop spamming").empty());
    // 10 s and 50 s, with the frames run by After(), bring it past a minute since the first emote.
    // Were the refused tap at 10 s to restart the wait, this one would still be too early.
    engine().RunFor(50);
    EXPECT_THAT(After([&] { Press(Ui().view.emoteButtons[0].button); }),
                ElementsAre(Command{"ServerDisplayEmote", TextBytes("Wave")}));
}

// The networking client refuses every command of an agent it did not spawn, of an agent it does not
// own, and of an agent whose link has just stopped; each refusal is logged and nothing leaves.
TEST_F(NetworkAgentCommandsTest, CommandsAreRefusedWhenTheLinkCannotCarryThem) {
    // Pairs each command's name, as the log writes it, with a call that sends it. The arguments
    // are arbitrary, as the refusal does not depend on them. A new command needs an entry here to
    // be covered.
    const std::vector<std::pair<const char*, std::function<bool(NetworkAgent&)>>> commands = {
        {"PlayerReady", [](NetworkAgent& a) { return a.PlayerReady("t"); }},
        {"PlayerLoaded", [](NetworkAgent& a) { return a.PlayerLoaded(); }},
        {"LeaveGame", [](NetworkAgent& a) { return a.LeaveGame(); }},
        {"CancelMatchmaking", [](NetworkAgent& a) { return a.CancelMatchmaking(); }},
        {"CreateRoom", [](NetworkAgent& a) { return a.CreateRoom("p"); }},
        {"JoinRoom", [](NetworkAgent& a) { return a.JoinRoom("P", "p"); }},
        {"SpectatingRoom", [](NetworkAgent& a) { return a.SpectatingRoom("g"); }},
        {"CloseRoom", [](NetworkAgent& a) { return a.CloseRoom(); }},
        {"ServerEndTurn", [](NetworkAgent& a) { return a.ServerEndTurn(); }},
        {"ServerCellClicked", [](NetworkAgent& a) { return a.ServerCellClicked(1, 2); }},
        {"ServerHighlightSkill", [](NetworkAgent& a) { return a.ServerHighlightSkill(); }},
        {"ServerActivateSkill", [](NetworkAgent& a) { return a.ServerActivateSkill(); }},
        {"ServerNextLevel", [](NetworkAgent& a) { return a.ServerNextLevel(); }},
        {"ServerRestartLevel", [](NetworkAgent& a) { return a.ServerRestartLevel(); }},
        {"WatchAD", [](NetworkAgent& a) { return a.WatchAD(); }},
        {"FinishAD", [](NetworkAgent& a) { return a.FinishAD(true); }},
        {"ServerDisplayEmote", [](NetworkAgent& a) { return a.ServerDisplayEmote("Wave"); }},
        {"ChooseRockPaperScissors", [](NetworkAgent& a) { return a.ChooseRockPaperScissors(0); }},
        {"ChooseCard", [](NetworkAgent& a) { return a.ChooseCard(0); }},
    };
    auto expectRefused = [&](NetworkAgent& agent, std::string_view reason) {
        for (const auto& [name, send] : commands) {
            SCOPED_TRACE(name);
            // Cleared for each command so that a line logged for an earlier one cannot satisfy the
            // check.
            world.log().Clear();
            EXPECT_FALSE(send(agent));
            EXPECT_TRUE(
                world.log().Contains(std::string("Command ") + name + " refused: " + std::string(reason)));
        }
    };
    // Made from the template without the link, so the networking client has not spawned it.
    engine::Object* loose = engine().resources().Instantiate(MainNetworkManager::kAgentTemplate);
    ASSERT_NE(loose, nullptr);
    {
        SCOPED_TRACE("never spawned");
        expectRefused(*loose->GetComponent<NetworkAgent>(), "the object is not spawned by a client");
    }
    // The pointer is taken while the link is up. No frame runs between the stop and the calls, so
    // the refusal has to take effect at once.
    NetworkAgent* agent = Agent();
    MainNetworkManager::StopClient();
    {
        SCOPED_TRACE("link stopped");
        expectRefused(*agent, "the object is not spawned by a client");
    }
    engine().RunFrames(5);
    EXPECT_EQ(server.commands.size(), 1u); // the ready report only
}

// The server's side of every command only guards in this client: it logs and sends nothing.
TEST_F(NetworkAgentCommandsTest, TheCommandHandlersOfTheClientOnlyGuard) {
    NetworkAgent* agent = Agent();
    ASSERT_NE(agent, nullptr);
    // The ready report is already on record, so the test compares with this count at the end
    // instead of expecting an empty list.
    const std::size_t sent = server.commands.size();
    // Runs through the protocol's own table, so a command added there is checked here without a
    // change to this test.
    for (const protocol::NamedHash& command : protocol::NetworkAgentCommands::kAll) {
        SCOPED_TRACE(command.name);
        world.log().Clear();
        // True means that the hash belongs to a command of the agent, even though its handler only
        // logs here. An unknown hash gives false, as checked after the loop.
        EXPECT_TRUE(agent->InvokeCommand(command.hash));
        EXPECT_EQ(
            world.log()
                .Of(engine::LogType::Error, "Command " + std::string(command.name) + " called on client.")
                .size(),
            1u);
    }
    EXPECT_FALSE(agent->InvokeCommand(0x0001)); // no command of the agent
    engine().RunFrames(5);
    EXPECT_EQ(server.commands.size(), sent);
}

// Has no set-up of its own, because the test must choose the mode before each connection and not
// after a join.
class AgentPanelsTest : public BattleLinkWorld {};

// The local agent opens the waiting screen of the session's mode: the search in Arena, the lobby in
// Lobby, neither in any other mode. The loading screen gives way to the waiting screen; in other modes
// it stays until play starts.
TEST_F(AgentPanelsTest, TheLocalAgentOpensTheWaitingScreenOfTheSessionsMode) {
    // Started once; the three passes below connect to this same server one after another.
    ASSERT_TRUE(server.Start());
    struct Case {
        GameMode mode;
        bool search;
        bool lobby;
    };
    for (const Case& c : {Case{GameMode::Arena, true, false}, Case{GameMode::Lobby, false, true},
                          Case{GameMode::Stage, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        *MainNetworkManager::gameMode = c.mode;
        // With the record empty, the first command seen below must come from this pass's agent and
        // not from an earlier session.
        server.commands.clear();
        ASSERT_TRUE(Connect());
        // Waits for the agent and its first command, so that the panels are read after the agent
        // has started and not while it is still being set up.
        ASSERT_TRUE(Step([&] { return Agent() && !server.commands.empty(); }));
        ArenaView& arena = *UIManager::Instance()->view.arenaView;
        EXPECT_EQ(arena.arenaSearchPanel->activeSelf(), c.search);
        EXPECT_EQ(arena.roomPanel->activeSelf(), c.lobby);
        // The loading screen is expected only when neither panel is. In Stage both flags are
        // false, so it must still be shown; in Arena and Lobby one is true, so it must be gone.
        EXPECT_EQ(game::LoadingManager::Instance()->IsLoadingShown(), !c.search && !c.lobby);
        *MainNetworkManager::gameEnded = true;
        // The game was marked as ended just above, so this stop offers no reconnection. The pass
        // then waits for the town scene, so that the next one starts from a settled state.
        MainNetworkManager::StopClient();
        ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }));
    }
}

class ForeignAgentTest : public BattleLinkWorld {
protected:
    void SetUp() override {
        BattleLinkWorld::SetUp();
        // Has to be set before the join, when the server spawns the agents. The check after the
        // join makes sure that the second agent exists before a test uses it.
        server.spawnForeignAgent = true;
        ASSERT_TRUE(Join());
        ASSERT_NE(ForeignAgent(), nullptr);
    }
};

// Another player's agent binds nothing, reports nothing and may send nothing; the interface stays the
// local agent's.
TEST_F(ForeignAgentTest, AnAgentOfAnotherPlayerBindsNothingAndMaySendNothing) {
    NetworkAgent* foreign = ForeignAgent();
    EXPECT_FALSE(foreign->ReadySent());
    // A slot with nothing bound converts to false.
    EXPECT_FALSE(foreign->LocalAgentActions().StartTurn);
    EXPECT_FALSE(foreign->LocalAgentActions().OnCellClicked);
    world.log().Clear();
    // The command is refused for a different reason than in the tests above: this agent is
    // spawned, but it belongs to another player.
    EXPECT_FALSE(foreign->ChooseCard(0));
    EXPECT_TRUE(world.log().Contains("is not owned by this client"));
    server.commands.clear();
    // The choice goes through the shared interface, where the local agent is bound. A single
    // command proves that the other agent did not answer the same choice with a second one.
    UIManager::Instance()->SelectCard(1);
    ASSERT_TRUE(Step([&] { return !server.commands.empty(); }, 30));
    EXPECT_THAT(server.commands, ElementsAre(Command{"ChooseCard", Int(1)}));
}

} // namespace
} // namespace battle_test
