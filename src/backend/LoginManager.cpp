/*
 * Takes the player through one of several login routes and on into the loading of the game. A
 * route sends its request through PlayfabManager::Backend() and ends in OnLoginSuccess,
 * OnRegisterSuccess or OnLoginFailure, which clear routeInFlight_. After a success the account
 * must pass GrantAccess before the session is kept and loading goes on, through GetWalletItems for
 * a login and StartLoading for a registration. Widgets are reached through handles in view and
 * tested at each use, because they can vanish before this object does. Build makes the objects and
 * wires the buttons to the routes.
 */
#include "backend/LoginManager.h"

#include "backend/MailAddress.h"
#include "backend/PlayfabManager.h"
#include "backend/UserManager.h"
#include "core/LogsReporter.h"
#include "core/PopupHandler.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"
#include "engine/Url.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "platform/gamesvc/GamesServiceClient.h"
#include "platform/push/PushClient.h"

namespace game {

using engine::Engine;
using engine::Handle;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::LoginResult;
using platform::backend::RegisterResult;

using engine::Show;

namespace {

// Kept outside the object, so the title data and the skill maps do not depend on a LoginManager's
// lifetime.
engine::Static<std::map<std::string, std::string>> loginTitleData;
engine::Static<std::vector<SkillPowerMap>> loginSkillPowerMaps;

engine::Prefs& Preferences() {
    return Engine::Current().prefs();
}

// Logs a missing service itself, so callers only have to test for null.
platform::gamesvc::GamesServiceClient* GamesService() {
    auto* service = platform::gamesvc::CurrentGamesService();
    if (!service)
        Log::Failure("No games service is set up");
    return service;
}

// A field whose widget is gone reads as empty text, so the callers need no test of their own and
// the request carries an empty value.
std::string TextOf(const Handle<engine::InputField>& field) {
    engine::InputField* input = field.Get();
    return input ? input->text() : std::string();
}

// Lets a missing client end like a refused request: a route passes it to OnLoginFailure, which
// shows the popup and brings the buttons back.
const BackendError kNoBackend = BackendError::Connection("No backend client");

} // namespace

std::map<std::string, std::string>& LoginManager::titleData() {
    return *loginTitleData;
}

std::vector<SkillPowerMap>& LoginManager::skillPowerMaps() {
    return *loginSkillPowerMaps;
}

void LoginManager::Awake() {
    // A duplicate leaves before it configures the games service a second time.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    if (auto* version = view.versionText.Get())
        version->text = "Version " + Engine::Current().application().version;
    if (auto* service = GamesService()) {
        // The service is configured and activated here so that Start can authenticate with it.
        service->Configure(true, false, "profile");
        service->Activate();
    }
    // Offers the user name typed at the last account login, as LoginWithPlayFabAccount stored it,
    // without telling the field's change listeners.
    if (auto* field = view.username.Get())
        field->SetTextWithoutNotify(Preferences().GetString(kUsernamePref, ""));
}

void LoginManager::Start() {
    googleLogged = false;
    // Added as a code listener and not as a persistent one, so that OpenInTownLoginPanel can
    // remove it and give the button another task.
    if (auto* button = view.regButton.Get())
        button->onClick.AddListener(engine::Wire(this, &LoginManager::Register));
    // The outcome of this first try is dropped. LoginWithGoogle authenticates again and sets
    // googleLogged itself.
    if (auto* service = GamesService())
        service->Authenticate(true, [](bool) {});
    if (auto* push = platform::push::CurrentPush()) {
        Handle<LoginManager> self(this);
        // The returned listener is kept for OnDestroy to remove, and the handle covers a token
        // that arrives when the object is already gone.
        tokenListener_ = push->tokenReceived.Add([self](const std::string& token) {
            if (LoginManager* login = self.Get()) {
                // A token can arrive before anyone is logged in, so it is stored as well as
                // registered; Core::GetUserData asks for the registration again during the load.
                login->pushToken = token;
                login->RegisterForPushNotifications();
            }
        });
        messageListener_ = push->messageReceived.Add([](const platform::push::PushMessage& message) {
            Log::Message("Push message received from {}: {}", message.from, message.title);
        });
    }
}

// Undoes what Awake and Start set up: the claim on the single instance and the two push listeners,
// which would otherwise stay with the push service after this object is gone.
void LoginManager::OnDestroy() {
    ReleaseInstance();
    if (auto* push = platform::push::CurrentPush()) {
        push->tokenReceived.Remove(tokenListener_);
        push->messageReceived.Remove(messageListener_);
    }
}

// Most routes hide the buttons while their request runs, so that no second route can be clicked;
// OnLoginFailure shows them again.
void LoginManager::ShowRoutes(bool show) {
    Show(view.playButtons, show);
}

void LoginManager::ClickSound() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Click", false);
}

void LoginManager::SetMessage(const std::string& message) {
    if (auto* text = view.logText.Get())
        text->text = message;
}

// Adds a fixed fifth, so five calls take an empty bar from 0 through 0.2, 0.4, 0.6 and 0.8 to
// full. Core calls this as well, and a step that is repeated moves the bar again.
void LoginManager::FillLoadingBar() {
    if (auto* bar = view.loadingBar.Get())
        bar->SetFillAmount(bar->fillAmount + 0.2f);
}

// Hides the widgets without destroying them, so a later ShowRoutes(true) can still bring the
// buttons back.
void LoginManager::CloseUI() {
    Show(view.loadingWindow, false);
    if (auto* version = view.versionText.Get())
        version->gameObject().SetActive(false);
    Show(view.loginWindow, false);
    Show(view.registerWindow, false);
    Show(view.playButtons, false);
}

void LoginManager::CloseReportBug() {
    Show(view.reportBug, false);
}

// Every route hands the backend's answer to the same two endings.
#define LOGIN_CALLBACKS                                                                                      \
    engine::Wire(this, &LoginManager::OnLoginSuccess), engine::Wire(this, &LoginManager::OnLoginFailure)

// Guest login: the device's identifier stands for the account, so the same device comes back to
// the same player. The true argument lets the backend create the account on the first visit.
void LoginManager::LoginWithDeviceID() {
    ClickSound();
    if (!BeginRoute())
        return;
    ShowRoutes(false);
    SetMessage(kTraveling);
    auto* backend = PlayfabManager::Backend();
    // A plain return would leave the route open and the buttons hidden; OnLoginFailure undoes
    // both.
    if (!backend)
        return OnLoginFailure(kNoBackend);
    backend->LoginWithAndroidDeviceID(Engine::Current().application().deviceUniqueIdentifier, true,
                                      LOGIN_CALLBACKS);
}

// Works in two steps: the games service signs the player in, then the backend turns the service's
// auth code into a login. The code is asked for inside the callback because it belongs to a
// completed sign-in.
void LoginManager::LoginWithGoogle() {
    ClickSound();
    if (!BeginRoute())
        return;
    ShowRoutes(false);
    SetMessage(kTraveling);
    auto* service = GamesService();
    // The backend has not been asked yet, so none of the shared endings will run. This branch and
    // the refused sign-in below must clear routeInFlight_ and show the buttons themselves.
    if (!service) {
        routeInFlight_ = false;
        ShowRoutes(true);
        SetMessage("Could not login with Google Play Games");
        return;
    }
    Handle<LoginManager> self(this);
    service->Authenticate(false, [self, service](bool success) {
        LoginManager* login = self.Get();
        if (!login)
            return;
        if (!success) {
            login->routeInFlight_ = false;
            login->ShowRoutes(true);
            login->SetMessage("Could not login with Google Play Games");
            return;
        }
        login->SetMessage("Getting your google account entry...");
        login->googleLogged = true;
        auto* backend = PlayfabManager::Backend();
        if (!backend)
            return login->OnLoginFailure(kNoBackend);
        // The endings are written out because LOGIN_CALLBACKS relies on this, which the lambda
        // does not capture; it works on the pointer taken from the handle.
        backend->LoginWithGoogleAccount(service->GetServerAuthCode(), true, login->infoRequest,
                                        engine::Wire(login, &LoginManager::OnLoginSuccess),
                                        engine::Wire(login, &LoginManager::OnLoginFailure));
    });
}

void LoginManager::LoginWithPlayFabAccount() {
    ClickSound();
    if (!BeginRoute())
        return;
    SetMessage(kTraveling);
    // Read once, so the text that decides between the two kinds of login is also the text that is
    // stored below.
    const std::string text = TextOf(view.username);
    const std::string password = TextOf(view.pass);
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return OnLoginFailure(kNoBackend);
    // A mailbox text logs in by its address (a display name in front is dropped); anything else is a
    // user name.
    if (auto address = ParseMailAddress(text))
        backend->LoginWithEmailAddress(*address, password, LOGIN_CALLBACKS);
    else
        backend->LoginWithPlayFab(text, password, LOGIN_CALLBACKS);
    // Keeps the text as typed, not the parsed address, and does so whether or not the login
    // succeeds. The password is not stored here.
    Preferences().SetString(kUsernamePref, text);
    SetMessage("Logging in...");
}

// The fields go out as typed, and a refusal from the backend is shown by OnLoginFailure like that
// of a login. Success has an ending of its own, which takes the account as new without asking.
void LoginManager::Register() {
    ClickSound();
    if (!BeginRoute())
        return;
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return OnLoginFailure(kNoBackend);
    backend->RegisterPlayFabUser(TextOf(view.regUsername), TextOf(view.regPass), TextOf(view.regEmail),
                                 engine::Wire(this, &LoginManager::OnRegisterSuccess),
                                 engine::Wire(this, &LoginManager::OnLoginFailure));
}

// Not a login route: it does not touch routeInFlight_ or the session. Success is shown in a popup,
// while an error goes to the log.
void LoginManager::SendRecoveryEmail() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->SendAccountRecoveryEmail(
        TextOf(view.recoveryEmail), Settings::Current().recoveryMailTemplateId,
        [] { PlayfabManager::ShowPopup(kRecoverySent); },
        [](const BackendError& error) { Log::Error("{}", error.message); });
}

// Bound to the toggle's change event in Build, so the field follows the toggle's state and keeps
// none of its own.
void LoginManager::ShowPass(bool show) {
    if (auto* field = view.pass.Get())
        field->SetContentType(show ? engine::InputField::ContentType::Standard
                                   : engine::InputField::ContentType::Password);
}

void LoginManager::ShowRegPass(bool show) {
    if (auto* field = view.regPass.Get())
        field->SetContentType(show ? engine::InputField::ContentType::Standard
                                   : engine::InputField::ContentType::Password);
}

// Reuses the register form for a player who is already logged in: from here on the button adds a
// user name, an e-mail and a password to the current account and no longer registers a new one.
// Calling it again replaces the listener, so one click still sends one request.
void LoginManager::OpenInTownLoginPanel(std::function<void()> resultAction) {
    Show(view.registerWindow, true);
    if (auto* button = view.regButton.Get()) {
        // Code listeners only: the form's own wiring stays.
        button->onClick.RemoveAllListeners();
        Handle<LoginManager> self(this);
        // The action is captured by value because the click comes long after this call has
        // returned.
        button->onClick.AddListener([self, resultAction] {
            if (LoginManager* login = self.Get())
                login->AddEmailToCurrentAccount(resultAction);
        });
    }
}

void LoginManager::AddEmailToCurrentAccount(std::function<void()> resultAction) {
    auto* backend = PlayfabManager::Backend();
    // Errors here go straight to a popup. OnLoginFailure would show the route buttons again,
    // although the player is already logged in.
    if (!backend)
        return PlayfabManager::ShowPopup(kNoBackend.message);
    Handle<LoginManager> self(this);
    backend->AddUsernamePassword(
        TextOf(view.regUsername), TextOf(view.regEmail), TextOf(view.regPass),
        [self, resultAction] {
            // Closing the window needs this object, the caller's action does not, so resultAction
            // runs even when the object has gone in the meantime.
            if (LoginManager* login = self.Get())
                Show(login->view.registerWindow, false);
            if (resultAction)
                resultAction();
        },
        [](const BackendError& error) { PlayfabManager::ShowPopup(error.message); });
}

// Ties a Google account to the account in use and does not log in. done runs once the backend has
// linked the two; Fail runs when there is no backend or it refuses the link. A refused sign-in is
// shown in the login message instead.
void LoginManager::LinkToGoogle(std::function<void()> done, std::function<void()> Fail) {
    auto* service = GamesService();
    if (!service)
        return;
    Handle<LoginManager> self(this);
    service->Authenticate(false, [self, service, done, Fail](bool success) {
        LoginManager* login = self.Get();
        if (!login)
            return;
        if (!success) {
            login->routeInFlight_ = false;
            login->ShowRoutes(true);
            login->SetMessage("Could not login with Google Play Games: ");
            return;
        }
        auto* backend = PlayfabManager::Backend();
        if (!backend) {
            if (Fail)
                Fail();
            return;
        }
        backend->LinkGoogleAccount(
            service->GetServerAuthCode(),
            [done] {
                // Both callbacks are optional, hence the test before each call.
                if (done)
                    done();
            },
            [Fail](const BackendError& error) {
                Log::Error("{}", error.message);
                if (Fail)
                    Fail();
            });
    });
}

void LoginManager::LoginWithApple() {
    ShowRoutes(false);
    SetMessage(kTraveling);
    if (auto* backend = PlayfabManager::Backend())
        backend->LoginWithApple("", LOGIN_CALLBACKS);
    else
        OnLoginFailure(kNoBackend);
}

void LoginManager::LoginWithTwitch() {
    if (auto* backend = PlayfabManager::Backend())
        backend->LoginWithTwitch(true, LOGIN_CALLBACKS);
    else
        OnLoginFailure(kNoBackend);
}

// The id comes from the caller; nothing random is made here. An id without an account gets one,
// which is the difference from LoginTestWithSpecificID.
void LoginManager::LoginWithRandomID(const std::string& customId) {
    ShowRoutes(false);
    SetMessage(kTraveling);
    if (auto* backend = PlayfabManager::Backend())
        backend->LoginWithCustomID(customId, true, LOGIN_CALLBACKS);
    else
        OnLoginFailure(kNoBackend);
}

void LoginManager::LoginTestWithSpecificID(const std::string& id) {
    // Only the id: an account that does not exist yet is not created.
    if (auto* backend = PlayfabManager::Backend())
        backend->LoginWithCustomID(id, false, LOGIN_CALLBACKS);
    else
        OnLoginFailure(kNoBackend);
}

#undef LOGIN_CALLBACKS

// Shared ending of the login routes, and also its own retry. Nothing of the session is stored
// until GrantAccess succeeds, so a refused grant leaves the ticket and the player id as they were.
void LoginManager::OnLoginSuccess(const LoginResult& result) {
    routeInFlight_ = false;
    ShowRoutes(false);
    Show(view.loginWindow, false);
    Show(view.registerWindow, false);
    Show(view.recoveryWindow, false);
    FillLoadingBar();
    SetMessage("Granting access to your gate...");
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to claim the account");
        return;
    }
    Handle<LoginManager> self(this);
    // The result is captured by value because the grant answers later, when the reference may no
    // longer be valid, and because a retry needs it once more.
    playfab->GrantAccess(
        [self, result] {
            LoginManager* login = self.Get();
            if (!login)
                return;
            login->SetMessage("Getting your wallet data...");
            // The session comes before the wallet step, since the load that follows depends on it:
            // Core, for one, reads the player id for a default profile.
            login->KeepSession(result.PlayFabId, result.SessionTicket, result.entityKey);
            login->GetWalletItems(result.NewlyCreated);
        },
        [self, result] {
            // The retry runs this ending again with the same result, so the player does not log in
            // a second time. The bar moves another step with each try.
            if (LoginManager* login = self.Get())
                login->StartupFailed("Your gate could not be opened.", [self, result] {
                    if (LoginManager* login = self.Get())
                        login->OnLoginSuccess(result);
                });
        });
}

// Ending of a registration. Unlike a login it hides the windows and moves the bar only after the
// grant, skips the wallet step, and greets the player as new before it starts the loading.
void LoginManager::OnRegisterSuccess(const RegisterResult& result) {
    routeInFlight_ = false;
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to claim the account");
        return;
    }
    Handle<LoginManager> self(this);
    playfab->GrantAccess(
        [self, result] {
            LoginManager* login = self.Get();
            if (!login)
                return;
            login->ShowRoutes(false);
            Show(login->view.loginWindow, false);
            Show(login->view.registerWindow, false);
            login->FillLoadingBar();
            login->KeepSession(result.PlayFabId, result.SessionTicket, result.entityKey);
            // Reported after the grant, so a grant that fails and is tried again does not count
            // the registration twice. Without an analytics client the login simply goes on.
            if (auto* analytics = platform::analytics::CurrentAnalytics())
                analytics->TrackEvent(Settings::Current().registrationEventToken,
                                      {{"playerid", result.PlayFabId}});
            login->Greet(true);
            login->StartLoading(true, true);
        },
        [self, result] {
            if (LoginManager* login = self.Get())
                login->StartupFailed("Your gate could not be opened.", [self, result] {
                    if (LoginManager* login = self.Get())
                        login->OnRegisterSuccess(result);
                });
        });
}

// The ticket and the entity key stay in memory; the player id is the only part that is also
// written to the preferences.
void LoginManager::KeepSession(const std::string& playFabId, const std::string& ticket,
                               const platform::backend::EntityKey& key) {
    SessionTicket = ticket;
    entityKey = key;
    loggedInPlayerId_ = playFabId;
    Preferences().SetString(kPlayerIdPref, playFabId);
}

// The greeting, once the session is kept.
void LoginManager::Greet(bool newlyCreated) {
    SetMessage(newlyCreated ? "Hello Knight, you are new here..." : "Welcome back Knight...");
}

// Shared ending for a refused login or registration and for a missing client. It shows the buttons
// even if the route never hid them, so the player can always choose again.
void LoginManager::OnLoginFailure(const BackendError& error) {
    routeInFlight_ = false;
    PlayfabManager::ShowPopup(error.message);
    const std::string details = error.DetailsText();
    // The details follow after a space only when there are some: "Timed out" without details gives
    // "Could not cause :Timed out", with no trailing space.
    SetMessage("Could not cause :" + error.message + (details.empty() ? "" : " " + details));
    ShowRoutes(true);
}

// Fetches the account for the bug report, whose subject carries the PlayFabId. The button appears
// before the answer, so a report stays possible when the request fails.
void LoginManager::GetTheUserAccountInfo() {
    Show(view.reportBug, true);
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    Handle<LoginManager> self(this);
    backend->GetAccountInfo(
        [self](const platform::backend::UserAccountInfo& info) {
            if (LoginManager* login = self.Get())
                login->accountInfo = info;
            // UserManager keeps a copy of its own and gets it even if this object is gone when the
            // answer arrives.
            if (UserManager* users = UserManager::Instance())
                users->accountInfo = info;
        },
        [self](const BackendError& error) {
            Log::Error("{}", error.message);
            // Emptied so that a bug report does not carry the id from an earlier answer.
            if (LoginManager* login = self.Get())
                login->accountInfo = {};
        });
}

// Only "Dungeon Level" is stored, under its own name: a value of 12 becomes the preference
// "Dungeon Level" = 12. Any other key changes just the message and the log. The int is not used.
void LoginManager::GetPlayfabStats(const std::string& statKey, int) {
    SetMessage("Getting Player Account Info...");
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    Handle<LoginManager> self(this);
    backend->GetPlayerStatistics(
        {statKey},
        [self, statKey](const std::vector<platform::backend::StatisticValue>& statistics) {
            Log::Message("Statistics read for {}", statKey);
            if (LoginManager* login = self.Get())
                login->SetMessage(" Getting Player Statistics...");
            for (const auto& statistic : statistics)
                if (statKey == "Dungeon Level" && statistic.StatisticName == statKey)
                    Preferences().SetInt(statKey, statistic.Value);
        },
        [](const BackendError&) { Log::Error("No statistics"); });
}

// Opens a prepared mail in the player's mail program and does not send it. The subject uses
// accountInfo, so GetTheUserAccountInfo should have answered before this for the id to be filled
// in.
void LoginManager::SendEmailToSupport() {
    ClickSound();
    auto escape = [](const std::string& text) {
        std::string escaped = engine::EscapeURL(text);
        std::string result;
        // Form encoding writes a space as '+', which a mailto link would show as a plus sign. A
        // real plus is already "%2B" here and stays: "a b+c" becomes "a+b%2Bc" and then
        // "a%20b%2Bc".
        for (char c : escaped)
            result += c == '+' ? std::string("%20") : std::string(1, c);
        return result;
    };
    auto& clock = Engine::Current().clock().system();
    // The time is UTC; only its layout follows the device's culture.
    const std::string when = engine::ToGeneralText(clock.UtcNow(), engine::FindCulture(clock.Culture()));
    const std::string subject =
        "Bug Report: " + thePlayerName + "[" + accountInfo.PlayFabId + " & TimeStamp: " + when + "]";
    const std::string body =
        "My Body\r\n Please explain your issue in this email and send it to us. We will get "
        "back to you as soon as possible";
    // Subject and body are escaped one by one, because escaping the whole link would also encode
    // the '?', '&' and '=' that hold it together.
    Engine::Current().application().OpenURL("mailto:" + Settings::Current().supportMailAddress +
                                            "?subject=" + escape(subject) + "&body=" + escape(body));
    // Runs as soon as the link has been opened, without waiting for the player to send the mail.
    LogsReporter::Send();
}

// Signs in on each call before opening the list; when the sign-in is refused, nothing is shown.
void LoginManager::ShowAchievments() {
    auto* service = GamesService();
    if (!service)
        return;
    service->Authenticate(false, [service](bool success) {
        if (success)
            service->ShowAchievementsUI();
    });
}

void LoginManager::LogHandler(const std::string& text) {
    engine::Text* status = view.logText.Get();
    if (!status)
        return;
    status->color = engine::Color{1, 0, 0, 1};
    status->text = text;
    // In the layout that Build makes, the parent is the loading window, so the bar shakes together
    // with the text.
    if (engine::Object* parent = status->gameObject().parent())
        engine::Tween::Shake(*parent, {10, 5, 0}, 0.5);
}

void LoginManager::LogMessage(const std::string& text) {
    Log::Message("[Login] {}", text);
}

void LoginManager::OPENURLTEST() {
    Engine::Current().application().OpenURL(Settings::Current().webShopSalePage);
}

LoginManager& LoginManager::Build(engine::Scene& scene, engine::Object& root) {
    // The service outlives the login scene; its widgets are the scene's and go with it.
    auto& login = scene.CreateObject("LoginManager").AddComponent<LoginManager>();
    scene.CreateObject("UserManager").AddComponent<UserManager>();
    LoginView& v = login.view;
    v.versionText = Handle<engine::Text>(&engine::MakeText(root, "VersionText", ""));

    engine::Object& routes = root.AddChild("PlayButtons");
    // One handle to the container is enough for ShowRoutes, which switches the buttons inside it
    // together.
    v.playButtons = Handle<engine::Object>(&routes);
    engine::MakeButton(routes, "GuestButton", "Play as guest")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::LoginWithDeviceID));
    engine::MakeButton(routes, "GoogleButton", "Google Play Games")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::LoginWithGoogle));
    // These two are kept as references because their windows do not exist yet; each gets its
    // listener further down, once its window has been made.
    auto& openLogin = engine::MakeButton(routes, "AccountButton", "Log in with account");
    auto& openRegister = engine::MakeButton(routes, "RegisterButton", "Register");

    // The returned listener holds a handle and not the reference, because it is stored in the
    // button and runs long after this function has returned.
    auto opens = [](engine::Object& window) {
        return [handle = Handle<engine::Object>(&window)] { Show(handle, true); };
    };
    auto closes = [](engine::Object& window) {
        return [handle = Handle<engine::Object>(&window)] { Show(handle, false); };
    };

    engine::Object& loginWindow = engine::MakePanel(root, "LoginWindow", false);
    v.loginWindow = Handle<engine::Object>(&loginWindow);
    v.username = Handle<engine::InputField>(&engine::MakeInput(loginWindow, "User name or e-mail", ""));
    v.pass = Handle<engine::InputField>(
        &engine::MakeInput(loginWindow, "Password", "", engine::InputField::ContentType::Password));
    engine::MakeToggle(loginWindow, "ShowPassword", "Show password", false)
        .onValueChanged.AddPersistentListener(engine::Wire(&login, &LoginManager::ShowPass));
    engine::MakeButton(loginWindow, "LoginButton", "Log in")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::LoginWithPlayFabAccount));
    auto& forgot = engine::MakeButton(loginWindow, "ForgotButton", "Forgot password");
    engine::MakeButton(loginWindow, "CloseButton", "Close")
        .onClick.AddPersistentListener(closes(loginWindow));
    loginWindow.SetActive(false);
    openLogin.onClick.AddPersistentListener(opens(loginWindow));

    engine::Object& registerWindow = engine::MakePanel(root, "RegisterWindow", false);
    v.registerWindow = Handle<engine::Object>(&registerWindow);
    v.regUsername = Handle<engine::InputField>(
        &engine::MakeInput(registerWindow, "New user name", "3 to 20 letters or digits"));
    v.regPass = Handle<engine::InputField>(&engine::MakeInput(
        registerWindow, "New password", "6 characters or more", engine::InputField::ContentType::Password));
    v.regEmail = Handle<engine::InputField>(
        &engine::MakeInput(registerWindow, "E-mail", "", engine::InputField::ContentType::EmailAddress));
    engine::MakeToggle(registerWindow, "ShowRegPassword", "Show password", false)
        .onValueChanged.AddPersistentListener(engine::Wire(&login, &LoginManager::ShowRegPass));
    // Gets no persistent listener, unlike the other buttons. Start adds Register from code, and
    // OpenInTownLoginPanel swaps it; a persistent one would survive that and run beside the new
    // task.
    v.regButton = Handle<engine::Button>(&engine::MakeButton(registerWindow, "RegButton", "Create account"));
    engine::MakeButton(registerWindow, "CloseButton", "Close")
        .onClick.AddPersistentListener(closes(registerWindow));
    registerWindow.SetActive(false);
    openRegister.onClick.AddPersistentListener(opens(registerWindow));

    engine::Object& recoveryWindow = engine::MakePanel(root, "RecoveryWindow", false);
    v.recoveryWindow = Handle<engine::Object>(&recoveryWindow);
    v.recoveryEmail = Handle<engine::InputField>(
        &engine::MakeInput(recoveryWindow, "Recovery e-mail", "the e-mail of your account",
                           engine::InputField::ContentType::EmailAddress));
    engine::MakeButton(recoveryWindow, "SendButton", "Send recovery mail")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::SendRecoveryEmail));
    engine::MakeButton(recoveryWindow, "CloseButton", "Close")
        .onClick.AddPersistentListener(closes(recoveryWindow));
    recoveryWindow.SetActive(false);
    forgot.onClick.AddPersistentListener(opens(recoveryWindow));

    engine::Object& loading = root.AddChild("LoadingWindow");
    v.loadingWindow = Handle<engine::Object>(&loading);
    v.loadingBar = Handle<engine::Image>(&engine::MakeBar(loading, "LoadingBar", 0));
    v.logText = Handle<engine::Text>(&engine::MakeText(loading, "LogText", ""));

    login.keys = {{"WeaponsData", "Live"},
                  {"EventStatus", ""},
                  {"DiscountStatus", ""},
                  {"EventBuffs", ""},
                  {"SOMShop", ""},
                  {"BattlePassSOMItems", ""},
                  {"RerollBattlepassCost", ""},
                  {"DailyLoginRewards", ""},
                  {"ArenaSeasonRewards", ""},
                  {"ArenaRankRewards", ""},
                  {"GuildCost", ""},
                  {"ShardDropItem", ""},
                  {"Theme", ""}};
    engine::Object& update = engine::MakePanel(root, "UpdatePopUp");
    engine::MakeText(update, "Message", "A new version of Orrindale is waiting in the store.");
    engine::MakeButton(update, "StoreButton", "Go to the store")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::GoToStorePageForUpdate));
    update.SetActive(false);
    v.updatePopUp = Handle<engine::Object>(&update);
    engine::Object& maintenance = engine::MakePanel(root, "MaintenancePopUp");
    engine::MakeText(maintenance, "Message", "Orrindale's gates are closed for maintenance.");
    engine::MakeButton(maintenance, "NewsButton", "Read the news")
        .onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::GoToMaintenacePage));
    maintenance.SetActive(false);
    v.maintenancePopUp = Handle<engine::Object>(&maintenance);

    auto& report = engine::MakeButton(root, "ReportBug", "Report a bug");
    report.onClick.AddPersistentListener(engine::Wire(&login, &LoginManager::SendEmailToSupport));
    v.reportBug = Handle<engine::Object>(&report.gameObject());
    // Hidden until GetTheUserAccountInfo shows it; CloseReportBug hides it again through the
    // handle in view.
    report.gameObject().SetActive(false);
    return login;
}

} // namespace game
