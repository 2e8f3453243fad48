/*
 * Tests the persistent loading service through whole flows: scene loads with their progress bar,
 * panels opened on top, battle connections, the reconnect overlay, scene music and the back
 * button. The fixture boots a small scene with the needed services, signs in, and counts backend
 * calls by reading the engine's journal. Most overlay tests run the same path: LoseBattle sets the
 * link's state and shows the overlay, Press clicks a button, a few frames let the backend answer,
 * and then the popup, the overlay and MainNetworkManager's static state are compared. Serve
 * replaces a hosted function's answer where the sandbox's own reply is not the one wanted.
 */
#include "core/LoadingManager.h"
#include "backend/PlayfabManager.h"
#include "core/BackPanel.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "core/SceneReferenceHandler.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "net/MainNetworkManager.h"
#include "protocol/GameServerRecords.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/FunctionContext.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::Object;
using game::BackPanel;
using game::GameManager;
using game::LoadingManager;
using game::MainNetworkManager;
using game::PlayfabManager;
using game::PopupHandler;
using game::SceneReferenceHandler;
using game::SoundManager;
using protocol::GameMode;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using testing::HasSubstr;
using testing_support::TestWorld;

constexpr const char* kBoot = "LoadingBoot";

// A function answer as the hosted service sends it: the record's text inside a string.
FunctionOutcome Answer(const protocol::GameServerResponse& response) {
    return FunctionOutcome::Value(Json(engine::WriteRecord(response)));
}

// Builds a reply that can be acted on as long as the port is usable. The port is a parameter so
// that the bad-reply test can spoil just that one value.
protocol::GameServerResponse Allocated(std::int32_t port) {
    protocol::GameServerResponse response;
    response.ports = {{"gameport", port, Json("UDP")}};
    response.ip = "127.0.0.1";
    response.playerSessionId = "psess-7";
    return response;
}

// Everything but the port list stays valid, so a refusal of this reply can only come from the
// empty list.
protocol::GameServerResponse NoPorts() {
    protocol::GameServerResponse response = Allocated(7777);
    response.ports.clear();
    return response;
}

struct LoadingManagerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LoadingManager* loading = nullptr;
    std::map<std::string, int> builds; // how often each test scene was built
    std::map<std::string, int> calls;  // backend calls made, by name
    bool withGameManager = false;      // the back button's service

    // The order matters: scenes are registered before one is opened, the journal sink is in place
    // before calls are made, and one frame runs before the service is fetched. The sign-in comes
    // last because it needs the opened world.
    void SetUp() override {
        auto& scenes = engine.scenes();
        scenes.Register(kBoot, [this](engine::Scene& scene) {
            // The flag has to be set before SetUp runs, which a derived fixture does in its
            // constructor.
            if (withGameManager)
                GameManager::Build(scene);
            SoundManager::Build(scene);
            PopupHandler::Build(scene);
            PlayfabManager::Build(scene);
            LoadingManager::Build(scene);
        });
        for (const char* name : {"Town", "Map", "HeroPanel"})
            scenes.Register(name, [this, name](engine::Scene& scene) {
                // The count goes up for each build rather than each scene name, so a scene loaded
                // twice by mistake shows as 2.
                ++builds[name];
                scene.CreateObject(std::string(name) + "Canvas");
            });
        // Journal lines that do not parse, or that describe something other than a backend call,
        // are passed over. Counting here sees the calls that were really made, whichever component
        // made them.
        engine.journal().SetSink([this](const std::string& line) {
            auto entry = engine::ParseJson(line);
            if (entry && entry->value("kind", "") == "backend.call")
                ++calls[entry->value("name", "")];
        });
        world.Open(kBoot);
        engine.RunFrames(1); // every service has started
        loading = LoadingManager::Instance();
        ASSERT_NE(loading, nullptr);
        bool signedIn = false;
        world.backend().LoginWithAndroidDeviceID(engine.application().deviceUniqueIdentifier, true,
                                                 [&](auto&) { signedIn = true; }, {});
        ASSERT_TRUE(engine.RunUntil([&] { return signedIn; }, 1.0));
    }

    // Replaces a hosted function's answer.
    void Serve(std::string_view name, FunctionOutcome answer) {
        // The answer is captured by value because the function is called long after Serve has
        // returned. It stays registered for the rest of the test and gives the same reply to each
        // call.
        world.sandbox().RegisterFunction(std::string(name), [answer](FunctionContext&) { return answer; });
    }

    // An empty string stands for both no popup service and a popup that is not showing, so
    // comparing with "" checks that the player sees no message.
    std::string PopupText() {
        PopupHandler* popup = PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    float Fill() { return loading->view.loadingBar->fillAmount; }
    std::string ActiveScene() { return engine.scenes().activeScene().name(); }
    // A failed ASSERT here ends only this helper and not the calling test. The test is still
    // marked as failed, but its later checks run and may fail as a consequence.
    void Press(const char* button) {
        Object* found = loading->view.reconnectBackground->Find(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->GetComponent<engine::Button>()->Click()) << button;
    }
    // The overlay as the link shows it after losing an unfinished battle of mode.
    void LoseBattle(GameMode mode) {
        *MainNetworkManager::gameMode = mode;
        *MainNetworkManager::playerSessionId = "psess-old";
        // Mode and session id are set before the overlay appears, since its buttons act on them.
        // The id "psess-old" is a marker: a test can tell from it whether a reply changed the
        // link. The second argument controls the cancel button.
        loading->DisplayReconnect(true, true);
    }
    const engine::AudioClip* Music() { return SoundManager::Instance()->backgroundAudioSource->clip; }
};

// ---- Loads ----

TEST_F(LoadingManagerTest, LoadSceneReplacesTheSceneWithOrWithoutTheLoadingScreen) {
    for (bool displayLoading : {true, false}) {
        SCOPED_TRACE(displayLoading ? "with the loading screen" : "without it");
        // Each pass loads a different scene, so the wait below cannot be satisfied by the scene
        // that the previous pass left active.
        loading->LoadScene(displayLoading ? "Town" : "Map", displayLoading);
        EXPECT_EQ(loading->IsLoadingShown(), displayLoading);
        // Where a stopped battle link returns is set with the load, before it ends.
        EXPECT_EQ(MainNetworkManager::OfflineScene(), displayLoading ? "Town" : "Map");
        ASSERT_TRUE(engine.RunUntil([&] { return ActiveScene() == (displayLoading ? "Town" : "Map"); }, 1.0));
        engine.RunFrames(1);
        EXPECT_FALSE(loading->IsLoadingShown());
        EXPECT_EQ(LoadingManager::Instance(), loading); // the service survives the loads it makes
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(LoadingManagerTest, BarFollowsTheLoadAtTheEndOfEveryFrame) {
    // Four frames per load make the expected fill move in quarters: 0.25, 0.5 and 0.75, with the
    // fourth frame ending the load and taking the screen down. The stale 0.9 set next shows that a
    // new load does not continue from an old value.
    engine.scenes().SetAsyncFrames(4);
    loading->UpdateProgress(0.9f); // what an earlier load left
    loading->LoadScene("Town", true);
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float fill : expected) {
        engine.RunFrames(1);
        EXPECT_TRUE(loading->IsLoadingShown());
        EXPECT_FLOAT_EQ(Fill(), fill);
    }
    engine.RunFrames(1);
    EXPECT_EQ(ActiveScene(), "Town");
    EXPECT_FALSE(loading->IsLoadingShown());
}

TEST_F(LoadingManagerTest, PanelOpenedDuringALoadHidesTheLoadingScreenWhenItEndsFirst) {
    engine.scenes().SetAsyncFrames(6);
    loading->LoadScene("Town", true);
    engine.RunFrames(1);
    // The length is changed only for the load started next. The town needs 6 frames and has used
    // 1, so the panel's 2 frames end at frame 3, well before the town's load.
    engine.scenes().SetAsyncFrames(2);
    int finished = 0;
    bool panelThere = false;
    loading->Open("HeroPanel", [&] {
        ++finished;
        panelThere = engine.scenes().GetSceneByName("HeroPanel") != nullptr;
    });
    EXPECT_TRUE(loading->IsLoadingShown()); // a panel shows no loading screen of its own
    engine.RunFrames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(panelThere);
    EXPECT_FALSE(loading->IsLoadingShown()); // the panel's load ended first and took it down
    EXPECT_EQ(ActiveScene(), kBoot);         // a panel never becomes the active scene
    // Opening a panel must not touch the return scene, or a stopped battle link would go back to a
    // panel instead of the town.
    EXPECT_EQ(MainNetworkManager::OfflineScene(), "Town");
    engine.RunFrames(4);
    EXPECT_EQ(ActiveScene(), "Town");
    EXPECT_FALSE(loading->IsLoadingShown());
    // The town's load ends after the panel's, and must not run the panel's callback a second time.
    EXPECT_EQ(finished, 1);
}

TEST_F(LoadingManagerTest, ClosedPanelGoesAndTheActiveSceneStays) {
    engine.scenes().SetAsyncFrames(2);
    loading->Open("HeroPanel");
    engine.RunFrames(2);
    ASSERT_NE(engine.scenes().GetSceneByName("HeroPanel"), nullptr);
    loading->Close("HeroPanel");
    // Unloading takes frames just as loading does, so the panel is still being removed when Close
    // returns.
    engine.RunFrames(2);
    EXPECT_EQ(engine.scenes().GetSceneByName("HeroPanel"), nullptr);
    EXPECT_EQ(ActiveScene(), kBoot);
}

TEST_F(LoadingManagerTest, UnknownSceneTakesTheLoadingScreenDownAndRunsNoFinish) {
    bool finished = false;
    loading->LoadScene("Nowhere", true);
    loading->Open("NoPanel", [&] { finished = true; });
    engine.RunFrames(2);
    EXPECT_FALSE(loading->IsLoadingShown());
    EXPECT_FALSE(finished);
    EXPECT_EQ(MainNetworkManager::OfflineScene(), ""); // never a scene that cannot load
    // One fault is expected for each of the two unknown names.
    EXPECT_EQ(world.log().Faults().size(), 2u);
}

TEST_F(LoadingManagerTest, ConnectShowsAnEmptyBarThatOnlyALoadOrUpdateProgressFills) {
    // The bar is filled beforehand so that the zero checked after Connect proves a reset and not
    // just an untouched bar.
    loading->UpdateProgress(0.6f);
    loading->Connect("10.0.0.5", 7777);
    EXPECT_TRUE(loading->IsLoadingShown());
    EXPECT_FLOAT_EQ(Fill(), 0);
    EXPECT_EQ(MainNetworkManager::NetworkAddress(), "10.0.0.5");
    EXPECT_EQ(MainNetworkManager::TransportPort(), 7777);
    EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), 1);
    engine.RunFrames(5);
    EXPECT_TRUE(loading->IsLoadingShown()); // stays until a load ends or the battle hides it
    EXPECT_FLOAT_EQ(Fill(), 0);
    loading->UpdateProgress(0.4f);
    EXPECT_FLOAT_EQ(Fill(), 0.4f);
}

TEST_F(LoadingManagerTest, SecondCopyGoesWithItsOverlayAndTheFirstStaysWithItsOwn) {
    engine.scenes().Register("Again", [](engine::Scene& scene) { LoadingManager::Build(scene); });
    loading->LoadScene("Again", false);
    // The load takes asyncFrames() frames, and the extra one lets the second service remove itself
    // and its overlay. Later tests wait the same way for a finished load.
    engine.RunFrames(engine.scenes().asyncFrames() + 1);
    ASSERT_EQ(ActiveScene(), "Again");
    EXPECT_EQ(LoadingManager::Instance(), loading);
    const engine::Scene& again = engine.scenes().activeScene();
    // No roots left means that both the duplicate service and the overlay built with it are gone.
    // Removing only the service would leave a dead canvas in the scene.
    EXPECT_EQ(again.rootCount(), 0u);
    const engine::Scene& persistent = engine.scenes().persistentScene();
    int overlays = 0;
    // The surviving overlay lives among the persistent scene's roots. Counting by name catches a
    // second one that was moved there before its service was destroyed.
    for (std::size_t i = 0; i < persistent.rootCount(); ++i)
        overlays += persistent.root(i).name() == "ReconnectCanvas" ? 1 : 0;
    EXPECT_EQ(overlays, 1);
    // Both overlays have the same name, so the first service's handle is checked as well: clearing
    // up the copy must not have destroyed the original's overlay.
    ASSERT_NE(loading->view.reconnectBackground.Get(), nullptr);
    loading->DisplayReconnect(true, false);
    EXPECT_TRUE(loading->IsReconnectShown());
    EXPECT_FALSE(loading->view.cancelRefundButton->activeSelf());
}

// ---- Music ----

TEST_F(LoadingManagerTest, MusicFollowsTheActiveSceneAndPanelsLeaveIt) {
    loading->LoadScene("Town", false);
    engine.RunFrames(engine.scenes().asyncFrames() + 1);
    ASSERT_NE(Music(), nullptr);
    EXPECT_EQ(Music()->name, "TownMusic");
    // The number of plays is kept because the clip alone would look the same if the track were
    // restarted from its beginning.
    const std::size_t plays = engine.audio().plays().size();

    loading->Open("HeroPanel");
    engine.RunFrames(engine.scenes().asyncFrames() + 1);
    ASSERT_NE(engine.scenes().GetSceneByName("HeroPanel"), nullptr);
    EXPECT_EQ(Music()->name, "TownMusic");
    EXPECT_EQ(engine.audio().plays().size(), plays);

    // A scene without an entry hands no clip: the music goes on, and nothing complains of a null clip.
    loading->LoadScene("Map", false);
    engine.RunFrames(engine.scenes().asyncFrames() + 1);
    ASSERT_EQ(ActiveScene(), "Map");
    EXPECT_EQ(Music()->name, "TownMusic");
    EXPECT_EQ(engine.audio().plays().size(), plays);
    EXPECT_FALSE(world.log().Contains("background clip was null"));
}

// ---- Reconnect overlay ----

TEST_F(LoadingManagerTest, ReconnectAfterATutorialStartsANewTutorialInsteadOfRejoining) {
    LoseBattle(GameMode::Tutorial);
    Press("ReconnectButton");
    engine.RunFrames(3);
    // A tutorial is not rejoined, so the reconnect function must not be called at all and a normal
    // game start is asked for instead.
    EXPECT_EQ(calls[std::string(sandbox::kReconnectDev)], 0);
    EXPECT_EQ(calls["StartGameDev"], 1);
    // Only a started connection takes the overlay down.
    EXPECT_TRUE(loading->IsReconnectShown());
}

TEST_F(LoadingManagerTest, RefusedReconnectShowsItsMessageAndLeavesTheLinkAsItWas) {
    LoseBattle(GameMode::Boss);
    Press("ReconnectButton");
    engine.RunFrames(3);
    EXPECT_EQ(calls[std::string(sandbox::kReconnectDev)], 1);
    // The sandbox holds no battle for this player, so its own refusal is used here without Serve.
    // A refusal is a real answer: the overlay goes and the message shows, while session id and
    // mode keep their values.
    EXPECT_EQ(PopupText(), sandbox::kNoBattleToReconnect);
    EXPECT_FALSE(loading->IsReconnectShown());
    EXPECT_FALSE(loading->IsLoadingShown());
    EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-old");
    EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Boss);
    EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), 0);
}

TEST_F(LoadingManagerTest, AcceptedReconnectRejoinsTheAnsweredServerInTheSameMode) {
    Serve(sandbox::kReconnectDev, Answer(Allocated(7777)));
    LoseBattle(GameMode::Boss);
    Press("ReconnectButton");
    engine.RunFrames(3);
    EXPECT_EQ(calls[std::string(sandbox::kReconnectDev)], 1);
    EXPECT_EQ(PopupText(), "");
    EXPECT_FALSE(loading->IsReconnectShown());
    // The id moves from "psess-old" to the one in the reply, while the mode stays as the lost
    // battle had it, since the reply is used for address, port and session only.
    EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-7");
    EXPECT_EQ(*MainNetworkManager::gameMode, GameMode::Boss);
    EXPECT_EQ(MainNetworkManager::NetworkAddress(), "127.0.0.1");
    EXPECT_EQ(MainNetworkManager::TransportPort(), 7777);
    EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), 1);
    // From here the flow is that of a plain Connect: the loading screen is up with an empty bar
    // until the battle takes over.
    EXPECT_TRUE(loading->IsLoadingShown());
    EXPECT_FLOAT_EQ(Fill(), 0);
}

TEST_F(LoadingManagerTest, CancelAsksForARefundAndTakesTheOverlayDownEitherWay) {
    struct Case {
        const char* name;
        bool refused;
    };
    // The refused case has to run first. It relies on the sandbox's own answer, and the accepting
    // reply registered by Serve in the second pass would replace that for good.
    for (const Case& c : {Case{"refused", true}, Case{"refunded", false}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        if (!c.refused)
            Serve(sandbox::kRefund, Answer(protocol::GameServerResponse{}));
        // The refusal's popup is still up from the first pass, and PopupText would report it again
        // in the second unless it is hidden.
        if (PopupHandler::Instance()->IsShowing())
            PopupHandler::Instance()->view.popup->SetActive(false);
        LoseBattle(GameMode::Stage);
        Press("CancelRefundButton");
        engine.RunFrames(3);
        EXPECT_EQ(calls[std::string(sandbox::kRefund)], 1);
        EXPECT_EQ(PopupText(), c.refused ? std::string(sandbox::kNoBattleToRefund) : std::string());
        EXPECT_FALSE(loading->IsReconnectShown());
        EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), 0);
    }
}

TEST_F(LoadingManagerTest, FailedCallShowsTheTimeOutAndLeavesTheOverlayUp) {
    for (const char* button : {"ReconnectButton", "CancelRefundButton"}) {
        SCOPED_TRACE(button);
        const std::string function(button == std::string("ReconnectButton") ? sandbox::kReconnectDev
                                                                            : sandbox::kRefund);
        // Only the next call of this function fails, which is why the press after the loop gets a
        // real answer.
        world.backend().FailNext(function);
        LoseBattle(GameMode::Arena);
        Press(button);
        engine.RunFrames(3);
        EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
        // A failed call says nothing about the battle, so the overlay must stay with both choices
        // for another try. This differs from a refusal, which takes it down.
        EXPECT_TRUE(loading->IsReconnectShown());
        EXPECT_TRUE(loading->view.cancelRefundButton->activeSelf());
        EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-old");
        PopupHandler::Instance()->view.popup->SetActive(false);
    }
    // The player can press again: this time the sandbox answers.
    Press("ReconnectButton");
    engine.RunFrames(3);
    EXPECT_EQ(PopupText(), sandbox::kNoBattleToReconnect);
}

TEST_F(LoadingManagerTest, ReplyThatCannotBeActedOnIsLoggedAndChangesNothing) {
    struct Case {
        const char* name;
        std::string_view function;
        FunctionOutcome answer;
    };
    // The first three replies cannot be read as a record: broken text, a string where "error"
    // needs another type, and a bare number. The next three read well but name no usable port:
    // none at all, 0, and 70000, which is above the 65535 limit. The last sends broken text to the
    // refund path.
    const Case cases[] = {
        {"not JSON", sandbox::kReconnectDev, FunctionOutcome::Value(Json("{not json"))},
        {"wrong member type", sandbox::kReconnectDev, FunctionOutcome::Value(Json(R"({"error":"no"})"))},
        {"not an object", sandbox::kReconnectDev, FunctionOutcome::Value(Json(5))},
        {"no ports", sandbox::kReconnectDev, Answer(NoPorts())},
        {"port 0", sandbox::kReconnectDev, Answer(Allocated(0))},
        {"port out of range", sandbox::kReconnectDev, Answer(Allocated(70000))},
        {"refund not JSON", sandbox::kRefund, FunctionOutcome::Value(Json("[1,"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each case so that the count below covers this reply alone.
        // Exactly one fault must name the function, which rules out both silence and a double
        // report.
        world.log().Clear();
        Serve(c.function, c.answer);
        LoseBattle(GameMode::Underworld);
        Press(c.function == sandbox::kRefund ? "CancelRefundButton" : "ReconnectButton");
        engine.RunFrames(3);
        int logged = 0;
        for (const auto& fault : world.log().Faults())
            logged += fault.message.find(c.function) != std::string::npos ? 1 : 0;
        EXPECT_EQ(logged, 1);
        EXPECT_TRUE(loading->IsReconnectShown());
        EXPECT_EQ(PopupText(), "");
        // A reply has to be checked completely before anything is stored. Copying the session id
        // first and finding the bad port afterwards would lose the id needed for another try.
        EXPECT_EQ(*MainNetworkManager::playerSessionId, "psess-old");
        EXPECT_EQ(MainNetworkManager::ClientStartsAsked(), 0);
    }
}

// ---- Scene helpers ----

TEST_F(LoadingManagerTest, SceneReferenceHandlerRunsTheFirstListOfTheNameAndSurvivesAThrowingAction) {
    Object::Create("References").AddComponent<SceneReferenceHandler>();
    Object& second = Object::Create("MoreReferences");
    auto& handler = second.AddComponent<SceneReferenceHandler>();
    ASSERT_EQ(SceneReferenceHandler::Instance(), &handler); // the last created wins

    std::vector<std::string> ran;
    handler.referenceObjects = {
        {"OpenFormation", {[&] { ran.push_back("formation 1"); }, [&] { ran.push_back("formation 2"); }}},
        {"OpenFormation", {[&] { ran.push_back("second entry"); }}},
        {"Broken",
         {[&] { ran.push_back("before"); }, [] { throw std::runtime_error("no panel"); },
          [&] { ran.push_back("after"); }}},
        {"Empty", {}},
    };
    // Two entries share this name. Only the first is run, with its actions in list order, and the
    // second is never reached.
    handler.ActiveObject("OpenFormation");
    EXPECT_EQ(ran, (std::vector<std::string>{"formation 1", "formation 2"}));

    ran.clear();
    handler.ActiveObject("openformation"); // names match exactly
    handler.ActiveObject("Empty");
    // A name that is not found and a list without actions are both quiet: nothing runs and nothing
    // is logged.
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(world.log().Faults().empty());

    handler.ActiveObject("Broken");
    // The exception ends the rest of its list, so "after" never runs, but it does not reach the
    // caller. It is logged with the list's name, which is how a broken entry can be found.
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    auto logged = world.log().Of(engine::LogType::Exception, "no panel");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0].message, HasSubstr("Broken"));
}

struct BackPanelTest : LoadingManagerTest {
    BackPanel* back = nullptr;

    // The test framework constructs the fixture before it calls SetUp, so the flag is already set
    // when the base class builds the boot scene. Setting it in an overriding SetUp after the base
    // call would be too late.
    BackPanelTest() { withGameManager = true; }

    void Show(bool directBack) {
        Object& screen = Object::Create("Screen");
        // The screen is inactive while the panel is built, so its scene name and direct flag are
        // in place when activation registers the back handler.
        screen.SetActive(false);
        back = &BackPanel::Build(screen, "Town", directBack);
        screen.SetActive(true);
    }
    void PressBack() {
        engine.input().PressKey(engine::KeyCode::Escape);
        engine.RunFrames(1);
    }
};

TEST_F(BackPanelTest, DirectBackLoadsTheSceneOnTheFirstPress) {
    Show(true);
    PressBack();
    EXPECT_TRUE(loading->IsLoadingShown());
    EXPECT_FALSE(back->backPanel->activeSelf());
    // The build count below confirms that one press leads to one load.
    ASSERT_TRUE(engine.RunUntil([&] { return ActiveScene() == "Town"; }, 1.0));
    EXPECT_EQ(builds["Town"], 1);
}

TEST_F(BackPanelTest, OtherwiseThePressAsksFirstAndYesLoads) {
    Show(false);
    PressBack();
    // The first press only opens the question. No load may start until the yes button is clicked.
    EXPECT_TRUE(back->backPanel->activeSelf());
    EXPECT_FALSE(loading->IsLoadingShown());
    ASSERT_TRUE(back->backPanel->Find("YesButton")->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(engine.RunUntil([&] { return ActiveScene() == "Town"; }, 1.0));
}

TEST_F(BackPanelTest, HiddenScreenTakesItsHandlerBack) {
    Show(true);
    back->gameObject().SetActive(false);
    PressBack();
    // Five frames leave time for a wrongly started load to show itself in the build count or the
    // loading screen.
    engine.RunFrames(5);
    EXPECT_EQ(builds["Town"], 0);
    EXPECT_FALSE(loading->IsLoadingShown());
}

TEST_F(BackPanelTest, ShownTwiceWithoutHidingRunsTwiceAPress) {
    Show(true);
    // Registering does not check for an earlier entry, so the same panel ends up in the list twice
    // and a single press runs both. Town is then loaded and built two times.
    back->RegisterBackHandler(); // shown again while still shown
    EXPECT_EQ(back->RegisteredCount(), 2u);
    PressBack();
    ASSERT_TRUE(engine.RunUntil([&] { return ActiveScene() == "Town"; }, 1.0));
    // The wait above ends as soon as the first load makes Town active, and this extra frame lets
    // the second one finish before the builds are counted.
    engine.RunFrames(1);
    EXPECT_EQ(builds["Town"], 2);
}

} // namespace
