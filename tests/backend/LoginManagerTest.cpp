/*
 * Drives the login screen through its routes: guest, name or mail, registration, linking, the
 * games service and password recovery. SetUp prepares the version gate, the privacy setting and
 * the journal sink before the login scene opens. A test fills the view's fields, calls a
 * LoginManager method or clicks the form's button, and lets Settle() run the frames in which the
 * replies arrive. It then judges the outcome by the status lines, the pop-up, the stored
 * preferences and the backend calls in the journal. Status lines replace one another quickly, so
 * Status() gives the present one and Seen() searches the history.
 */
#include "backend/LoginManager.h"
#include "backend/MailAddress.h"
#include "backend/PlayfabManager.h"
#include "backend/UserManager.h"
#include "core/PopupHandler.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::Json;
using game::LoginManager;
using game::PlayfabManager;
using game::PopupHandler;
using testing::ElementsAre;
using testing::HasSubstr;
using testing_support::TestWorld;

struct LoginManagerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LoginManager* login = nullptr;
    std::vector<Json> journal;

    void SetUp() override {
        // The routes are tested on their own: the start-up after them stops at the version gate.
        world.sandbox().store().SetTitleData("ServerVersionControll", "Version 99.0");
        engine.prefs().SetInt("Privacy", 1);
        // Installed before the scene opens so that calls made during its start are kept as well.
        // Tests clear the journal when they want to count from a certain point.
        engine.journal().SetSink([this](const std::string& line) { journal.push_back(Json::parse(line)); });
        world.Open("Login");
        engine.RunFrames(1);
        login = LoginManager::Instance();
        ASSERT_NE(login, nullptr);
    }
    // A few frames, keeping each status line shown: the start-up goes on past the login's own texts.
    void Settle() {
        // Frames run one at a time because a status line may last for a single frame. A line is
        // kept when it differs from the last one kept, so A, A, B, A is stored as A, B, A.
        for (int frame = 0; frame < 5; ++frame) {
            engine.RunFrames(1);
            if (seen.empty() || seen.back() != Status())
                seen.push_back(Status());
        }
    }
    // Compares whole lines, and searches everything since the test began or last cleared seen,
    // across several Settle() calls.
    bool Seen(const std::string& status) { return std::find(seen.begin(), seen.end(), status) != seen.end(); }
    std::vector<std::string> seen;
    std::string Status() { return login->view.logText->text; }
    // Asks for the state in the hierarchy, so the buttons also count as hidden when a parent
    // object is switched off.
    bool RoutesShown() { return login->view.playButtons->activeInHierarchy(); }
    std::string PopupText() {
        PopupHandler* popup = PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    std::vector<std::string> CallsNamed(std::string_view prefix) {
        // Order and repeats are kept, so the size of the result is the number of calls. The prefix
        // LoginWith, for example, gathers LoginWithPlayFab and LoginWithEmailAddress alike, and a
        // test can see which of them went out.
        std::vector<std::string> names;
        for (const Json& line : journal)
            if (line.value("kind", "") == "backend.call" && line.value("name", "").starts_with(prefix))
                names.push_back(line.value("name", ""));
        return names;
    }
    void Type(engine::Handle<engine::InputField>& field, const std::string& text) { field->SetText(text); }
    // Through the form, as a player does: open it, fill it, press its button.
    void RegisterAccount(const std::string& name, const std::string& password, const std::string& mail) {
        login->view.registerWindow->SetActive(true);
        Type(login->view.regUsername, name);
        Type(login->view.regPass, password);
        Type(login->view.regEmail, mail);
        // Runs whatever is bound to the button at that moment. The same helper therefore registers
        // a new account at first and links the present one after OpenInTownLoginPanel.
        login->view.regButton->Click();
        Settle();
    }
};

TEST_F(LoginManagerTest, GuestLoginCreatesTheAccountOnceAndClaimsIt) {
    EXPECT_EQ(login->view.versionText->text, "Version 0.1.0");
    login->LoginWithDeviceID();
    // No frame has run since the call: the routes are hidden and the status is set at once, before
    // the backend can answer, so the player cannot start a second login.
    EXPECT_FALSE(RoutesShown());
    EXPECT_EQ(Status(), LoginManager::kTraveling);
    Settle();
    EXPECT_TRUE(Seen("Hello Knight, you are new here..."));
    EXPECT_FALSE(login->SessionTicket.empty());
    EXPECT_GE(login->view.loadingBar->fillAmount, 0.2f);
    const std::string playerId = engine.prefs().GetString(LoginManager::kPlayerIdPref);
    EXPECT_FALSE(playerId.empty());
    bool claimed = false;
    // The claim is looked for by its argument as well. That argument is a JSON string holding the
    // text of an object, not an object, so the comparison is with a string value.
    for (const Json& line : journal)
        claimed = claimed || (line.value("name", "") == "GrantAccess" &&
                              line.value("argument", Json()) == Json(R"({"deviceID":"test-device"})"));
    EXPECT_TRUE(claimed);

    // Without this the lines of the first login would still be in the history.
    seen.clear();
    login->LoginWithDeviceID();
    Settle();
    EXPECT_TRUE(Seen("Welcome back Knight..."));
    // The same player id after the second login shows that the device found its account again and
    // no new one was made.
    EXPECT_EQ(engine.prefs().GetString(LoginManager::kPlayerIdPref), playerId);
}

TEST_F(LoginManagerTest, NameOrMailChoosesTheRouteByTheMailboxSyntax) {
    struct Case {
        std::string text;
        std::string route;
    };
    const Case cases[] = {
        {"aldric@example.com", "LoginWithEmailAddress"},
        {"Aldric Vane <aldric@example.com>", "LoginWithEmailAddress"},
        {"\"Aldric\" <aldric.vane@mail.example>", "LoginWithEmailAddress"},
        {"aldric", "LoginWithPlayFab"},
        {"aldric@", "LoginWithPlayFab"},
        {"", "LoginWithPlayFab"},
        {"a@@b", "LoginWithPlayFab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case must show exactly one login call, so the calls of the case before are dropped.
        journal.clear();
        Type(login->view.username, c.text);
        Type(login->view.pass, "whatever");
        login->LoginWithPlayFabAccount();
        Settle();
        // The whole list is compared, so a fallback to the other route after a refusal would fail
        // here. The text a@@b holds an @ but is no valid mailbox, and therefore goes out as a
        // name.
        EXPECT_EQ(CallsNamed("LoginWith"), std::vector<std::string>{c.route});
        EXPECT_EQ(engine.prefs().GetString(LoginManager::kUsernamePref), c.text); // kept even when refused
    }
    // The display name and the brackets are stripped, which leaves the bare address.
    EXPECT_EQ(game::ParseMailAddress("Aldric Vane <aldric@example.com>"), "aldric@example.com");
}

TEST_F(LoginManagerTest, RefusedLoginShowsTheMessageAndBringsTheRoutesBack) {
    Type(login->view.username, "nobody");
    Type(login->view.pass, "secret");
    login->LoginWithPlayFabAccount();
    Settle();
    // A refusal has to show the routes again, or the player would have no way to try once more.
    EXPECT_TRUE(RoutesShown());
    EXPECT_THAT(Status(), HasSubstr("Could not cause :"));
    const std::string first = PopupText();
    EXPECT_FALSE(first.empty());
    // A second refusal replaces the first message in the one pop-up.
    Type(login->view.username, "demo");
    login->LoginWithPlayFabAccount();
    Settle();
    EXPECT_NE(PopupText(), "");
    // The pop-up and the status line carry the same message, the status with its own words in
    // front.
    EXPECT_THAT(Status(), HasSubstr(PopupText()));
}

TEST_F(LoginManagerTest, RegistrationAndItsRefusalWithDetails) {
    RegisterAccount("ab", "123", "not-a-mail");
    EXPECT_THAT(Status(), HasSubstr("Could not cause :"));
    EXPECT_THAT(Status(), HasSubstr("Password")); // the details name the fields
    // A refused registration must not be counted as a new player.
    EXPECT_TRUE(world.analytics().attributionEvents().empty());
    RegisterAccount("knight1", "secret12", "knight1@example.com");
    EXPECT_TRUE(Seen("Hello Knight, you are new here..."));
    const std::string playerId = engine.prefs().GetString(LoginManager::kPlayerIdPref);
    EXPECT_FALSE(playerId.empty());
    EXPECT_FALSE(RoutesShown());
    // The registration is reported to the attribution service, once, with the new player's id.
    using Event = sandbox::RecordingAnalytics::AttributionEvent;
    // The list must hold exactly this one event, so the refused attempt before it is covered too.
    EXPECT_THAT(
        world.analytics().attributionEvents(),
        ElementsAre(Event{game::Settings::Current().registrationEventToken, {{"playerid", playerId}}}));
}

TEST(LoginStartTest, TheStoredNamePrefillsTheField) {
    TestWorld world{{.gameScreens = true}};
    // Set before the scene opens, because the field is filled at that point. This is why the test
    // builds its own world: the fixture's SetUp would already have opened the scene.
    world.engine().prefs().SetString(LoginManager::kUsernamePref, "returning");
    world.Open("Login");
    EXPECT_EQ(LoginManager::Instance()->view.username->text(), "returning");
}

TEST_F(LoginManagerTest, PasswordsShowAndHide) {
    Type(login->view.pass, "secret");
    // One star per character, six for this word. The text in the field stays the same, and just
    // its display changes.
    EXPECT_EQ(login->view.pass->displayedText(), "******");
    login->ShowPass(true);
    EXPECT_EQ(login->view.pass->displayedText(), "secret");
    login->ShowPass(false);
    EXPECT_EQ(login->view.pass->displayedText(), "******");
    Type(login->view.regPass, "abc");
    login->ShowRegPass(true);
    EXPECT_EQ(login->view.regPass->displayedText(), "abc");
}

TEST_F(LoginManagerTest, RecoveryMailAnswersTheSameForAnyAddress) {
    Type(login->view.recoveryEmail, "nobody@example.com");
    login->SendRecoveryEmail();
    Settle();
    // No account was made for this address, yet the answer is that the mail was sent. The screen
    // thus never tells a stranger which addresses have an account.
    EXPECT_EQ(PopupText(), LoginManager::kRecoverySent);
    EXPECT_EQ(world.sandbox().recoveryMails().size(), 1u);
}

TEST_F(LoginManagerTest, LinkingRebindsTheRegisterButtonForGood) {
    // Linking adds a name and a password to an account that is signed in, so the guest login comes
    // first.
    login->LoginWithDeviceID();
    Settle();
    int linked = 0;
    login->OpenInTownLoginPanel([&] { ++linked; });
    EXPECT_TRUE(login->view.registerWindow->activeSelf());
    // Leaves the journal with the calls made by the two button clicks that follow.
    journal.clear();
    RegisterAccount("guestlink", "secret12", "guestlink@example.com");
    EXPECT_EQ(linked, 1);
    EXPECT_FALSE(login->view.registerWindow->activeSelf());
    RegisterAccount("guestlink2", "secret12", "guestlink2@example.com"); // the account is linked already
    // Both clicks went to the linking call, the refused one included: the button does not return
    // to registering after a success.
    EXPECT_EQ(CallsNamed("AddUsernamePassword").size(), 2u);
    EXPECT_TRUE(CallsNamed("RegisterPlayFabUser").empty());
    EXPECT_TRUE(login->view.registerWindow->activeSelf()); // refused: the window stays
    EXPECT_FALSE(PopupText().empty());
}

TEST_F(LoginManagerTest, GamesServiceRoutes) {
    // First stage: the games service itself refuses, so the routes come back and googleLogged
    // stays false.
    world.games().SetSignInAllowed(false);
    login->LoginWithGoogle();
    Settle();
    EXPECT_EQ(Status(), "Could not login with Google Play Games");
    EXPECT_TRUE(RoutesShown());
    EXPECT_FALSE(login->googleLogged);

    world.games().SetSignInAllowed(true);
    // Second stage: the service signs the player in but the backend login fails. The two are
    // tracked apart, so googleLogged is true while no profile is linked.
    world.backend().FailNext("LoginWithGoogleAccount");
    login->LoginWithGoogle();
    Settle();
    EXPECT_TRUE(login->googleLogged); // stays for the run, though the backend refused
    EXPECT_FALSE(login->CheckIfProfileLinked());

    // Third stage: with the service already signed in, another try reaches the backend and makes
    // the account.
    login->LoginWithGoogle();
    Settle();
    EXPECT_TRUE(Seen("Hello Knight, you are new here..."));
    EXPECT_EQ(world.games().scope(), "profile");
    login->ShowAchievments();
    Settle();
    EXPECT_EQ(world.games().achievementsShown(), 1);
}

TEST_F(LoginManagerTest, AGuestAccountIsNotLinked) {
    login->LoginWithDeviceID();
    Settle();
    // The account details are asked for separately after the login and arrive some frames later,
    // hence the second Settle().
    login->GetTheUserAccountInfo();
    Settle();
    EXPECT_TRUE(login->view.reportBug->activeSelf());
    EXPECT_TRUE(login->GetPlayerInfo().Username.empty());
    EXPECT_FALSE(login->GetPlayerID().empty());
    // True although the user name is empty, so this answer cannot be used to tell a guest from a
    // player with a name and password.
    EXPECT_TRUE(login->CheckIfProfileLinked());
    ASSERT_NE(game::UserManager::Instance(), nullptr);
    // The reply is handed to UserManager too, and both must name the same player.
    EXPECT_EQ(game::UserManager::Instance()->accountInfo.PlayFabId, login->GetPlayerID());
}

TEST_F(LoginManagerTest, TakingTheAccountOverFromAnotherDevice) {
    RegisterAccount("knight2", "secret12", "knight2@example.com");
    // A reference to the application's own id, so assigning to it makes the same process act as
    // another device. The first id is copied into a string of its own to be put back later.
    auto& device = engine.application().deviceUniqueIdentifier;
    const std::string first = device;
    device = "second-device";
    Type(login->view.username, "knight2");
    Type(login->view.pass, "secret12");
    login->LoginWithPlayFabAccount();
    Settle();
    EXPECT_EQ(PopupText(), PlayfabManager::kLoggedOnAnotherDevice);
    // The notice about the other device does not stop the login, which goes on to its welcome
    // line.
    EXPECT_TRUE(Seen("Welcome back Knight..."));
    // Back on the first device, its next guarded call is refused.
    device = first;
    bool ran = false;
    PlayfabManager::Instance()->IsValidAccess([&] { ran = true; });
    Settle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(PopupText(), PlayfabManager::kLoggedFromAnotherDevice);
}

TEST_F(LoginManagerTest, SupportMailOpensAnEscapedLink) {
    login->thePlayerName = "Aldric";
    login->SendEmailToSupport();
    const auto& urls = engine.application().openedUrls();
    ASSERT_EQ(urls.size(), 1u);
    // The subject is percent-encoded: %20 is a space, %3A a colon and %5B an opening bracket, so
    // it begins with Bug Report: Aldric[. In the body %0D%0A is a line break.
    EXPECT_THAT(urls[0], HasSubstr("mailto:support@orrindale.example?subject=Bug%20Report%3A%20Aldric%5B"));
    EXPECT_THAT(urls[0], HasSubstr("&body=My%20Body%0D%0A%20Please"));
    // Spaces must be %20, since a plus sign in a mailto link is shown as a plus and not as a
    // space.
    EXPECT_THAT(urls[0], testing::Not(HasSubstr("+")));
}

TEST_F(LoginManagerTest, PushTokenIsKeptAndNeverLogged) {
    // The token is not there at once, so time has to pass before it can be compared.
    engine.RunFor(1.0);
    EXPECT_EQ(login->pushToken, world.push().token());
    EXPECT_FALSE(world.log().Contains(world.push().token()));
}

} // namespace
