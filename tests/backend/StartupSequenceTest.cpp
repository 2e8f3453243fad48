// The start-up after a login against the sandbox: the chain of calls in its order, the version gate,
// the player-data load with its default profile and key rules, the read-only flags, the way into the
// town, and the retry a failed step offers.
#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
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

// Shared fixture for the start-up tests. The engine's journal is parsed line by line into a
// vector, and the helpers answer from it which backend calls were sent and in what order.
class StartupSequenceTest : public testing::Test {
protected:
    void SetUp() override {
        engine.prefs().SetInt("Privacy", 1);
        // Installed before a test does anything, so calls made while an account is being prepared
        // are recorded too, ahead of those of the login under test.
        engine.journal().SetSink([this](const std::string& line) { journal.push_back(Json::parse(line)); });
    }
    // The sink writes into the journal vector, which is declared after the world and so is
    // destroyed before it. Clearing the sink keeps lines written during the world's destruction
    // from reaching a dead vector.
    void TearDown() override { engine.journal().SetSink({}); }

    // Logs in as a guest and steps until the chain has left the login scene, or the time runs out.
    void LogIn(double seconds = 10) {
        world.Open("Login");
        // One frame lets the opened scene bring up its LoginManager, which is fetched next.
        engine.RunFrames(1);
        login = LoginManager::Instance();
        ASSERT_NE(login, nullptr);
        login->LoginWithDeviceID();
        // The result is ignored on purpose: several tests expect to stay in the login scene and
        // check Scene() themselves. For them the whole time runs out here.
        engine.RunUntil([&] { return Scene() == "Town"; }, seconds);
        // A further second for the calls that run beside the chain.
        engine.RunFor(1);
    }
    std::string Scene() { return engine.scenes().activeScene().name(); }
    std::vector<std::string> Calls() const {
        std::vector<std::string> names;
        // Other kinds of journal line can carry the same name, so the kind is checked before a
        // name counts as a call.
        for (const Json& line : journal)
            if (line.value("kind", "") == "backend.call")
                names.push_back(line.value("name", ""));
        return names;
    }
    // Gives the index of the first such call, or the number of calls when there is none. With the
    // calls A and B, B is at 1 and an unsent C gives 2, which Called() reads as not sent.
    std::size_t Position(const std::string& call) const {
        const auto calls = Calls();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
    bool Called(const std::string& call) const { return Position(call) < Calls().size(); }
    // A returning player: the account exists, with what the test stores for it.
    std::string ReturningPlayer() {
        // The account is made before the login under test, so that login finds it. At level 7 the
        // start-up goes to the town although no tutorial progress is stored.
        const std::string id = world.SignInAsGuest();
        world.sandbox().store().SetStatistic(id, "level", 7);
        return id;
    }

    // The order of these members matters: the engine reference is initialised from the world, so
    // the world must be declared first.
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LoginManager* login = nullptr;
    std::vector<Json> journal;
};

TEST_F(StartupSequenceTest, AReturningPlayerReachesTheTownThroughTheChainInItsOrder) {
    const std::string id = ReturningPlayer();
    auto& store = world.sandbox().store();
    // Written in capitals to show that the flag is still read as true.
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
        // Each search starts where the last one stopped, so other calls may lie between the steps
        // but a step out of order is not found. Once one is missing, the position stays at the end
        // and the later steps fail as well.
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
    // The default profile is built in memory, and the backend still has no record under this key.
    EXPECT_FALSE(store.GetValue(id, sandbox::DataKind::User, "Profile").has_value());
    // The read-only flags of the town.
    EXPECT_TRUE(game::Profile::GetIsMod());
}

TEST_F(StartupSequenceTest, ARegistrationUnlocksTheWelcomeDealAndSkipsTheWalletStep) {
    world.Open("Login");
    engine.RunFrames(1);
    login = LoginManager::Instance();
    // The form is filled in through the view's own fields, because Register() takes no arguments
    // and reads them there.
    login->view.regUsername->SetText("knight7");
    login->view.regPass->SetText("secret12");
    login->view.regEmail->SetText("knight7@example.com");
    login->Register();
    // A fixed run instead of a wait for the town, since only the calls that were sent matter here.
    engine.RunFor(3);
    ASSERT_TRUE(Called("UnlockPackage"));
    // The package's name is searched for in the whole dumped line, so the test does not depend on
    // where the arguments sit in it.
    for (const Json& line : journal)
        if (line.value("name", "") == "UnlockPackage" && line.value("kind", "") == "backend.call")
            EXPECT_NE(line.dump().find("knight.deal"), std::string::npos);
    EXPECT_FALSE(Called("GetAllWalletNFTs"));
    EXPECT_TRUE(Called("GetTitleData"));
}

// true: the wallet script fails in transport; false: it answers without a result.
class WalletStepTest : public StartupSequenceTest, public testing::WithParamInterface<bool> {};

// Both kinds of bad answer must leave the chain running to the town; they differ in what the
// player is shown.
TEST_P(WalletStepTest, LeadsOnWhateverItsScriptAnswers) {
    ReturningPlayer();
    // Armed after the account is prepared, so that it is the login's own call that is hit.
    if (GetParam())
        world.backend().FailNext("GetAllWalletNFTs");
    else
        world.backend().NoResultNext("GetAllWalletNFTs");
    LogIn();
    EXPECT_EQ(Scene(), "Town");
    // Gathered from the journal and not from the pop-up handler, so one that has already been
    // closed still counts.
    std::vector<std::string> popups;
    for (const Json& line : journal)
        if (line.value("kind", "") == "popup")
            popups.push_back(line.value("text", ""));
    // A failure shows the request layer's own pop-up, not the backend's message; no result shows nothing.
    if (GetParam())
        EXPECT_THAT(popups, ElementsAre(game::PlayfabManager::kConnectionTimeOut));
    else
        EXPECT_THAT(popups, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(FailedOrEmpty, WalletStepTest, testing::Bool());

TEST_F(StartupSequenceTest, ANewPlayerIsSentToTheFirstBattle) {
    // No account was prepared, so this device is new to the backend and its login creates one.
    LogIn(5);
    ASSERT_TRUE(Called("StartGameDev"));
    for (const Json& line : journal)
        if (line.value("name", "") == "StartGameDev" && line.value("kind", "") == "backend.call")
            EXPECT_NE(line.dump().find(R"(\"gameMode\":5)"), std::string::npos) << line.dump();
    EXPECT_FALSE(Called("GetUserReadOnlyData") && Scene() == "Town");
    EXPECT_EQ(game::MainNetworkManager::OfflineScene(), "Town");
}

// The list is split at commas and each entry is compared exactly, with no trimming and no change
// of case. A trailing space therefore refuses "Version 0.1.0 ", and an empty entry before a comma
// does no harm. A listed version gets in even when Maintenance stands beside it.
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
    // The running version is not in this list, so the Maintenance entry decides: the player sees
    // the maintenance pop-up and not the one for an update.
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
    // The trailing space alone makes the entry differ from the running version, which is enough to
    // count as unlisted.
    world.sandbox().store().SetTitleData("ServerVersionControll", "Version 0.1.0 ");
    LogIn(3);
    EXPECT_TRUE(login->view.updatePopUp->activeSelf());
    EXPECT_FALSE(Called("GetUserData"));
    // Click() reports whether the button took the press, so a button that is missing its action
    // fails here and not at the address check.
    ASSERT_TRUE(login->view.updatePopUp->Find("StoreButton")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(engine.application().openedUrls().back(), game::Settings::Current().storePageUrl);
}

TEST_F(StartupSequenceTest, TheGateComesBeforeEveryOtherKey) {
    // An old build facing newer records it cannot read is sent to the store, not told of a read error.
    auto& store = world.sandbox().store();
    store.SetTitleData("ServerVersionControll", "Version 9.9");
    // Items is an object where a list is expected, so reading this record would log an error.
    // Together with the refused version it shows which of the two is looked at first.
    store.SetTitleData("SkillPowerMap", R"({"Items":{"not":"a list"}})");
    LogIn(3);
    EXPECT_TRUE(login->view.updatePopUp->activeSelf());
    EXPECT_FALSE(game::PopupHandler::Instance()->IsShowing());
    EXPECT_TRUE(world.log().Of(engine::LogType::Error, "SkillPowerMap").empty());
    // Nothing of the chain after the gate is sent: no launch caches, no player data, no heroes.
    ASSERT_TRUE(Called("GetTitleData"));
    // Title data has been fetched by then, as the gate needs it; these calls belong to the steps
    // behind the gate.
    for (const char* call : {"SetDefaultHeroData", "GetUserInventory", "GetUserData", "ConvertParty"})
        EXPECT_FALSE(Called(call)) << call;
}

TEST_F(StartupSequenceTest, UnderworldDescriptionsAreReadOnlyWithTheUnderworld) {
    ReturningPlayer();
    auto& store = world.sandbox().store();
    store.SetTitleData("UnderworldInformation",
                       R"({"Items":[{"levelDescription":"Dark","levelName":"Pit","levelCost":3}]})");
    auto data = store.GetTitleData();
    // The key itself is taken out, not just emptied, because its presence is what switches the
    // reading on. An empty list is enough further down.
    std::erase_if(data, [](const auto& entry) { return entry.first == "Underworld"; });
    store.ReplaceTitleData(data);
    LogIn();
    ASSERT_EQ(Scene(), "Town");
    EXPECT_FALSE(game::InMemoryDataBase::GetUnderworldLevelInfo(1));
    // The answer is still kept whole for its later readers.
    EXPECT_TRUE(LoginManager::titleData().contains("UnderworldInformation"));

    store.SetTitleData("Underworld", R"({"Items":[]})");
    // Runs this one step again with an empty callback, so the new title data is applied without a
    // second login.
    login->GetTitleData({});
    engine.RunFor(1);
    ASSERT_TRUE(game::InMemoryDataBase::GetUnderworldLevelInfo(1));
    // Levels are counted from 1, so level 1 is the first entry of the list.
    EXPECT_EQ(game::InMemoryDataBase::GetUnderworldLevelInfo(1)->levelName, "Pit");
}

TEST_F(StartupSequenceTest, AFailedStepTellsThePlayerAndItsRetryGoesOn) {
    ReturningPlayer();
    // Fails a single call, so the retry's own request gets through.
    world.backend().FailNext("GetTitleData");
    LogIn(3);
    EXPECT_EQ(Scene(), "Login");
    game::PopupHandler* popup = game::PopupHandler::Instance();
    ASSERT_TRUE(popup->IsShowing());
    EXPECT_THAT(popup->view.errorMessage->text, testing::HasSubstr("try again"));
    // Closing the pop-up is what starts the retry; the chain then goes on from the failed step to
    // the town.
    ASSERT_TRUE(popup->view.button->Click());
    engine.RunUntil([&] { return Scene() == "Town"; }, 10);
    EXPECT_EQ(Scene(), "Town");
}

// A step of the player-data load that is dropped or refused: once the call named after has been sent,
// the next calls of call fail in transport or answer without a result.
struct StalledStep {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    const char* after; // null: from the start
    const char* call;
    // true: the call fails in transport; false: it is answered without a result.
    bool transport;
};

class StartupStepFailureTest : public StartupSequenceTest, public testing::WithParamInterface<StalledStep> {};

TEST_P(StartupStepFailureTest, EndsInARetryThatReachesTheTownOnceTheBackendRecovers) {
    const StalledStep& step = GetParam();
    ReturningPlayer();
    // Sets how many of the coming calls go wrong. Zero ends the stall, which the recovery at the
    // end relies on.
    const auto stall = [&](int times) {
        if (step.transport)
            world.backend().FailNext(step.call, times);
        else
            world.backend().NoResultNext(step.call, times);
    };
    if (!step.after)
        stall(100);
    world.Open("Login");
    engine.RunFrames(1);
    login = LoginManager::Instance();
    login->LoginWithDeviceID();
    if (step.after) {
        // IsValidAccess is used by more than one step, so waiting for the named call picks the one
        // to hit. After GetTitleData it is the check for the default heroes; after
        // SetDefaultHeroData it is the one for the refresh.
        ASSERT_TRUE(engine.RunUntil([&] { return Called(step.after); }, 10));
        // A count this high keeps the call failing until it is cleared, so the step cannot recover
        // by itself in the meantime.
        stall(100);
    }
    game::PopupHandler* popup = game::PopupHandler::Instance();
    // Looks for both phrases, since a message from a side call also counts as showing but does not
    // offer to repeat the step.
    const auto offersRetry = [&] {
        return popup->IsShowing() && popup->view.errorMessage->text.find("try again") != std::string::npos &&
               popup->view.errorMessage->text.find("Tap OK") != std::string::npos;
    };
    ASSERT_TRUE(engine.RunUntil(offersRetry, 10)) << popup->view.errorMessage->text;
    engine.RunFor(1);
    // Side calls failing meanwhile may show their own messages over it; once they are closed, the offer
    // is back.
    for (int closed = 0; !offersRetry() && closed < 10; ++closed) {
        ASSERT_TRUE(popup->view.button->Click());
        engine.RunFrames(1);
    }
    ASSERT_TRUE(offersRetry()) << popup->view.errorMessage->text;
    EXPECT_EQ(Scene(), "Login");
    // Has to come before the click, or the retry would run into the failures still left over.
    stall(0); // the backend recovers
    ASSERT_TRUE(popup->view.button->Click());
    engine.RunUntil([&] { return Scene() == "Town"; }, 10);
    EXPECT_EQ(Scene(), "Town");
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, StartupStepFailureTest,
    testing::Values(StalledStep{"DefaultHeroesLost", nullptr, "SetDefaultHeroData", true},
                    StalledStep{"DefaultHeroesCheckUnanswered", "GetTitleData", "IsValidAccess", false},
                    StalledStep{"DefaultHeroesCheckLost", "GetTitleData", "IsValidAccess", true},
                    StalledStep{"RefreshCheckUnanswered", "SetDefaultHeroData", "IsValidAccess", false},
                    StalledStep{"RefreshCheckLost", "SetDefaultHeroData", "IsValidAccess", true},
                    StalledStep{"HeroStoreLost", "ConvertParty", "GetCatalogItems", true}),
    [](const testing::TestParamInfo<StalledStep>& info) { return std::string(info.param.name); });

// Progress that does not read is never taken for a new player's: the load stops at the retry pop-up,
// applies and writes nothing, and goes on once the data reads again.
TEST(StartupUnreadableProgressTest, StopsTheLoadWithItsRetryAndWritesNothing) {
    struct Case {
        const char* key;
        const char* value;
    };
    // Each value breaks in its own way: cut-off JSON, a wrong type, a negative number, plain
    // words, one bad entry in a list. "12abc" must be refused as a whole and not read as 12.
    const Case cases[] = {
        {"TutorialsProgress", "{\"progress\":1,\"isCompl"},
        {"TutorialsProgress", "{\"progress\":\"two\"}"},
        {"TutorialsProgress", "{\"progress\":-2}"},
        {"TutorialProgress", "three"},
        {"LevelProgress", "3,x,1"},
        {"PuzzleProcess", "12abc"},
        {"MapRewardProgress", "seven"},
    };
    // Valid, completed progress for the cases that break another key, so that the broken one is
    // the sole reason for the load to stop.
    const std::string done = R"({"progress":7,"isCompleted":true,"facedBot":false,"combatTutorials":[]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // A new world for each case, so no static state, pop-up or stored data carries over from
        // the case before.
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
        // A call here would mean that the unreadable value had been taken for a new player's and
        // led to the first battle.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartGameDev"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UpdateUserData"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConvertParty"), 0);
        // The stored text is still there unchanged, so it can be mended.
        EXPECT_EQ(store.GetValue(id, sandbox::DataKind::User, c.key)->Value, c.value);

        // Mended in the backend, the retry goes on to the town.
        store.RemoveData(id, sandbox::DataKind::User, c.key);
        store.SetData(id, sandbox::DataKind::User, "TutorialsProgress", done, "Private", {});
        ASSERT_TRUE(popup->view.button->Click());
        engine.RunUntil([&] { return engine.scenes().activeScene().name() == "Town"; }, 10);
        EXPECT_EQ(engine.scenes().activeScene().name(), "Town");
        // The sink refers to this pass's list of calls, which is destroyed before the world is, so
        // it must be cleared first.
        engine.journal().SetSink({});
    }
}

TEST_F(StartupSequenceTest, ASecondTapOnARouteWhileOneIsOnItsWaySendsNothing) {
    world.Open("Login");
    engine.RunFrames(1);
    login = LoginManager::Instance();
    login->LoginWithDeviceID();
    // No frame runs between the two taps, so the first login cannot have been answered yet.
    login->LoginWithDeviceID();
    engine.RunFrames(5);
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoginWithAndroidDeviceID"), 1);
}

TEST_F(StartupSequenceTest, ABattleTheBackendStillRunsIsRejoinedNotStartedAnew) {
    const std::string id = ReturningPlayer();
    // This read-only flag tells the start-up that a battle is still running for the player.
    world.sandbox().store().SetData(id, sandbox::DataKind::ReadOnly, "Reconnectable", "true", "Private", {});
    LogIn();
    game::LoadingManager* loading = game::LoadingManager::Instance();
    ASSERT_TRUE(loading->IsReconnectShown());
    // Rejoining offers no cancelling with a refund.
    EXPECT_FALSE(loading->view.cancelRefundButton->activeSelf());
    // Emptied so that the checks below see only what Reconnect() sends.
    journal.clear();
    loading->Reconnect();
    engine.RunFor(1);
    EXPECT_TRUE(Called("ReconnectDev"));
    EXPECT_FALSE(Called("StartGameDev"));
}

TEST_F(StartupSequenceTest, TheUserDataWalkAppliesEveryRuleAKeyMeets) {
    // Nobody logs in here: the rules are called directly with made-up data, which keeps the
    // backend's answers out of the result.
    world.Open("Login");
    using platform::backend::UserDataRecord;
    protocol::ProfileData stored;
    stored.playerName = "Bea";
    stored.level = 3;
    const platform::backend::UserData data{
        {"Profile", UserDataRecord{engine::WriteRecord(stored)}},
        {"Language", UserDataRecord{"fr"}},
        {"UnitsBought", UserDataRecord{"KnightUnlocked"}},
        {"UnitsOld", UserDataRecord{"Privacy"}},
        {"UnitsSound", UserDataRecord{"SoundSetting"}},
        {"UnitsBare", UserDataRecord{"Unlocked"}},
        {"Tracker", UserDataRecord{"x"}},
        {"bossAttempts", UserDataRecord{"4"}},
        {"XP", UserDataRecord{"not a number"}},
    };
    // Both start at 0 so that being wrongly turned on would show. The checks read them with 7 as
    // the fallback, which tells a kept 0 from a key that has gone.
    engine.prefs().SetInt("Privacy", 0);
    engine.prefs().SetInt("SoundSetting", 0);
    // The level and the trophies come in separately from the records: 9 replaces the stored 3.
    game::Core::ApplyUserData(data, 9, 120);
    const protocol::ProfileData profile = game::Profile::GetProfileData();
    EXPECT_EQ(profile.playerName, std::optional<std::string>("Bea"));
    EXPECT_EQ(profile.level, 9); // the statistics win over the stored record
    EXPECT_EQ(profile.trophies, 120);
    EXPECT_EQ(game::Core::languageCode(), 0); // not a number: 0, not -1
    EXPECT_EQ(engine.prefs().GetInt("KnightUnlocked", 0), 1);
    // Only a unit's unlock flag: player data turns no other preference on.
    EXPECT_EQ(engine.prefs().GetInt("Privacy", 7), 0);
    EXPECT_EQ(engine.prefs().GetInt("SoundSetting", 7), 0);
    EXPECT_FALSE(engine.prefs().HasKey("Unlocked"));
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "not a unit's unlock flag").size(), 3u);
    // The text x is no number and is stored as 0. The fallback of -1 would show if the preference
    // had not been written.
    EXPECT_EQ(engine.prefs().GetInt("Tracker", -1), 0);
    EXPECT_EQ(game::Profile::GetBossAttempts(), 4);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "experience kept").size(), 1u);
}

TEST_F(StartupSequenceTest, WalletPicturesAreReadInEitherFormOfAStoredArray) {
    world.Open("Login");
    engine.RunFrames(1);
    using platform::backend::UserDataRecord;
    game::GameManager* game = game::GameManager::Instance();
    ASSERT_NE(game, nullptr);
    for (const char* text : {R"([{"desc":"Dragon","iconImage":"DragonIcon"}])",
                             R"({"Items":[{"desc":"Dragon","iconImage":"DragonIcon"}]})"}) {
        SCOPED_TRACE(text);
        // Cleared on each pass, so the single picture found must come from the form being tried.
        game->SetWalletImages({});
        LoginManager::ApplyReadOnlyData({{"WalletImages", UserDataRecord{text}}});
        ASSERT_EQ(game->GetWalletImages().size(), 1u);
        EXPECT_EQ(game->GetWalletImages()[0].iconImage, "DragonIcon");
    }
    // Anything else is logged and changes nothing.
    LoginManager::ApplyReadOnlyData({{"WalletImages", UserDataRecord{R"({"Items":{}})"}}});
    // The one picture is left from the second pass. The single error below belongs to this last
    // value, so neither of the good forms logged any.
    EXPECT_EQ(game->GetWalletImages().size(), 1u);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "WalletImages").size(), 1u);
}

} // namespace
