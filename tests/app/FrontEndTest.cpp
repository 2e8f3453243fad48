#include "app/frontend/FrontEnd.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using frontend::FrontEnd;
using testing::HasSubstr;
using testing::Not;
using testing_support::TestWorld;

// A scene with one of every widget, and a button behind a full-screen panel.
void BuildWidgets(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("Canvas");
    engine::MakeText(root, "Title", "Widgets");
    auto& button = engine::MakeButton(root, "Behind", "Behind");
    button.onClick.AddPersistentListener([] { engine::Log::Message("behind pressed"); });
    engine::MakeInput(root, "Password", "Enter password", engine::InputField::ContentType::Password);
    engine::MakeInput(root, "Name", "Your name");
    engine::MakeToggle(root, "Music", "Music", false);
    engine::MakeSlider(root, "Volume", "Volume", 0, 1, 0.5f);
    engine::MakeDropdown(root, "Language", "Language", {"English", "French"});
    engine::MakeBar(root, "Loading", 0.45f);
    engine::Object& overlay = scene.CreateObject("Overlay");
    overlay.AddComponent<engine::Canvas>().sortingOrder = 10;
    engine::Object& panel = engine::MakePanel(overlay, "Panel");
    engine::MakeButton(panel, "Close", "Close")
        .onClick.AddPersistentListener(
            [handle = engine::Handle<engine::Object>(&panel)] { handle->SetActive(false); });
}

struct FrontEndTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    std::ostringstream out;
    FrontEnd frontEnd{world.engine(), out};

    std::string Screen() { return frontEnd.screen().text; }
    frontend::Outcome Run(const std::string& command) {
        auto outcome = frontEnd.Execute(command);
        world.engine().RunFrames(2);
        return outcome;
    }
};

TEST_F(FrontEndTest, FirstStartShowsTheConsentOverTheLoginScreen) {
    world.Open("Login");
    world.engine().RunFrames(1);
    EXPECT_THAT(out.str(), HasSubstr("Orrindale"));
    EXPECT_THAT(Screen(), HasSubstr("Your privacy"));
    EXPECT_THAT(Screen(), HasSubstr("] Accept"));
    // The consent is drawn after (over) the login screen.
    EXPECT_LT(Screen().find("Orrindale"), Screen().find("Your privacy"));

    EXPECT_TRUE(Run("tap Terms of service").ok);
    EXPECT_THAT(out.str(), HasSubstr("(the client opened https://"));
    EXPECT_TRUE(Run("tap Accept").ok);
    EXPECT_EQ(world.engine().prefs().GetInt("Privacy"), 1);
    EXPECT_THAT(Screen(), Not(HasSubstr("Your privacy")));
    EXPECT_THAT(Screen(), HasSubstr("Orrindale"));
}

TEST_F(FrontEndTest, CommandsReachEveryKindOfWidget) {
    world.engine().scenes().Register("Widgets", BuildWidgets);
    world.Open("Widgets");
    world.engine().RunFrames(1);
    const std::string screen = Screen();
    EXPECT_THAT(screen, HasSubstr("(blocked) Behind"));
    EXPECT_THAT(screen, HasSubstr("Loading: 45%"));
    EXPECT_THAT(screen, HasSubstr("Password: (Enter password)"));
    EXPECT_THAT(screen, HasSubstr("[ ] Music"));

    auto blocked = Run("tap Behind");
    EXPECT_FALSE(blocked.ok);
    EXPECT_THAT(blocked.error, HasSubstr("behind a panel"));
    EXPECT_FALSE(world.log().Contains("behind pressed"));

    EXPECT_TRUE(Run("tap Close").ok);
    EXPECT_TRUE(Run("tap Behind").ok);
    EXPECT_TRUE(world.log().Contains("behind pressed"));

    EXPECT_TRUE(Run("type Password hunter2").ok);
    EXPECT_THAT(Screen(), HasSubstr("Password: \"*******\""));
    EXPECT_THAT(Screen(), Not(HasSubstr("hunter2")));
    EXPECT_TRUE(Run("set Music on").ok);
    EXPECT_THAT(Screen(), HasSubstr("[x] Music"));
    EXPECT_TRUE(Run("set Volume 0.25").ok);
    EXPECT_THAT(Screen(), HasSubstr("Volume <0.25>"));
    EXPECT_TRUE(Run("set Language french").ok);
    EXPECT_THAT(Screen(), HasSubstr("Language: French"));
}

// The echo of a script's line: only text typed into a plain field on the screen is shown as typed.
TEST_F(FrontEndTest, TypedTextIsEchoedMaskedUnlessItsTargetIsAPlainField) {
    world.engine().scenes().Register("Widgets", BuildWidgets);
    world.Open("Widgets");
    world.engine().RunFrames(1);
    struct Case {
        const char* command;
        const char* echoed;
    };
    const Case cases[] = {
        {"type Password hunter2", "type Password ***"},
        {"type Name ada", "type Name ada"},
        {"type 99 hunter2", "type 99 ***"},           // no such item yet: the field may be on its way
        {"type Nowhere hunter2", "type Nowhere ***"}, // no such label
        {"type Close hunter2", "type Close ***"},     // a button, not a field
        {"type Password", "type Password"},
        {"tap Close", "tap Close"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontEnd.Masked(c.command), c.echoed) << c.command;
}

TEST_F(FrontEndTest, BadCommandsAreAnsweredAndTheRunGoesOn) {
    world.Open("Login");
    world.engine().RunFrames(1);
    const std::string commands[] = {
        "jump",         "tap",     "tap 99",    "tap Nowhere", "type Accept hello",
        "set Accept 3", "wait -1", "wait soon", "cell 1 2",    "cell x"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        auto outcome = Run(command);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_FALSE(outcome.quit);
    }
    EXPECT_TRUE(Run("wait 2").ok);
    EXPECT_DOUBLE_EQ(frontEnd.Execute("wait 2").waitSeconds, 2.0);
    EXPECT_TRUE(frontEnd.Execute("quit").quit);
    EXPECT_TRUE(Run("# a comment").ok);
}

TEST_F(FrontEndTest, PopUpIsPrintedOverTheSceneAndClosesWithItsButton) {
    world.engine().prefs().SetInt("Privacy", 1);
    world.Open("Login");
    world.engine().RunFrames(1);
    game::PopupHandler::Instance()->DisplayPopup("Connection time out", {}, true);
    world.engine().RunFrames(1);
    const std::string screen = Screen();
    ASSERT_THAT(screen, HasSubstr("== overlay PopupCanvas =="));
    EXPECT_GT(screen.find("Connection time out"), screen.find("Orrindale")); // topmost last
    EXPECT_THAT(screen, HasSubstr("] OK"));
    EXPECT_THAT(screen, HasSubstr("] Cancel"));
    EXPECT_TRUE(Run("tap OK").ok);
    EXPECT_THAT(Screen(), Not(HasSubstr("Connection time out")));
}

TEST_F(FrontEndTest, PrintsOnlyWhenTheScreenChanges) {
    world.Open("Login");
    world.engine().RunFrames(5);
    const auto printed = out.str();
    world.engine().RunFrames(30);
    EXPECT_EQ(out.str(), printed);
    Run("tap Accept");
    EXPECT_GT(out.str().size(), printed.size());
}

} // namespace
