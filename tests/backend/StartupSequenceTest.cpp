// The start-up after a login against the sandbox: the chain of calls in its order, the version gate,
// the player-data load with its default profile and key rules, the read-only flags, the way into the
// town, and the retry a failed step offers.
#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "missions/DailyMissionMaster.h"
#include "net/MainNetworkManager.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Json;
using game::LoginManager;
using testing::ElementsAre;

class StartupSequenceTest : public testing::Test {
protected:
    void SetUp() override {
        engine.prefs().SetInt("Privacy", 1);
        engine.journal().SetSink([this](const std::string& line) { journal.push_back(Json::parse(line)); });
    }
    void TearDown() override { engine.journal().SetSink({}); }

    // Logs in as a guest and steps until the chain has left the login scene, or the time runs out.
    void LogIn(double seconds = 10) {
        world.Open("Login");
        engine.RunFrames(1);
        login = LoginManager::Instance();
        ASSERT_NE(login, nullptr);
        login->LoginWithDeviceID();
        engine.RunUntil([&] { return Scene() == "Town"; }, seconds);
        engine.RunFor(1);
    }
    std::string Scene() { return engine.scenes().activeScene().name(); }
    std::vector<std::string> Calls() const {
        std::vector<std::string> names;
        for (const Json& line : journal)
            if (line.value("kind", "") == "backend.call")
                names.push_back(line.value("name", ""));
        return names;
    }
    std::size_t Position(const std::string& call) const {
        const auto calls = Calls();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    bool Called(const std::string& call) const { return Position(call) < Calls().size(); }
    // A returning player: the account exists, with what the test stores for it.
    std::string ReturningPlayer() {
        const std::string id = world.SignInAsGuest();
        world.sandbox().store().SetStatistic(id, "level", 7);
        return id;
    }

    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LoginManager* login = nullptr;
    std::vector<Json> journal;
};

TEST_F(StartupSequenceTest, AReturningPlayerReachesTheTownThroughTheChainInItsOrder) {
    const std::string id = ReturningPlayer();
    auto& store = world.sandbox().store();
    store.SetData(id, sandbox::DataKind::ReadOnly, "IsMod", "TRUE", "Private", {});
    store.SetData(id, sandbox::DataKind::User, "PlayerName", "Ann", "Private", {});
    LogIn();
    ASSERT_EQ(Scene(), "Town");
    // Each step after the one before it.
    const std::vector<std::string> order{"GrantAccess",        "GetAllWalletNFTs",    "GetTitleData",
                                         "GetUserData",        "GetPlayerStatistics", "ConvertParty",
                                         "GetUserReadOnlyData"};
    const auto calls = Calls();
    auto at = calls.begin();
    for (const std::string& call : order) {
        at = std::find(at, calls.end(), call);
        EXPECT_NE(at, calls.end()) << call << " after the steps before it";
    }
    EXPECT_TRUE(Called("GetUserInventory"));
    // Beside the chain: the products, the town shop's stocks and the account record.
    EXPECT_TRUE(Called("GetStoreItems"));
    EXPECT_TRUE(Called("GetAccountInfo"));
    EXPECT_FALSE(Called("UnlockPackage")); // a registration's alone
    // No stored profile: the default one, named by the player data, at the statistic's level, kept
    // locally only.
    const protocol::ProfileData profile = game::Profile::GetProfileData();
    EXPECT_EQ(profile.playerName, std::optional<std::string>("Ann"));
    EXPECT_EQ(profile.level, 7);
    EXPECT_EQ(profile.image, std::optional<std::string>("TamberlowIcon"));
    EXPECT_EQ(profile.playerId, std::optional<std::string>(id));
    ASSERT_TRUE(profile.emotes);
    EXPECT_EQ((*profile.emotes)[0], std::optional<std::string>("HelloEmote"));
    EXPECT_FALSE(store.GetValue(id, sandbox::DataKind::User, "Profile").has_value());
    // The read-only flags of the town.
    EXPECT_TRUE(game::Profile::GetIsMod());
}

TEST_F(StartupSequenceTest, ARegistrationUnlocksTheWelcomeDealAndSkipsTheWalletStep) {
    world.Open("Login");
    engine.RunFrames(1);
    login = LoginManager::Instance();
    login->view.regUsername->SetText("knight7");
    login->view.regPass->SetText("secret12");
    login->view.regEmail->SetText("knight7@example.com");
    login->Register();
    engine.RunFor(3);
    ASSERT_TRUE(Called("UnlockPackage"));
    for (const Json& line : journal)
        if (line.value("name", "") == "UnlockPackage" && line.value("kind", "") == "backend.call")
            EXPECT_NE(line.dump().find("knight.deal"), std::string::npos);
    EXPECT_FALSE(Called("GetAllWalletNFTs"));
    EXPECT_TRUE(Called("GetTitleData"));
}

TEST_F(StartupSequenceTest, ANewPlayerIsSentToTheFirstBattle) {
    LogIn(5);
    ASSERT_TRUE(Called("StartGameDev"));
    for (const Json& line : journal)
        if (line.value("name", "") == "StartGameDev" && line.value("kind", "") == "backend.call")
            EXPECT_NE(line.dump().find(R"(\"gameMode\":5)"), std::string::npos) << line.dump();
    EXPECT_FALSE(Called("GetUserReadOnlyData") && Scene() == "Town");
    EXPECT_EQ(game::MainNetworkManager::OfflineScene(), "Town");
}

TEST_F(StartupSequenceTest, TheVersionGateLetsOnlyAListedVersionIn) {
    struct Case {
        std::string list;
        bool accepted;
        bool maintenance;
    };
    const Case cases[] = {
        {"Version 0.1.0", true, false},
        {"Version 0.1.0 ", false, false},
        {"version 0.1.0", false, false},
        {"Maintenance", false, true},
        {"Maintenance,Version 0.1.0", true, false},
        {"Version 2.1,Maintenance", false, true},
        {"Version 2.1,", false, false},
        {",Version 0.1.0", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginManager::VersionAccepted(c.list, "Version 0.1.0"), c.accepted) << c.list;
}

TEST_F(StartupSequenceTest, MaintenanceHoldsTheChainAtTheGate) {
    world.sandbox().store().SetTitleData("ServerVersionControll", "Version 2.1,Maintenance");
    LogIn(3);
    EXPECT_EQ(Scene(), "Login");
    EXPECT_TRUE(login->view.maintenancePopUp->activeSelf());
    EXPECT_FALSE(login->view.updatePopUp->activeSelf());
    EXPECT_EQ(login->view.logText->text,
              "Servers are currently under Maintenance. Orrindale's gates are closed. "
              "Please come back later");
    // Nothing after the gate is sent.
    EXPECT_FALSE(Called("GetUserData"));
    EXPECT_FALSE(Called("ConvertParty"));
}

TEST_F(StartupSequenceTest, AnUnlistedBuildIsSentToTheStore) {
    world.sandbox().store().SetTitleData("ServerVersionControll", "Version 0.1.0 ");
    LogIn(3);
    EXPECT_TRUE(login->view.updatePopUp->activeSelf());
    EXPECT_FALSE(Called("GetUserData"));
    ASSERT_TRUE(login->view.updatePopUp->Find("StoreButton")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(engine.application().openedUrls().back(), game::Settings::Current().storePageUrl);
}

TEST_F(StartupSequenceTest, AFailedStepTellsThePlayerAndItsRetryGoesOn) {
    ReturningPlayer();
    world.backend().FailNext("GetTitleData");
    LogIn(3);
    EXPECT_EQ(Scene(), "Login");
    game::PopupHandler* popup = game::PopupHandler::Instance();
    ASSERT_TRUE(popup->IsShowing());
    EXPECT_THAT(popup->view.errorMessage->text, testing::HasSubstr("try again"));
    ASSERT_TRUE(popup->view.button->Click());
    engine.RunUntil([&] { return Scene() == "Town"; }, 10);
    EXPECT_EQ(Scene(), "Town");
}

// Progress that does not read is never taken for a new player's: the load stops at the retry pop-up,
// applies and writes nothing, and goes on once the data reads again.
TEST(StartupUnreadableProgressTest, StopsTheLoadWithItsRetryAndWritesNothing) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"TutorialsProgress", "{\"progress\":1,\"isCompl"},
        {"TutorialsProgress", "{\"progress\":\"two\"}"},
        {"TutorialsProgress", "{\"progress\":-2}"},
        {"TutorialProgress", "three"},
        {"LevelProgress", "3,x,1"},
        {"PuzzleProcess", "12abc"},
        {"MapRewardProgress", "seven"},
    };
    const std::string done = R"({"progress":7,"isCompleted":true,"facedBot":false,"combatTutorials":[]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        testing_support::TestWorld world{{.gameScreens = true}};
        engine::Engine& engine = world.engine();
        engine.prefs().SetInt("Privacy", 1);
        std::vector<std::string> calls;
        engine.journal().SetSink([&](const std::string& line) {
            const Json json = Json::parse(line);
            if (json.value("kind", "") == "backend.call")
                calls.push_back(json.value("name", ""));
        });
        const std::string id = world.SignInAsGuest();
        auto& store = world.sandbox().store();
        store.SetStatistic(id, "level", 2); // below the level that completes the tutorials
        if (std::string(c.key) != "TutorialsProgress")
            store.SetData(id, sandbox::DataKind::User, "TutorialsProgress", done, "Private", {});
        store.SetData(id, sandbox::DataKind::User, c.key, c.value, "Private", {});

        world.Open("Login");
        engine.RunFrames(1);
        LoginManager::Instance()->LoginWithDeviceID();
        engine.RunFor(5);
        EXPECT_EQ(engine.scenes().activeScene().name(), "Login");
        game::PopupHandler* popup = game::PopupHandler::Instance();
        ASSERT_TRUE(popup->IsShowing());
        EXPECT_THAT(popup->view.errorMessage->text, testing::HasSubstr(c.key));
        EXPECT_THAT(popup->view.errorMessage->text, testing::HasSubstr("try again"));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartGameDev"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateUserData"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConvertParty"), 0);
        EXPECT_EQ(store.GetValue(id, sandbox::DataKind::User, c.key)->Value, c.value);

        // Mended in the backend, the retry goes on to the town.
        store.RemoveData(id, sandbox::DataKind::User, c.key);
        store.SetData(id, sandbox::DataKind::User, "TutorialsProgress", done, "Private", {});
        ASSERT_TRUE(popup->view.button->Click());
        engine.RunUntil([&] { return engine.scenes().activeScene().name() == "Town"; }, 10);
        EXPECT_EQ(engine.scenes().activeScene().name(), "Town");
        engine.journal().SetSink({});
    }
}

TEST_F(StartupSequenceTest, ASecondTapOnARouteWhileOneIsOnItsWaySendsNothing) {
    world.Open("Login");
    engine.RunFrames(1);
    login = LoginManager::Instance();
    login->LoginWithDeviceID();
    login->LoginWithDeviceID();
    engine.RunFrames(5);
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoginWithAndroidDeviceID"), 1);
}

TEST_F(StartupSequenceTest, ABattleTheBackendStillRunsIsRejoinedNotStartedAnew) {
    const std::string id = ReturningPlayer();
    world.sandbox().store().SetData(id, sandbox::DataKind::ReadOnly, "Reconnectable", "true", "Private", {});
    LogIn();
    game::LoadingManager* loading = game::LoadingManager::Instance();
    ASSERT_TRUE(loading->IsReconnectShown());
    EXPECT_FALSE(loading->view.cancelRefundButton->activeSelf());
    journal.clear();
    loading->Reconnect();
    engine.RunFor(1);
    EXPECT_TRUE(Called("ReconnectDev"));
    EXPECT_FALSE(Called("StartGameDev"));
}

TEST_F(StartupSequenceTest, TheUserDataWalkAppliesEveryRuleAKeyMeets) {
    world.Open("Login");
    using platform::backend::UserDataRecord;
    protocol::ProfileData stored;
    stored.playerName = "Bea";
    stored.level = 3;
    const platform::backend::UserData data{
        {"Profile", UserDataRecord{engine::WriteRecord(stored)}},
        {"Language", UserDataRecord{"fr"}},
        {"UnitsBought", UserDataRecord{"KnightUnlocked"}},
        {"Tracker", UserDataRecord{"x"}},
        {"bossAttempts", UserDataRecord{"4"}},
        {"XP", UserDataRecord{"not a number"}},
    };
    game::Core::ApplyUserData(data, 9, 120);
    const protocol::ProfileData profile = game::Profile::GetProfileData();
    EXPECT_EQ(profile.playerName, std::optional<std::string>("Bea"));
    EXPECT_EQ(profile.level, 9); // the statistics win over the stored record
    EXPECT_EQ(profile.trophies, 120);
    EXPECT_EQ(game::Core::languageCode(), 0); // not a number: 0, not -1
    EXPECT_EQ(engine.prefs().GetInt("KnightUnlocked", 0), 1);
    EXPECT_EQ(engine.prefs().GetInt("Tracker", -1), 0);
    EXPECT_EQ(game::Profile::GetBossAttempts(), 4);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "experience kept").size(), 1u);
}

} // namespace
