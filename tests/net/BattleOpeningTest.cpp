// The road into a battle end to end: the battle-session request to the sandbox backend, the link to
// the sandbox game server over real UDP on loopback, the battle scene and the ready report; then the
// lost link, the rejoin and the tutorial started anew.
#include "BattleLinkWorld.h"
#include "platform/RawPeer.h"

#include "backend/Profile.h"
#include "battle/BattleScene.h"
#include "battle/UIManager.h"
#include "engine/Button.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using engine::Json;
using game::MainNetworkManager;
using game::PlayfabManager;
using protocol::GameMode;
using protocol::GameServerRequest;
using sandbox::gameserver::BattlePhase;
using sandbox::gameserver::SandboxGameServer;
using ::testing::Contains;
using ::testing::ElementsAre;

class BattleOpeningTest : public ClientWorld {
protected:
    BattleOpeningTest() : ClientWorld({.gameScreens = true, .gameServer = true}) {}

    SandboxGameServer& GameServer() { return world.gameServer(); }
    const sandbox::gameserver::Battle* CurrentBattle() {
        const auto battles = GameServer().battles();
        return battles.empty() ? nullptr : GameServer().FindBattle(battles.back());
    }
    // Asks for a battle and runs until the game server has the client's ready report.
    bool Launch(GameServerRequest request) {
        PlayfabManager::Instance()->StartGame(request);
        return Step([&] { return CurrentBattle() && CurrentBattle()->ready(); });
    }
    void Cut() {
        GameServer().Disconnect(GameServer().battles().back(), "test cut");
        ASSERT_TRUE(Step([&] { return !Manager()->IsClientActive(); }));
    }
    void Press(const char* button) {
        engine::Object* found = loading->view.reconnectBackground->Find(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->GetComponent<engine::Button>()->Click()) << button;
    }
    int BackendCalls(std::string_view name) {
        int count = 0;
        for (const Json& line : Lines("backend.call"))
            count += line.value("name", "") == name ? 1 : 0;
        return count;
    }
    std::vector<std::string> Messages(std::string_view kind, std::string_view key) {
        std::vector<std::string> names;
        for (const Json& line : Lines(kind))
            names.push_back(line.value(std::string(key), ""));
        return names;
    }
};

TEST_F(BattleOpeningTest, AcceptedClientLoadsTheBattleSceneAndReportsReadyWithItsTicket) {
    *MainNetworkManager::gameEnded = true;
    ASSERT_TRUE(Launch({4, GameMode::Stage, protocol::MineType::Gold, protocol::StageType::Normal}));
    EXPECT_EQ(ActiveScene(), game::kStageBattleScene);
    EXPECT_NE(game::UIManager::Instance(), nullptr);
    EXPECT_TRUE(*MainNetworkManager::multiplayerSceneLoaded);
    EXPECT_FALSE(*MainNetworkManager::gameEnded);
    EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Stage);
    EXPECT_TRUE(world.log().Contains("On Auth Message " + std::string(SandboxGameServer::kAcceptedMessage)));

    // The server took the ticket as the player's own: its log keeps it as a secret.
    const auto& received = GameServer().received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].name, "AuthRequestMessage");
    EXPECT_EQ(received[0].arguments.value("PlayerId", ""), login->GetPlayerID());
    EXPECT_EQ(received[1].name, "PlayerReady");
    EXPECT_EQ(CurrentBattle()->phase(), BattlePhase::Ready);

    // Both sides in the journal, the secrets as "***".
    const auto sent = Lines("gameclient.send");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0]["name"], "AuthRequestMessage");
    EXPECT_EQ(sent[0]["arguments"]["PlayerSessionId"], "***");
    EXPECT_EQ(sent[1]["name"], "PlayerReady");
    EXPECT_EQ(sent[1]["arguments"]["sessionTicket"], "***");
    const auto answers = Lines("gameclient.receive");
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers[0]["name"], "AuthResponseMessage");
    EXPECT_EQ(answers[0]["arguments"]["Code"], 100);
    EXPECT_THAT(Messages("gameserver.in", "message"), Contains("AuthRequestMessage"));
    EXPECT_THAT(Messages("gameserver.in", "message"), Contains("PlayerReady"));
    EXPECT_THAT(Messages("gameserver.out", "message"), Contains("AuthResponseMessage"));

    const std::string ticket = login->SessionTicket;
    const std::string session = *MainNetworkManager::playerSessionId;
    ASSERT_FALSE(session.empty());
    for (const Json& line : journal) {
        const std::string text = line.dump();
        EXPECT_EQ(text.find(ticket), std::string::npos) << text;
        EXPECT_EQ(text.find(session), std::string::npos) << text;
    }
    for (const auto& entry : world.log().entries()) {
        EXPECT_EQ(entry.message.find(ticket), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(session), std::string::npos) << entry.message;
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(BattleOpeningTest, ALostBattleIsRejoinedInItsModeAndTheOpeningRunsAgain) {
    ASSERT_TRUE(Launch({2, GameMode::Boss, {}, {}}));
    const std::string session = *MainNetworkManager::playerSessionId;
    const auto firstConnection = GameServer().battles().back();
    Cut();
    EXPECT_TRUE(loading->IsReconnectShown());
    EXPECT_TRUE(loading->view.cancelRefundButton->activeSelf());
    EXPECT_EQ(ActiveScene(), kTown);

    Press("ReconnectButton");
    ASSERT_TRUE(Step([&] {
        return CurrentBattle() && GameServer().battles().back() != firstConnection &&
               CurrentBattle()->ready();
    }));
    EXPECT_EQ(BackendCalls(sandbox::kReconnectDev), 1);
    EXPECT_EQ(BackendCalls(sandbox::kStartGameDev), 1);
    EXPECT_FALSE(loading->IsReconnectShown());
    EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Boss);
    EXPECT_EQ(*MainNetworkManager::playerSessionId, session);
    EXPECT_EQ(ActiveScene(), game::kStageBattleScene);
    EXPECT_EQ(CurrentBattle()->gameMode(), GameMode::Boss);
    EXPECT_FALSE(*MainNetworkManager::gameEnded);
    // The second opening: authenticated, sent to the scene, spawned, ready again.
    int readies = 0;
    for (const auto& message : GameServer().received())
        readies += message.name == "PlayerReady" ? 1 : 0;
    EXPECT_EQ(readies, 2);

    // After the opening a lost link offers no refund.
    *MainNetworkManager::gameplayLoaded = true;
    Cut();
    EXPECT_TRUE(loading->IsReconnectShown());
    EXPECT_FALSE(loading->view.cancelRefundButton->activeSelf());
}

TEST_F(BattleOpeningTest, ATutorialIsStartedAnewInsteadOfRejoined) {
    // A player whose first battle is still ahead: the backend admits the tutorial only then.
    world.sandbox().store().RemoveData(login->GetPlayerID(), sandbox::DataKind::User, "TutorialsProgress");
    ASSERT_TRUE(Launch({1, GameMode::Tutorial, {}, {}}));
    EXPECT_EQ(ActiveScene(), game::kTutorialBattleScene);
    const std::string first = *MainNetworkManager::playerSessionId;
    Cut();
    ASSERT_TRUE(loading->IsReconnectShown());

    Press("ReconnectButton");
    ASSERT_TRUE(Step([&] {
        return CurrentBattle() && CurrentBattle()->ready() && ActiveScene() == game::kTutorialBattleScene;
    }));
    EXPECT_EQ(BackendCalls(sandbox::kReconnectDev), 0);
    EXPECT_EQ(BackendCalls(sandbox::kStartGameDev), 2);
    EXPECT_NE(*MainNetworkManager::playerSessionId, first);
    EXPECT_EQ(CurrentBattle()->gameMode(), GameMode::Tutorial);
    EXPECT_FALSE(loading->IsReconnectShown());
}

// Peers that connect and never authenticate neither fill the game server nor stay on it: the player's
// battle opens beside sixteen of them, and the server drops them on its own clock.
TEST_F(BattleOpeningTest, IdlePeersNeitherKeepThePlayerOutNorStay) {
    std::vector<std::unique_ptr<net_test::RawPeer>> idle;
    for (int i = 0; i < 16; ++i)
        net_test::RawPeer::ConnectTo(idle, GameServer().port());
    ASSERT_TRUE(Step([&] {
        return GameServer().server().connections().size() == idle.size() &&
               std::all_of(idle.begin(), idle.end(), [](const auto& peer) { return peer->connected; });
    }));

    ASSERT_TRUE(Launch({4, GameMode::Stage, protocol::MineType::Gold, protocol::StageType::Normal}));
    EXPECT_EQ(ActiveScene(), game::kStageBattleScene);

    const int frames = static_cast<int>((SandboxGameServer::kAuthenticationSeconds + 1) * 60);
    ASSERT_TRUE(Step(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto& peer) { return peer->disconnected; });
        },
        frames));
    for (const auto& peer : idle)
        EXPECT_EQ(peer->closeCode, platform::netlib::kCloseAuthenticationTimedOut);
    EXPECT_EQ(GameServer().server().connections().size(), 1u);
    ASSERT_NE(CurrentBattle(), nullptr);
    EXPECT_TRUE(CurrentBattle()->ready());
    EXPECT_TRUE(Manager()->IsClientActive());
}

// A session the server no longer admits is refused with a code other than 100: for a new battle no
// overlay, the loading screen down and the time-out pop-up.
TEST_F(BattleOpeningTest, ARefusedSessionEndsInThePopupAndTheTown) {
    ASSERT_TRUE(Launch({1, GameMode::Stage, {}, {}}));
    const std::string stale = *MainNetworkManager::playerSessionId;
    *MainNetworkManager::gameEnded = true; // the battle was left
    MainNetworkManager::StopClient();
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }));
    ASSERT_TRUE(Launch({2, GameMode::Stage, {}, {}})); // finishes the earlier session
    *MainNetworkManager::gameEnded = true;
    MainNetworkManager::StopClient();
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }));

    ClosePopup();
    *MainNetworkManager::playerSessionId = stale;
    const auto endpoint = GameServer().endpoint();
    ASSERT_TRUE(loading->Connect(endpoint.ip, endpoint.port));
    ASSERT_TRUE(Step([&] { return !Manager()->IsClientActive(); }));
    EXPECT_EQ(Manager()->networkClient()->lastCause(), platform::netlib::DisconnectCause::Refused);
    EXPECT_TRUE(
        world.log().Contains("On Auth Message " + std::string(SandboxGameServer::kFinishedSessionMessage)));
    EXPECT_FALSE(loading->IsReconnectShown());
    EXPECT_FALSE(loading->IsLoadingShown());
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    EXPECT_EQ(ActiveScene(), kTown);
}

} // namespace
} // namespace battle_test
