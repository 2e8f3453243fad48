/*
 * Sends server-to-client calls to a network agent over a live link and checks what each one leaves
 * in the interface, on the board and in the log. The fixture joins a battle and builds a board
 * first. A test then usually sends a call from the test server, runs frames until one visible
 * effect appears, and checks the rest after that, because a call needs frames to arrive. The later
 * tests feed in absent values, a truncated payload, an agent without a link and another player's
 * agent, where the point is mostly what must stay unchanged.
 */
#include "BattleLinkWorld.h"

#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/Text.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using game::Cell;
using game::GridController;
using game::MainNetworkManager;
using game::NetworkAgent;
using game::PickOrderView;
using game::UIManager;
using protocol::CellHighlight;
using protocol::RoomData;
using protocol::Vector2;
using Calls = protocol::NetworkAgentTargetCalls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The texts shown under a parent's live children, by the name of the text's object.
std::vector<std::string> RowTexts(engine::Object& parent, const char* textName) {
    // Children being destroyed are skipped because a rebuilt list may still hold its old rows for
    // a while, and counting them would mix old and new texts. Each live child must contain an
    // object of the given name with a Text, since both lookups are dereferenced directly.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < parent.childCount(); ++i)
        if (!parent.child(i).IsDestroying())
            texts.push_back(parent.child(i).Find(textName)->GetComponent<engine::Text>()->text);
    return texts;
}

class NetworkAgentCallsTest : public BattleLinkWorld {
protected:
    // The base set-up comes first because the join relies on it. A failed join is a fatal failure,
    // so gtest skips the test body instead of running it without an agent or interface.
    void SetUp() override {
        BattleLinkWorld::SetUp();
        ASSERT_TRUE(Join());
        // The size pair gives columns before rows: {9, 5} is 5 rows of 9 columns.
        // CountHighlighted() repeats these bounds as constants, so change both together.
        GridController::GenerateGrid({{0, 0}, {1, 1}, {9, 5}, {0, 0}});
    }

    // The interface is looked up at each use and dereferenced at once, so these helpers are meant
    // for use after the join.
    UIManager& Ui() { return *UIManager::Instance(); }
    game::ArenaView& Arena() { return *Ui().view.arenaView; }
    PickOrderView& Pick() { return *Ui().view.pickOrderView; }
    // Sends a call and runs frames until arrived() holds.
    template <class C, class... Args>
    bool Deliver(const std::function<bool()>& arrived, const C& call, const Args&... args) {
        // False means that the send failed, in which case no frame is run, or that the effect did
        // not show up in time. Choose a condition that does not hold yet before the call;
        // otherwise the wait can end before the call has landed.
        return server.Send(call, args...) && Step(arrived, 30);
    }
    // Gives the agent's own list as row and column pairs, in its order and with duplicates kept,
    // so a cell marked by two calls appears twice.
    std::vector<std::pair<int, int>> Held() {
        std::vector<std::pair<int, int>> cells;
        for (const auto& cell : Agent()->HighlightedCells())
            cells.emplace_back(cell->Row(), cell->Column());
        return cells;
    }
    // Scans the whole board instead of the agent's list, so a cell that was dropped from the list
    // but is still marked gets counted.
    int CountHighlighted() {
        int count = 0;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 9; ++column)
                count +=
                    GridController::GetCell(row, column)->CurrentHighlight() != CellHighlight::Idle ? 1 : 0;
        return count;
    }
    bool StillLinked() { return Manager()->networkClient()->ready(); }
};

TEST_F(NetworkAgentCallsTest, TurnCallsMoveTheTurnBetweenThePlates) {
    // The plates are told apart by player id. With the local id on plate 0 and another on plate 1,
    // the start call should light plate 0 and the end call plate 1.
    Ui().view.profileUIs[0].playerId = login->GetPlayerID();
    Ui().view.profileUIs[1].playerId = "AI";
    const game::ProfileUI& own = Ui().view.profileUIs[0];
    const game::ProfileUI& other = Ui().view.profileUIs[1];
    int ownTurns = 0;
    Ui().AddOnLocalPlayerEndTurn([&] { ++ownTurns; });

    // The counter starts at 20 and each of the two turn calls takes one off, 20 to 19 here and 19
    // to 18 below, which makes it a usable sign of arrival.
    ASSERT_TRUE(Deliver([&] { return Ui().BossTurn() == 19; }, Calls::kClientStartTurn, 30));
    EXPECT_TRUE(Ui().view.endTurnButton->interactable);
    // The listener has run once by the start call. The count is still 1 after the end call below,
    // so that call does not run it.
    EXPECT_EQ(ownTurns, 1);
    EXPECT_EQ(Ui().view.gameTurnText->text, "19");
    EXPECT_EQ(Ui().ActiveProfileUI(), std::optional<std::size_t>(0));
    EXPECT_EQ(own.timerText->text, "30");
    EXPECT_TRUE(own.glowPanel->activeSelf());
    // Two whole seconds pass, so the text goes from 30 to 28 and the bar to 28/30. The extra 0.1 s
    // keeps the check clear of the moment when the second changes.
    engine().RunFor(2.1);
    EXPECT_EQ(own.timerText->text, "28");
    EXPECT_FLOAT_EQ(own.timerImage->fillAmount, 28.0f / 30.0f);

    // The skill button armed for its second tap is disarmed by the turn's end.
    Ui().view.skillButton->onClick.AddListener([&] { Ui().skillActivateAction(); });
    // The armed state is set up by hand through this text, without a first tap, so the test needs
    // no skill command before the turn ends.
    Ui().view.activedText->SetActive(true);
    ASSERT_TRUE(Deliver([&] { return Ui().BossTurn() == 18; }, Calls::kClientEndTurn, 25));
    EXPECT_FALSE(Ui().view.endTurnButton->interactable);
    EXPECT_EQ(ownTurns, 1);
    EXPECT_EQ(Ui().ActiveProfileUI(), std::optional<std::size_t>(1));
    EXPECT_EQ(own.timerText->text, "");
    EXPECT_FALSE(own.glowPanel->activeSelf());
    EXPECT_FLOAT_EQ(own.timerImage->fillAmount, 0);
    EXPECT_EQ(other.timerText->text, "25");
    EXPECT_FALSE(Ui().view.activedText->activeSelf());
    // Drops what the server has recorded so far, such as the ready report sent on joining. The
    // five frames after the tap give a wrongly sent command time to arrive before the check.
    server.commands.clear();
    Ui().view.skillButton->Click();
    engine().RunFrames(5);
    EXPECT_THAT(server.commands, IsEmpty());
}

TEST_F(NetworkAgentCallsTest, HighlightsMarkTheBoardAccumulateAndClearOnReset) {
    std::vector<std::size_t> raised;
    // Each event adds one entry holding its number of cells, so the size of raised counts the
    // events and its entries count the cells.
    GridController::OnCellsHighlight().Add(
        [&](const std::vector<Cell*>& cells) { raised.push_back(cells.size()); });

    // A position off the board is neither marked nor listed; coordinates are truncated.
    const std::vector<Vector2> first{{1.9f, 2.2f}, {3, 4}, {5, 0}, {0, 9}};
    // The first coordinate is the row and the second the column. {1.9, 2.2} becomes (1, 2) and {3,
    // 4} stays; row 5 is past the last row 4 and column 9 past the last column 8. Two of the four
    // positions are left, which is the size the event reports.
    ASSERT_TRUE(Deliver([&] { return raised.size() == 1; }, Calls::kClientHighlightCells, first,
                        CellHighlight::Attack));
    EXPECT_THAT(Held(), ElementsAre(std::pair{1, 2}, std::pair{3, 4}));
    EXPECT_THAT(raised, ElementsAre(2u));
    Cell* cell = GridController::GetCell(1, 2);
    EXPECT_EQ(cell->CurrentHighlight(), CellHighlight::Attack);
    EXPECT_EQ(cell->cellState->sprite, "Cell State/Attack");
    EXPECT_TRUE(cell->cellState->gameObject().activeSelf());

    const std::vector<Vector2> second{{1, 2}};
    ASSERT_TRUE(Deliver([&] { return raised.size() == 2; }, Calls::kClientHighlightCells, second,
                        CellHighlight::Select));
    // Marking (1, 2) again adds a second entry to the list instead of replacing the first, while
    // the cell itself shows only the newest mark, Select over Attack.
    EXPECT_THAT(Held(), ElementsAre(std::pair{1, 2}, std::pair{3, 4}, std::pair{1, 2}));
    EXPECT_EQ(cell->cellState->sprite, "Cell State/Select");

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "reset" : "reset with nothing highlighted");
        ASSERT_TRUE(server.Send(Calls::kClientResetHighlight));
        // The list and the marks on the cells are separate state, so the wait asks for both to be
        // clear. The second pass then sends the reset with no cell left to clear and expects the
        // same result.
        ASSERT_TRUE(Step([&] { return Agent()->HighlightedCells().empty() && CountHighlighted() == 0; }, 30));
        EXPECT_FALSE(cell->cellState->gameObject().activeSelf());
    }
}

TEST_F(NetworkAgentCallsTest, FogCallsDrawTheFogUnderOrOverTheUnits) {
    Cell* foggy = GridController::GetCell(2, 2);
    foggy->AddEffect(Cell::kFog, "");
    // The same renderer is read after each call, so the calls have to restyle the fog that is
    // already on the cell, not put a new object in its place.
    auto* renderer = foggy->EffectObject(Cell::kFog, "")->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sortingLayerName, "Fog");
    // The fog starts on the Fog layer, so true has to be sent first to give a change to wait for;
    // false then puts it back.
    ASSERT_TRUE(
        Deliver([&] { return renderer->sortingLayerName == "Default"; }, Calls::kClientUpdateFog, true));
    ASSERT_TRUE(Deliver([&] { return renderer->sortingLayerName == "Fog"; }, Calls::kClientUpdateFog, false));

    // A move into the fog is drawn with the fog; any other mark is not.
    const std::vector<Vector2> cells{{2, 2}, {2, 3}};
    // Both cells come in one call with one kind of mark, yet only (2, 2) has fog. The differing
    // layers show that the choice is made for each cell and not for the whole call.
    ASSERT_TRUE(Deliver([&] { return Agent()->HighlightedCells().size() == 2; }, Calls::kClientHighlightCells,
                        cells, CellHighlight::Move));
    EXPECT_EQ(foggy->cellState->sortingLayerName, "Fog");
    EXPECT_EQ(GridController::GetCell(2, 3)->cellState->sortingLayerName, "Default");
}

TEST_F(NetworkAgentCallsTest, AnErrorShowsTheServersTextAndTheBattleGoesOn) {
    // No popup text is set before the call, so any text at all serves as the sign of arrival, and
    // the exact wording is checked afterwards.
    ASSERT_TRUE(
        Deliver([&] { return !PopupText().empty(); }, Calls::kClientOnError, std::string("Not your turn")));
    EXPECT_EQ(PopupText(), "Not your turn");
    EXPECT_FALSE(game::PopupHandler::Instance()->view.cancelButton->activeSelf());
    EXPECT_TRUE(StillLinked());
}

TEST_F(NetworkAgentCallsTest, RoomListsRebuildTheLobbyRowsAndKeepTheSelection) {
    // The fields are the name shown, the number of players and the room id. The count is shown out
    // of two places, so 1 becomes "1/2".
    const std::vector<std::optional<RoomData>> rooms{RoomData{"Ann", 1, "P-ann"},
                                                     RoomData{"Bob", 2, "P-bob"}};
    engine::Object& roomRows = *Arena().roomsParent;
    ASSERT_TRUE(Deliver([&] { return RowTexts(roomRows, "PlayerName").size() == 2; },
                        Calls::kClientUpdateRooms, rooms));
    EXPECT_THAT(RowTexts(roomRows, "PlayerName"), ElementsAre("Ann", "Bob"));
    EXPECT_THAT(RowTexts(roomRows, "NumberOfPlayers"), ElementsAre("1/2", "2/2"));
    // Join() on a row only chooses that room. The selection takes the id, P-bob, and not the name
    // on the row.
    roomRows.child(1).GetComponent<game::RoomView>()->Join();
    EXPECT_EQ(Arena().SelectedRoomId(), "P-bob");

    // A running room carries its id, both names and the number of players; the names are shown
    // joined as "Ann Vs Bob".
    const std::vector<std::optional<protocol::ActiveRoomData>> running{
        protocol::ActiveRoomData{"guid-1", "Ann", "Bob", 2}};
    engine::Object& runningRows = *Arena().activeRoomsParent;
    ASSERT_TRUE(Deliver([&] { return RowTexts(runningRows, "InfoData").size() == 1; },
                        Calls::kClientUpdateActiveRooms, running));
    EXPECT_THAT(RowTexts(runningRows, "InfoData"), ElementsAre("Ann Vs Bob"));
    EXPECT_THAT(RowTexts(runningRows, "NumberOfPlayers"), ElementsAre("2/2"));

    // An empty list empties the lobby; the room chosen stays chosen.
    ASSERT_TRUE(server.Send(Calls::kClientUpdateRooms, std::vector<std::optional<RoomData>>{}));
    // The frames let the call arrive and the old rows be dropped. Rows still waiting to be
    // destroyed do not count, as RowTexts() leaves them out.
    engine().RunFrames(5);
    EXPECT_THAT(RowTexts(roomRows, "PlayerName"), IsEmpty());
    EXPECT_EQ(Arena().SelectedRoomId(), "P-bob");
    EXPECT_EQ(Arena().currentSelectRoom->text, "Bob");
}

TEST_F(NetworkAgentCallsTest, ThePickOpensCountsDownShowsTheResultAndCloses) {
    // The search is opened first so that its closing below can be put down to the pick opening.
    Arena().DisplayArenaSearch(true);
    ASSERT_TRUE(Deliver([&] { return Pick().rockPaperScissorsView->activeSelf(); },
                        Calls::kClientDisplayRockPaperScissors));
    EXPECT_FALSE(Arena().arenaSearchPanel->activeSelf());
    EXPECT_FALSE(Arena().roomPanel->activeSelf());
    EXPECT_TRUE(Pick().rockPaperScissorsPickView->activeSelf());
    // Four whole seconds are taken from a counter of 10, so the bar shows 6/10.
    engine().RunFor(4.2);
    EXPECT_FLOAT_EQ(Pick().timerBar->fillAmount, 0.6f);

    // The arguments are the two choices, the winner's id and the draw flag. Choice 0 is drawn as
    // Rock in slot 1 and choice 2 as Scissors in slot 2; the local id as winner gives the first
    // turn.
    ASSERT_TRUE(Deliver([&] { return Pick().rockPaperScissorsResultView->activeSelf(); },
                        Calls::kClientDisplayRockPaperScissorsResults, 0, 2,
                        std::string(login->GetPlayerID()), false));
    EXPECT_EQ(Pick().ResultTerm(), PickOrderView::kFirstTurn);
    EXPECT_EQ(Pick().rockPaperScissorsResultSlot1->sprite, "Rock");
    EXPECT_EQ(Pick().rockPaperScissorsResultSlot2->sprite, "Scissors");
    // The result fills the counter up again, from about 6 back to 10, so 1.1 s later the bar
    // stands at 9/10.
    EXPECT_EQ(Ui().PickOrderTimer(), 10);
    // The countdown goes on from the refilled counter.
    engine().RunFor(1.1);
    EXPECT_FLOAT_EQ(Pick().timerBar->fillAmount, 0.9f);
    // Together with the 1.1 s above, a little over 5 s have passed since the result, by which time
    // the view has closed itself.
    engine().RunFor(4);
    EXPECT_FALSE(Pick().rockPaperScissorsView->activeSelf());

    struct Case {
        const char* name;
        std::string winner;
        bool draw;
        const char* term;
    };
    // The second case names the local player as winner and also sets the draw flag. The draw term
    // is expected, so the flag outranks the winner's id.
    for (const Case& c : {Case{"the other goes first", "AI", false, PickOrderView::kSecondTurn},
                          Case{"a draw whoever won", login->GetPlayerID(), true, PickOrderView::kDraw}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Deliver([&] { return Pick().rockPaperScissorsView->activeSelf(); },
                            Calls::kClientDisplayRockPaperScissorsResults, 1, 1, c.winner, c.draw));
        EXPECT_EQ(Pick().ResultTerm(), c.term);
        // Lets the view close before the next case. Otherwise the next wait would find it still
        // open and could end before the new result arrives.
        engine().RunFor(5.1);
    }
}

TEST_F(NetworkAgentCallsTest, ACardChoiceOpensTheCardPanelWithTheCardsInOrder) {
    // The second card keeps its default tier. The comparison below covers whole cards and their
    // order, so a lost field or a swapped pair would fail it.
    std::vector<protocol::CardData> cards(3);
    cards[0].cardName = "Gold rush";
    cards[0].cardTier = protocol::CardTier::Gold;
    cards[1].cardName = "Small gift";
    cards[2].cardName = "Silver lining";
    cards[2].cardTier = protocol::CardTier::Silver;
    ASSERT_TRUE(
        Deliver([&] { return Ui().view.cardsPopup->activeSelf(); }, Calls::kClientOpenCardSelection, cards));
    EXPECT_EQ(Ui().OfferedCards(), cards);
    // The panel closes a little after a choice.
    Ui().SelectCard(1);
    // The panel has to be closed again before the next call, because that call's wait ends when
    // the panel is open.
    engine().RunFor(1.3);
    EXPECT_FALSE(Ui().view.cardsPopup->activeSelf());

    // A list that is present but empty still opens the panel, with no cards in it. An absent list,
    // tested next, is refused instead.
    ASSERT_TRUE(Deliver([&] { return Ui().view.cardsPopup->activeSelf(); }, Calls::kClientOpenCardSelection,
                        std::vector<protocol::CardData>{}));
    EXPECT_THAT(Ui().OfferedCards(), IsEmpty());
}

// Absent lists and texts are refused with a logged failure and change nothing; the link goes on.
TEST_F(NetworkAgentCallsTest, AbsentValuesChangeNothing) {
    // One highlighted cell, one room and one card are put in place first, so that a refused call
    // can be told from one that cleared its target.
    const std::vector<Vector2> one{{0, 0}};
    ASSERT_TRUE(Deliver([&] { return Agent()->HighlightedCells().size() == 1; }, Calls::kClientHighlightCells,
                        one, CellHighlight::Move));
    ASSERT_TRUE(Deliver([&] { return RowTexts(*Arena().roomsParent, "PlayerName").size() == 1; },
                        Calls::kClientUpdateRooms,
                        std::vector<std::optional<RoomData>>{RoomData{"Ann", 1, "P-ann"}}));
    ASSERT_TRUE(Deliver([&] { return Ui().view.cardsPopup->activeSelf(); }, Calls::kClientOpenCardSelection,
                        std::vector<protocol::CardData>(1)));
    // Starts the fault count at zero for the six calls that follow.
    world.log().Clear();

    // A default-built protocol::List or protocol::Text is an absent value, which is different from
    // an empty one.
    ASSERT_TRUE(server.Send(Calls::kClientHighlightCells, protocol::List<Vector2>{}, CellHighlight::Move));
    ASSERT_TRUE(server.Send(Calls::kClientUpdateRooms, protocol::List<std::optional<RoomData>>{}));
    // The list itself is present but its second entry is absent. The whole list is refused: Bob's
    // valid entry is not shown and Ann's row stays.
    ASSERT_TRUE(server.Send(Calls::kClientUpdateRooms,
                            std::vector<std::optional<RoomData>>{RoomData{"Bob", 1, "P-bob"}, std::nullopt}));
    ASSERT_TRUE(server.Send(Calls::kClientUpdateActiveRooms,
                            protocol::List<std::optional<protocol::ActiveRoomData>>{}));
    ASSERT_TRUE(server.Send(Calls::kClientOpenCardSelection, protocol::List<protocol::CardData>{}));
    ASSERT_TRUE(server.Send(Calls::kClientOnError, protocol::Text{}));
    // One fault is expected for each of the six calls. The three extra frames and the second count
    // would catch a further fault that came late.
    ASSERT_TRUE(Step([&] { return world.log().Faults().size() == 6; }, 30));
    engine().RunFrames(3);
    EXPECT_EQ(world.log().Faults().size(), 6u);
    EXPECT_EQ(Agent()->HighlightedCells().size(), 1u);
    EXPECT_THAT(RowTexts(*Arena().roomsParent, "PlayerName"), ElementsAre("Ann"));
    EXPECT_EQ(Ui().OfferedCards().size(), 1u);
    EXPECT_EQ(PopupText(), "");
    EXPECT_TRUE(StillLinked());
}

// A call whose payload does not decode applies nothing; the networking client logs it and ends the
// link as a bad message, which the disconnect decision then treats as any lost link.
TEST_F(NetworkAgentCallsTest, ACallThatFailsToDecodeAppliesNothing) {
    *MainNetworkManager::gameEnded = false;
    std::vector<std::size_t> raised;
    GridController::OnCellsHighlight().Add(
        [&](const std::vector<Cell*>& cells) { raised.push_back(cells.size()); });
    // Two cells announced, one sent: truncated.
    const Bytes truncated =
        Concat({Int(2), Int(0), Int(0), Int(static_cast<std::int32_t>(CellHighlight::Move))});
    // Raw() sends the bytes under the real call's hash, so they reach its decoder. Two cells of
    // eight bytes with a four-byte count and a four-byte mark need 24 bytes, and only 16 are sent.
    // A zero coordinate is four zero bytes, so Int(0) can stand in for it.
    ASSERT_TRUE(server.Raw(Calls::kClientHighlightCells.hash, truncated));
    ASSERT_TRUE(Step([&] { return !Manager()->IsClientActive(); }, 30));
    // Not even the one complete cell was applied, so decoding has to finish before the call has
    // any effect.
    EXPECT_THAT(raised, IsEmpty());
    EXPECT_EQ(Manager()->networkClient()->lastCause(), platform::netlib::DisconnectCause::BadMessage);
    ASSERT_EQ(world.log().Faults().size(), 1u);
    EXPECT_THAT(world.log().Faults()[0].message, ::testing::HasSubstr("ClientHighlightCells"));
    // Reconnection is offered because the game was not marked as ended when the link went down.
    EXPECT_TRUE(loading->IsReconnectShown());
}

TEST_F(NetworkAgentCallsTest, ACallOnAnAgentWithoutALinkOnlyLogs) {
    // This agent is created straight from the template and never spawned through the link, so the
    // call has to be handed to it directly.
    engine::Object* loose = engine().resources().Instantiate(MainNetworkManager::kAgentTemplate);
    auto* agent = loose->GetComponent<NetworkAgent>();
    std::string reason;
    std::string name;
    const Bytes payload = Calls::kClientStartTurn.Encode(30).value();
    // Applied is returned although the turn does not move: the outcome does not say that the
    // interface changed. The counter check below does that, with 20 as its starting value.
    EXPECT_EQ(agent->InvokeTargetCall(Calls::kClientStartTurn.hash, Payload(payload.data(), payload.size()),
                                      reason, name),
              NetworkAgent::CallOutcome::Applied);
    EXPECT_TRUE(world.log().Contains("TargetRPC ClientStartTurn called on server."));
    EXPECT_EQ(Ui().BossTurn(), 20);
}

class ForeignAgentCallsTest : public BattleLinkWorld {
protected:
    void SetUp() override {
        BattleLinkWorld::SetUp();
        // Set between the base set-up and the join, since the join is when the second agent is
        // spawned. That order is why these tests have a fixture of their own.
        server.spawnForeignAgent = true;
        ASSERT_TRUE(Join());
        GridController::GenerateGrid({{0, 0}, {1, 1}, {9, 5}, {0, 0}});
    }
};

// On another player's agent the turn, highlight and fog calls leave no trace; the other calls still
// reach the interface.
TEST_F(ForeignAgentCallsTest, OnlyTheInterfaceCallsActOnAnotherPlayersAgent) {
    UIManager& ui = *UIManager::Instance();
    ASSERT_TRUE(server.SendForeign(Calls::kClientStartTurn, 30));
    ASSERT_TRUE(
        server.SendForeign(Calls::kClientHighlightCells, std::vector<Vector2>{{1, 1}}, CellHighlight::Move));
    // Sent last as a marker: once its popup shows, the two calls sent before it on the same link
    // have had their turn, and the checks for no effect mean something.
    ASSERT_TRUE(server.SendForeign(Calls::kClientOnError, std::string("From the other agent")));
    ASSERT_TRUE(Step([&] { return !PopupText().empty(); }, 30));
    EXPECT_EQ(PopupText(), "From the other agent");
    EXPECT_EQ(ui.BossTurn(), 20);
    EXPECT_EQ(GridController::GetCell(1, 1)->CurrentHighlight(), CellHighlight::Idle);
    // Both lists are checked, because the highlight must not end up on the local agent either.
    EXPECT_TRUE(ForeignAgent()->HighlightedCells().empty());
    EXPECT_TRUE(Agent()->HighlightedCells().empty());
}

} // namespace
} // namespace battle_test
