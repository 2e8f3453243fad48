#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Dropdown;
class Image;
class InputField;
class Object;
class Scene;
class Slider;
class Text;
class Toggle;
} // namespace engine

namespace game {

// The settings panel's widgets.
struct AccountInformationView {
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Dropdown> dropdown; // the language list, one entry per code
    engine::Handle<engine::Image> flag;        // the chosen language's flag
    engine::Handle<engine::Toggle> soundButtonOn;
    engine::Handle<engine::Slider> musicSlider;
    engine::Handle<engine::Slider> sfxSlider;
    engine::Handle<engine::Button> notLoggedInPlayFabButton; // a guest's way to the linking form
    engine::Handle<engine::Button> loggedInPlayFabButton;    // shown once the account is linked
    engine::Handle<engine::Text> playerIdText;
    engine::Handle<engine::Object> notificationPanel;
    engine::Handle<engine::InputField> redeemInput;
    // The linking form, lent to the login service while it links the account.
    engine::Handle<engine::Object> linkWindow;
    engine::Handle<engine::InputField> linkUsername;
    engine::Handle<engine::InputField> linkEmail;
    engine::Handle<engine::InputField> linkPass;
    engine::Handle<engine::Button> linkButton;
};

// The settings panel "AccountInformation", added over the town: language, sound, the player id, the
// linking of a guest account, support and social links, redeem codes and the games service's
// achievements. It keeps no state of its own: the language lives in Core::languageCode() and the
// backend, the sound in the sound service's preferences. A guest is warned once per run.
class AccountInformation : public engine::Behaviour, public engine::SingleInstance<AccountInformation> {
public:
    static constexpr const char* kPanelName = "AccountInformation";
    static constexpr const char* kGuestWarning =
        "You are guest account, link your account with email and password through setting to not lose "
        "your data!";
    static constexpr const char* kTitleTerm = "Settings_Title";

    AccountInformationView view;
    // The language code of each list entry (the localisation chooses its table by it, the backend profile
    // keeps it), and each entry's flag.
    std::vector<std::string> codes{"en", "fr"};
    std::vector<std::string> flags{"Flag_English", "Flag_French"};

    static AccountInformation* Instance() { return SingleInstance::Instance(); }
    // Whether the guest warning is still to come in this run.
    static bool& displayWarning();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    // Out-of-range entries are refused with an error in the log.
    void SetLanguage(int index);
    void ChangeMasterSound(bool state);
    void ChangeBGSound(float volume);
    void ChangeSFXSound(float volume);
    void OpenLoginPanel();
    void SendEmailToSupport();
    void ShowPrivacy();
    void OpenTwitter();
    void OpenDiscord();
    void OpenTelegram();
    void RedeemCode();
    void ShowAchievments();
    void ThrowNotification(const std::string& text);
    void ClosePanel();

    // Campaign tasks of the panel and of the town's buttons.
    static void OnSettingsOpen(bool active);
    static void OnMinesOpen();
    static void OnUnderworldOpen();

    static void BuildPanel(engine::Scene& scene);

private:
    // Shows entry index as the current language and tells the backend's profile.
    void ApplyLanguage(int index);
    void ShowLinked(bool linked);
    void DrawTexts();

    engine::EventToken languageToken;
};

} // namespace game
