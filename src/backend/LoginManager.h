#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "heroes/SkillPowerMap.h"
#include "platform/backend/BackendTypes.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Image;
class InputField;
class Object;
class Scene;
class Text;
class Toggle;
} // namespace engine

namespace game {

// The login screen's widgets.
struct LoginView {
    engine::Handle<engine::Object> loginWindow; // the name-or-mail form
    engine::Handle<engine::InputField> username;
    engine::Handle<engine::InputField> pass;
    engine::Handle<engine::Object> registerWindow;
    engine::Handle<engine::InputField> regUsername;
    engine::Handle<engine::InputField> regPass;
    engine::Handle<engine::InputField> regEmail;
    engine::Handle<engine::Button> regButton;
    engine::Handle<engine::Object> playButtons; // the row of route buttons
    engine::Handle<engine::Object> recoveryWindow;
    engine::Handle<engine::InputField> recoveryEmail;
    engine::Handle<engine::Text> logText; // the status line
    engine::Handle<engine::Image> loadingBar;
    engine::Handle<engine::Object> loadingWindow;
    engine::Handle<engine::Text> versionText;
    engine::Handle<engine::Object> reportBug;
    engine::Handle<engine::Object> updatePopUp;
    engine::Handle<engine::Object> maintenancePopUp;
};

// One further title-data key of the login's read: keyName followed by keyExtra.
struct Keys {
    std::string keyName;
    std::string keyExtra;
};

// The login service: a guest login by device identifier, the phone's games service, a user name or
// e-mail with a password, registration, the recovery mail, and the linking of a guest account. It stays
// for the whole run and holds the session ticket, the entity key, the account record and the player's
// name that the rest of the client reads.
class LoginManager : public engine::Behaviour, public engine::SingleInstance<LoginManager> {
public:
    static constexpr const char* kUsernamePref = "username";
    static constexpr const char* kPlayerIdPref = "PlayerPlayfabID";
    static constexpr const char* kTraveling = "Traveling to Orrindale...";
    static constexpr const char* kRecoverySent =
        "If the email was within our backend,\n You should receive an email "
        "with an instruction,\n follow it to reset your password";

    LoginView view;
    std::string SessionTicket;
    platform::backend::EntityKey entityKey;
    platform::backend::UserAccountInfo accountInfo;
    std::string thePlayerName;
    bool googleLogged = false;
    std::string pushToken;
    platform::backend::LoginInfoRequest infoRequest{true};
    // Further title-data keys; the first names the item database.
    std::vector<Keys> keys;
    // Appended to "EventInfo" and "PVPEventData".
    std::string DebugOrLiveSufix = "Live";

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Routes.
    void LoginWithDeviceID();
    void LoginWithGoogle();
    void LoginWithPlayFabAccount();
    void Register();
    void SendRecoveryEmail();
    void ShowPass(bool show);
    void ShowRegPass(bool show);
    void OpenInTownLoginPanel(std::function<void()> resultAction);
    void AddEmailToCurrentAccount(std::function<void()> resultAction);
    void LinkToGoogle(std::function<void()> done, std::function<void()> Fail);
    void LoginWithApple();
    void LoginWithTwitch();
    void LoginWithRandomID(const std::string& customId);
    void LoginTestWithSpecificID(const std::string& id);

    // Account record.
    void GetTheUserAccountInfo();
    std::string GetPlayerID() const { return accountInfo.PlayFabId; }
    const platform::backend::UserAccountInfo& GetPlayerInfo() const { return accountInfo; }
    // A guest account: no user name and no games-service sign-in in this run.
    bool CheckIfProfileLinked() const { return accountInfo.Username.empty() && !googleLogged; }
    void GetPlayfabStats(const std::string& statKey, int value);

    // The screen.
    void SetMessage(const std::string& message);
    void FillLoadingBar();
    void CloseUI();
    void CloseReportBug();
    void ClickSound();
    void SendEmailToSupport();
    void ShowAchievments();
    void LogHandler(const std::string& text);
    void LogMessage(const std::string& text);
    void OPENURLTEST();

    // Where every route ends.
    void OnLoginSuccess(const platform::backend::LoginResult& result);
    void OnRegisterSuccess(const platform::backend::RegisterResult& result);
    void OnLoginFailure(const platform::backend::BackendError& error);

    // The start-up after a login: the title data with its version gate and the launch caches, then OnDone.
    void GetTitleData(std::function<void()> OnDone);
    // The scene choice with the player-data answer: the first battle, or the town and its read-only flags.
    void GotoCorrectSceneAfterLogin(const platform::backend::UserData& answer);
    // The read-only flags of the town, applied in the answer's order.
    static void ApplyReadOnlyData(const platform::backend::UserData& data);
    void RegisterForPushNotifications();
    void GoToStorePageForUpdate();
    void GoToMaintenacePage();
    // The title-data keys of the login's read, in order.
    std::vector<std::string> TitleKeys() const;
    // Whether a comma list of version texts lets versionText in.
    static bool VersionAccepted(std::string_view versionList, std::string_view versionText);
    // The player's backend id as the login answered it (the account record may come later).
    const std::string& LoggedInPlayerId() const { return loggedInPlayerId_; }
    // A step of the start-up that failed: the player is told and may try it again. The offer stays until
    // it is taken: another message that replaces it (a side call failing meanwhile) brings it back once
    // that message is closed, so the start-up never waits behind a closed pop-up.
    void StartupFailed(const std::string& message, std::function<void()> retry);
    bool RetryOffered() const { return static_cast<bool>(pendingRetry_); }

    // The title data read at login: every key once, for the whole run.
    static std::map<std::string, std::string>& titleData();
    // The effect-strength table of title data "SkillPowerMap", read at login.
    static std::vector<SkillPowerMap>& skillPowerMaps();

    // The service in scene, and the login screen's widgets under root.
    static LoginManager& Build(engine::Scene& scene, engine::Object& root);

private:
    void ShowRoutes(bool show);
    void Greet(bool newlyCreated);
    void KeepSession(const std::string& playFabId, const std::string& ticket,
                     const platform::backend::EntityKey& key);
    void GetWalletItems(bool newlyCreated);
    // Starts, without waiting, the title data with the player-data load, the products and the account.
    void StartLoading(bool newPlayer, bool registered);
    void LoadPlayerData(bool newPlayer);
    bool ApplyTitleData(const platform::backend::TitleData& data, const std::function<void()>& OnDone);
    // False, with nothing sent, while a route is in flight.
    bool BeginRoute();

    void OfferRetry();

    std::string loggedInPlayerId_;
    bool routeInFlight_ = false;
    std::function<void()> pendingRetry_;
    std::string retryMessage_;

    engine::EventToken tokenListener_;
    engine::EventToken messageListener_;
};

} // namespace game
