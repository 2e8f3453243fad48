// The arena's waiting screens inside the battle scene: the lobby's rows, selection and buttons, and
// the first-turn pick, driven as the battle interface drives them.
#include "backend/Profile.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "net/MainNetworkManager.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::Object;
using game::ArenaView;
using game::MainNetworkManager;
using game::PickOrderView;
using protocol::ActiveRoomData;
using protocol::GameMode;
using protocol::RoomData;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::TestWorld;

// The scene owns both views and the fixture only points at them. The pointers are null until SetUp
// opens the scene, because the views are built by the registered callback and not by the fixture
// itself.
struct ArenaViewsTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    // Bound to the world's engine, so world has to be declared before it: members are initialised
    // in the order of their declaration.
    engine::Engine& engine = world.engine();
    ArenaView* arena = nullptr;
    PickOrderView* pick = nullptr;

    void SetUp() override {
        // Runs when the scene is opened below. The sound manager and popup handler are part of the
        // scene because the buttons play a click and the lobby reports a missing choice through a
        // popup.
        engine.scenes().Register("Lobby", [this](engine::Scene& scene) {
            game::SoundManager::Build(scene);
            game::PopupHandler::Build(scene);
            Object& canvas = scene.CreateObject("BattleCanvas");
            canvas.AddComponent<engine::Canvas>();
            arena = &ArenaView::Build(canvas);
            pick = &PickOrderView::Build(canvas);
        });
        world.Open("Lobby");
        engine.RunFrames(1);
    }

    // Rows being destroyed stay among the children for a while, so they are passed over; otherwise
    // a rebuilt list would show old and new rows together.
    std::vector<std::string> Texts(Object& parent, const char* name) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < parent.childCount(); ++i)
            if (!parent.child(i).IsDestroying())
                texts.push_back(parent.child(i).Find(name)->GetComponent<engine::Text>()->text);
        return texts;
    }
    // Counts live rows only, so index 0 is the first row of the current list even while old ones
    // are still leaving. An index past the end throws from at().
    template <class Row> Row& RowAt(const engine::Handle<Object>& parent, std::size_t index) {
        std::vector<Row*> rows;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (!parent->child(i).IsDestroying())
                rows.push_back(parent->child(i).GetComponent<Row>());
        return *rows.at(index);
    }
    // Gives an empty text while no popup is showing, so a message left over from an earlier popup
    // is not taken for a new one.
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // Totals all clicks played since the engine started, so a test compares the count before and
    // after an action.
    int Clicks() {
        int count = 0;
        for (const auto& play : engine.audio().plays())
            count += play.clip == "Click" ? 1 : 0;
        return count;
    }
};

TEST_F(ArenaViewsTest, TheLobbyShowsThePlayerAndTheRoomRowsAndAChosenRoomOutlivesARebuild) {
    protocol::ProfileData profile;
    profile.playerName = "Knight";
    profile.playerId = "P-me";
    game::Profile::Setup(profile, false);
    arena->DisplayRooms(true);
    EXPECT_TRUE(arena->roomPanel->activeSelf());
    EXPECT_EQ(arena->playerName->text, "Knight");
    EXPECT_EQ(arena->playerId->text, "P-me");

    // The same name has two jobs: with a bool it shows or hides the panel, with a list it rebuilds
    // the rows.
    arena->DisplayRooms(std::vector<RoomData>{{"Ann", 1, "P-ann"}, {"Bob", 2, "P-bob"}});
    arena->DisplayActiveRooms(std::vector<ActiveRoomData>{{"guid-1", "Cid", "Dee", 2}});
    engine.RunFrames(1);
    EXPECT_THAT(Texts(*arena->roomsParent, "PlayerName"), ElementsAre("Ann", "Bob"));
    EXPECT_THAT(Texts(*arena->roomsParent, "NumberOfPlayers"), ElementsAre("1/2", "2/2"));
    EXPECT_THAT(Texts(*arena->activeRoomsParent, "InfoData"), ElementsAre("Cid Vs Dee"));

    // A tap on a row chooses it; a later tap on another row replaces the choice.
    RowAt<game::RoomView>(arena->roomsParent, 0).Join();
    RowAt<game::RoomView>(arena->roomsParent, 1).Join();
    RowAt<game::RoomActiveView>(arena->activeRoomsParent, 0).Join();
    // The two lists keep separate choices. Bob replaced Ann, but choosing the running room
    // afterwards left P-bob in place.
    EXPECT_EQ(arena->SelectedRoomId(), "P-bob");
    EXPECT_EQ(arena->currentSelectRoom->text, "Bob");
    EXPECT_EQ(arena->SelectedRoomGuid(), "guid-1");

    // Empty lists remove all the rows, yet the choices remain, because the view holds the ids
    // itself and does not look them up in the rows.
    arena->DisplayRooms(std::vector<RoomData>{});
    arena->DisplayActiveRooms(std::vector<ActiveRoomData>{});
    engine.RunFrames(1);
    EXPECT_EQ(arena->roomsParent->childCount(), 0u);
    EXPECT_EQ(arena->activeRoomsParent->childCount(), 0u);
    EXPECT_EQ(arena->SelectedRoomId(), "P-bob");
    EXPECT_EQ(arena->currentSelectRoom->text, "Bob");
    EXPECT_EQ(arena->SelectedRoomGuid(), "guid-1");
}

TEST_F(ArenaViewsTest, TheLobbyButtonsRunTheLatestActionWithWhatThePlayerChoseAndTyped) {
    arena->DisplayArenaSearch(true);
    arena->DisplayRooms(true);
    // Outlives the loop below, so the actions may hold it by reference. An entry starting with
    // "old " would mean that an action from the first round was still attached.
    std::vector<std::string> ran;
    for (int round = 0; round < 2; ++round) {
        // Assigning again replaces the earlier action.
        const std::string tag = round == 0 ? "old " : "";
        // The tag is copied into each action because it ends with its round, long before the
        // buttons are clicked.
        arena->AssignCreateRoom(
            [&, tag](const std::string& password) { ran.push_back(tag + "create " + password); });
        arena->AssignJoinRoom([&, tag](const std::string& id, const std::string& password) {
            ran.push_back(tag + "join " + id + "/" + password);
        });
        arena->AssignCancelMatchmaking([&, tag] { ran.push_back(tag + "cancel"); });
        arena->AssignCloseRoom([&, tag] { ran.push_back(tag + "close"); });
        arena->AssignSpecatingRoom(
            [&, tag](const std::string& guid) { ran.push_back(tag + "watch " + guid); });
    }
    arena->createPasswordInput->SetText("");
    arena->createRoom->Click();
    arena->joinPasswordInput->SetText("pw");
    // No room has been chosen yet, and the join still runs with an empty id. The view does not
    // check this for joining, whereas it does for spectating.
    arena->joinRoom->Click();
    arena->SetRoomId("P-ann", "Ann");
    arena->joinRoom->Click();

    // Spectating needs a running room chosen first.
    arena->spectatingRoom->Click();
    // The refused tap must not run the action either: the final list holds a single watch entry,
    // the one made after a room was set.
    EXPECT_EQ(Popup(), ArenaView::kSelectRoomFirst);
    arena->SetRoomGuid("guid-9");
    arena->spectatingRoom->Click();
    EXPECT_FALSE(arena->roomPanel->activeSelf());
    EXPECT_TRUE(arena->closeSpectator->activeSelf());

    for (const bool close : {false, true}) {
        *MainNetworkManager::gameEnded = false;
        // Spectating hid the room panel, so it is shown again before each of the two buttons is
        // tried.
        arena->DisplayRooms(true);
        (close ? arena->closeRoom : arena->cancelMatchmaking)->Click();
        // The actions assigned here only add to the list, so the flag was set by the button's own
        // handling.
        EXPECT_TRUE(*MainNetworkManager::gameEnded);
    }
    EXPECT_THAT(ran, ElementsAre("create ", "join /pw", "join P-ann/pw", "watch guid-9", "cancel", "close"));
}

TEST_F(ArenaViewsTest, TheTipShowsItsTermTranslated) {
    engine.localization().AddTerm("English", "Arena_Tip_3", "Stun before you strike");
    arena->UpdateTipsTerm("Arena_Tip_3");
    // The view keeps the term as well as the translated text, so the two are checked separately.
    EXPECT_EQ(arena->TipTerm(), "Arena_Tip_3");
    EXPECT_EQ(arena->tipText->text, "Stun before you strike");
}

TEST_F(ArenaViewsTest, PicksGoOnlyInTheArenaModesAndEveryPickClicks) {
    std::vector<int> picked;
    pick->AssignChooseRockPaperScissors([&](int index) { picked.push_back(index); });
    // Replaces the first action. The added 10 tells them apart: clicking button 2 must give 12
    // alone, not 2 followed by 12.
    pick->AssignChooseRockPaperScissors([&](int index) { picked.push_back(10 + index); });
    pick->DisplayRockPaperScissors(true);
    struct Case {
        GameMode mode;
        bool sends;
    };
    for (const Case& c :
         {Case{GameMode::Arena, true}, Case{GameMode::Lobby, true}, Case{GameMode::Stage, false},
          Case{GameMode::Spectator, false}, Case{GameMode::Tutorial, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        picked.clear();
        *MainNetworkManager::gameMode = c.mode;
        // Measured before each tap, because the sound is expected in every mode, including those
        // where the pick is not sent on.
        const int clicks = Clicks();
        ASSERT_TRUE(pick->rockPaperScissorsButtons[2]->Click());
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_EQ(picked, c.sends ? std::vector<int>{12} : std::vector<int>{});
    }
}

TEST_F(ArenaViewsTest, TheResultShowsBothPicksAndWhoGoesFirstAndTheNextPickStartsFresh) {
    struct Case {
        const char* name;
        int first;
        int second;
        bool winner;
        bool draw;
        const char* term;
        const char* slot1;
        const char* slot2;
    };
    // The picks are 0 rock, 1 paper and 2 scissors. The third case passes winner as true together
    // with draw and still expects "Draw", so the draw is decided before the winner.
    for (const Case& c : {Case{"won", 0, 2, true, false, "First_Turn", "Rock", "Scissors"},
                          Case{"lost", 1, 0, false, false, "Second_Turn", "Paper", "Rock"},
                          Case{"draw whatever won", 1, 1, true, true, "Draw", "Paper", "Paper"}}) {
        SCOPED_TRACE(c.name);
        pick->DisplayRockPaperScissors(true);
        pick->DisplayRockPaperScissorsResults(c.first, c.second, c.winner, c.draw);
        EXPECT_TRUE(pick->rockPaperScissorsView->activeSelf());
        EXPECT_FALSE(pick->rockPaperScissorsPickView->activeSelf());
        EXPECT_TRUE(pick->rockPaperScissorsResultView->activeSelf());
        EXPECT_EQ(pick->ResultTerm(), c.term);
        EXPECT_EQ(pick->rockPaperScissorsResultSlot1->sprite, c.slot1);
        EXPECT_EQ(pick->rockPaperScissorsResultSlot2->sprite, c.slot2);
    }
    // Hiding and showing again has to bring back the pick view; otherwise the round after a draw
    // would open on the old result.
    pick->DisplayRockPaperScissors(false);
    pick->DisplayRockPaperScissors(true);
    EXPECT_TRUE(pick->rockPaperScissorsPickView->activeSelf());
    EXPECT_FALSE(pick->rockPaperScissorsResultView->activeSelf());
    pick->UpdateTimerBar(0.4f);
    EXPECT_FLOAT_EQ(pick->timerBar->fillAmount, 0.4f);
    // Valid picks run from 0 to 2, so the first number past each end is refused.
    EXPECT_FALSE(pick->IsPick(3));
    EXPECT_FALSE(pick->IsPick(-1));
}

} // namespace
