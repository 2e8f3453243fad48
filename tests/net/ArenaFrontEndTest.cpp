// Arena and lobby games through the text front end against the sandbox game server: the matchmaking
// search, the rooms lobby with its passwords, watching a running room, the first-turn pick with its draw,
// the card choice and the emotes.
#include "FrontEndBattle.h"

#include "backend/Profile.h"
#include "battle/CardView.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Text.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using protocol::GameMode;
using ::testing::HasSubstr;
using ::testing::Not;

class ArenaFrontEndTest : public FrontEndBattle {
protected:
    void SetUp() override {
        FrontEndBattle::SetUp();
        protocol::ProfileData profile = game::Profile::GetProfileData();
        profile.emotes = std::vector<protocol::Text>{"Emote_Wave", "Emote_Cry"};
        game::Profile::Setup(profile, false);
    }

    const engine::Button& SelectButton(const engine::Object& row) {
        for (std::size_t i = 0; i < row.childCount(); ++i)
            if (const auto* button = row.child(i).GetComponent<engine::Button>())
                return *button;
        throw std::runtime_error("a row without its button");
    }
    // The open room of that owner, by the owner's name or player id.
    const engine::Object* OpenRoom(const std::string& owner) {
        const engine::Object& rows = *Arena().roomsParent;
        for (std::size_t i = 0; i < rows.childCount(); ++i)
            if (const auto* room = rows.child(i).GetComponent<game::RoomView>();
                room && (room->RoomName() == owner || room->PlayerId() == owner))
                return &rows.child(i);
        return nullptr;
    }
};

TEST_F(ArenaFrontEndTest, AMatchmadeGameFromTheSearchThroughThePickToCardsAndEmotes) {
    StartBattle(GameMode::Arena);
    ASSERT_TRUE(Step(
        [&] { return game::UIManager::Instance() && Arena().arenaSearchPanel->activeInHierarchy(); }, 1200));
    // The search shows over the battle scene, the loading screen gone, with a tip.
    const std::string search = Screen();
    EXPECT_THAT(search, HasSubstr("Searching for an opponent..."));
    EXPECT_THAT(search, HasSubstr("Tip: "));
    EXPECT_FALSE(loading->IsLoadingShown());

    PickTheFirstTurn();
    // The battle opens against the rival, whose plate the server fills.
    ASSERT_TRUE(Step([&] { return Ui().view.profileUIs[1].playerId == "SandboxRival"; }, 1200));
    EXPECT_THAT(Screen(), HasSubstr("Sandbox Rival"));
    EXPECT_THAT(Screen(), HasSubstr("Portrait: RedEvilElfMageIcon"));
    EXPECT_THAT(Screen(), HasSubstr("The match begins in"));

    // The player won the pick: the first turn is theirs, and it opens with the card choice.
    ASSERT_TRUE(Step([&] { return Ui().view.cardsPopup->activeInHierarchy(); }, 1200)) << Screen();
    EXPECT_TRUE(Ui().view.endTurnButton->interactable);
    const std::string cards = Screen();
    EXPECT_THAT(cards, HasSubstr("Choose a card"));
    EXPECT_THAT(cards, HasSubstr("Attack of your heroes + 10"));
    const engine::Object& second = Ui().view.cardsParent->child(1);
    ASSERT_TRUE(Tap(*second.GetComponent<game::CardView>()->button));
    ASSERT_TRUE(Step([&] { return Received("ChooseCard") == 1; }));
    engine().RunFor(1.3);
    EXPECT_FALSE(Ui().view.cardsPopup->activeInHierarchy());

    // An emote goes to the server, which shows it on the player's plate; the rival answers on its own.
    ASSERT_TRUE(Run("tap Emote 1").ok) << out.str();
    ASSERT_TRUE(Step([&] { return Ui().view.profileUIs[0].emoteImage->sprite == "Emote_Wave"; }));
    EXPECT_THAT(Screen(), HasSubstr("Emote: Emote_Wave"));
    ASSERT_TRUE(Step([&] { return Ui().view.profileUIs[1].emoteImage->sprite == "Emote_Laugh"; }, 300));
    // A second emote within the minute stays on this side.
    ASSERT_TRUE(Run("tap Emote 2").ok);
    engine().RunFor(0.5);
    EXPECT_EQ(Received("ServerDisplayEmote"), 1u);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "Stop spamming").empty());
}

TEST_F(ArenaFrontEndTest, TheSearchCanBeCancelled) {
    StartBattle(GameMode::Arena);
    ASSERT_TRUE(Step(
        [&] { return game::UIManager::Instance() && Arena().arenaSearchPanel->activeInHierarchy(); }, 1200));
    ASSERT_TRUE(Run("tap Cancel").ok);
    ASSERT_TRUE(Step([&] { return Received("CancelMatchmaking") == 1; }));
    // The game is over without a reconnection offer: the player is back in the town.
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }, 1200));
    EXPECT_FALSE(loading->IsReconnectShown());
}

TEST_F(ArenaFrontEndTest, TheLobbyJoinsALockedRoomWithItsPasswordOnly) {
    StartBattle(GameMode::Lobby);
    ASSERT_TRUE(Step([&] { return game::UIManager::Instance() && OpenRoom("Brann"); }, 1200));
    const std::string lobby = Screen();
    EXPECT_THAT(lobby, HasSubstr("Mira"));
    EXPECT_THAT(lobby, HasSubstr("Orla Vs Teo"));
    EXPECT_FALSE(loading->IsLoadingShown());

    ASSERT_TRUE(Tap(SelectButton(*OpenRoom("Brann"))));
    const engine::InputField& join = *Arena().joinPasswordInput;
    ASSERT_TRUE(TypeInto(join, "4321"));
    ASSERT_TRUE(Tap(*Arena().joinRoom));
    ASSERT_TRUE(Step([&] { return PopupText() == "Wrong password"; })) << Screen();
    ClosePopup();
    EXPECT_FALSE(PickShown());

    ASSERT_TRUE(TypeInto(join, "1234"));
    ASSERT_TRUE(Tap(*Arena().joinRoom));
    PickTheFirstTurn();
    ASSERT_TRUE(Step([&] { return Ui().view.profileUIs[1].playerId == "SandboxBrann"; }, 1200));
    EXPECT_THAT(Screen(), HasSubstr("Brann"));
}

TEST_F(ArenaFrontEndTest, AnOwnRoomWithAnEmptyPasswordFills) {
    StartBattle(GameMode::Lobby);
    ASSERT_TRUE(Step([&] { return game::UIManager::Instance() && OpenRoom("Brann"); }, 1200));
    // Watching without a running room chosen only asks for one.
    ASSERT_TRUE(Tap(*Arena().spectatingRoom));
    EXPECT_EQ(PopupText(), game::ArenaView::kSelectRoomFirst);
    ClosePopup();
    EXPECT_EQ(Received("SpectatingRoom"), 0u);

    // An own room, no password typed: the server lists it and a sandbox player joins it.
    ASSERT_TRUE(Tap(*Arena().createRoom));
    ASSERT_TRUE(Step([&] { return OpenRoom(login->GetPlayerID()) != nullptr; })) << Screen();
    EXPECT_EQ(Received("CreateRoom"), 1u);
    ASSERT_TRUE(Step([&] { return PickingNow(); }, 1200)) << Screen();
    // The password never reaches the server's log or the journal in the clear.
    for (const auto& message : world.gameServer().received())
        if (message.name == "CreateRoom")
            EXPECT_EQ(message.arguments.dump(), R"(["***"])");
}

TEST_F(ArenaFrontEndTest, ClosingTheOwnRoomLeavesTheLobbyForTheTown) {
    StartBattle(GameMode::Lobby);
    ASSERT_TRUE(Step([&] { return game::UIManager::Instance() && OpenRoom("Brann"); }, 1200));
    ASSERT_TRUE(TypeInto(*Arena().createPasswordInput, "s3cret"));
    ASSERT_TRUE(Tap(*Arena().createRoom));
    ASSERT_TRUE(Step([&] { return OpenRoom(login->GetPlayerID()) != nullptr; }));
    ASSERT_TRUE(Tap(*Arena().closeRoom));
    ASSERT_TRUE(Step([&] { return Received("CloseRoom") == 1; }));
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }, 1200));
    EXPECT_FALSE(loading->IsReconnectShown());
    for (const engine::Json& line : journal)
        EXPECT_EQ(line.dump().find("s3cret"), std::string::npos) << line.dump();
}

TEST_F(ArenaFrontEndTest, ARunningRoomIsWatchedToItsEndWithoutAResultPanel) {
    StartBattle(GameMode::Lobby);
    ASSERT_TRUE(Step(
        [&] { return game::UIManager::Instance() && Arena().activeRoomsParent->childCount() > 0; }, 1200));
    const engine::Object& running = Arena().activeRoomsParent->child(0);
    ASSERT_TRUE(Tap(SelectButton(running)));
    ASSERT_TRUE(Tap(*Arena().spectatingRoom));
    ASSERT_TRUE(Step([&] { return Received("SpectatingRoom") == 1; }));
    ASSERT_TRUE(Step([&] { return Ui().GameMode() == GameMode::Spectator; }, 1200));
    const std::string watched = Screen();
    EXPECT_THAT(watched, HasSubstr("Orla"));
    EXPECT_THAT(watched, HasSubstr("Teo"));
    EXPECT_THAT(watched, Not(HasSubstr("] End turn"))); // a spectator plays nothing
    // The server names the sides, so each player's rows show under their own tab.
    EXPECT_THAT(watched, HasSubstr("Player one"));
    EXPECT_THAT(watched, HasSubstr("Player two"));
    EXPECT_EQ(Ui().PlayerUnitInfos().size(), 2u);
    EXPECT_EQ(Ui().OtherUnitInfos().size(), 2u);
    ASSERT_TRUE(Step([&] { return *game::MainNetworkManager::gameEnded; }, 60 * 90)) << Screen();
    engine().RunFor(1);
    EXPECT_FALSE(ResultShown());
}

} // namespace
} // namespace battle_test
