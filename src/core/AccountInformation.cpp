/*
 * Builds and runs the settings panel. BuildPanel creates the widgets, stores handles to them in
 * the view and wires their events to the methods; Start then fills them from the saved language,
 * the sound service and the login service. Afterwards a change by the player passes through a
 * method to the service that keeps the value. Where the code itself moves a language or sound
 * widget, it uses the setters that do not notify, so the change does not come back as the player's
 * own. Services are looked up at each use and checked for null.
 */
#include "core/AccountInformation.h"

#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "core/LogsReporter.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "engine/UiBuild.h"
#include "engine/Url.h"
#include "platform/backend/BackendClient.h"
#include "world/CampaignManager.h"

#include <string>

namespace game {

using engine::Engine;
using engine::Handle;
using engine::Log;
using platform::backend::BackendError;

namespace {

// The profile version the panel expects when it sets the language; the backend keeps the last word.
constexpr std::int32_t kProfileVersion = 1;

void OpenLink(const std::string& url) {
    Engine::Current().application().OpenURL(url);
}

// URL escaping for a mail link: mail apps read "+" literally, so blanks go as "%20".
std::string MailEscape(const std::string& text) {
    std::string result;
    // A blank that EscapeURL writes as "+" is replaced here: "Bug+Report" becomes "Bug%20Report".
    // Other characters are copied unchanged.
    for (char c : engine::EscapeURL(text))
        result += c == '+' ? std::string("%20") : std::string(1, c);
    return result;
}

// The request needs the login's entity key as well as the backend, so it is skipped when either is
// absent. The success callback holds its own copy of the code, because the reply may come after
// this call has returned.
void SetProfileLanguage(const std::string& code) {
    LoginManager* login = LoginManager::Instance();
    auto* backend = PlayfabManager::Backend();
    if (!login || !backend)
        return;
    backend->SetProfileLanguage(
        login->entityKey, code, kProfileVersion, [code] { Log::Message("Profile language set to {}", code); },
        [](const BackendError& error) { Log::Error("The profile language was not set: {}", error.message); });
}

void SaveLanguage(int index) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The position in the language list is stored as text: French, entry 1, is saved as "1".
    backend->UpdateUserData(
        {{"Language", std::to_string(index)}}, [] { Log::Message("Language saved"); },
        [](const BackendError& error) { Log::Error("The language was not saved: {}", error.message); });
}

// Moving a slider up switches the sound on without the switch's own handler, which would set both
// volumes to 1 and undo the move.
void SwitchOnFromSlider(engine::Toggle* soundOn, SoundManager* sound, float volume) {
    // Acts only when a volume above 0 meets a switch that is off. With the switch off, a move to
    // 0.4 turns it on and leaves the slider at 0.4; a move to 0 changes nothing here.
    if (volume > 0 && soundOn && !soundOn->isOn()) {
        soundOn->SetIsOnWithoutNotify(true);
        if (sound)
            sound->UpdateSetting(true);
    }
}

} // namespace

// Handed out by reference so that Start can clear the flag in place for the panels opened later.
bool& AccountInformation::displayWarning() {
    static engine::Static<bool> warning{true};
    return *warning;
}

void AccountInformation::Awake() {
    // The panel opened last is the one its callers talk to.
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

// Enabling the panel counts as opening it, with the popup sound and the campaign task.
void AccountInformation::OnEnable() {
    OnSettingsOpen(true);
}

void AccountInformation::Start() {
    // Notifying setters would run the change handlers here, and ChangeMasterSound would replace
    // the saved volumes with 0 or 1. Without a sound service the widgets keep the values
    // BuildPanel gave them.
    if (SoundManager* sound = SoundManager::Instance()) {
        if (auto* toggle = view.soundButtonOn.Get())
            toggle->SetIsOnWithoutNotify(sound->GetSoundState());
        if (auto* slider = view.musicSlider.Get())
            slider->SetValueWithoutNotify(sound->GetMusicValue());
        if (auto* slider = view.sfxSlider.Get())
            slider->SetValueWithoutNotify(sound->GetSFXValue());
    }

    // The saved number is a position in codes, 0 or 1 with the default list. Reordering that list
    // would change the meaning of numbers already saved, so new languages belong at its end.
    const std::int32_t saved = Core::languageCode();
    if (saved >= 0 && saved < static_cast<std::int32_t>(codes.size())) {
        // A valid saved language is shown without being saved again.
        ApplyLanguage(saved);
    } else {
        // A value of -1 goes on to the device's language without an error; other values outside
        // the list are logged first.
        if (saved != -1)
            Log::Error("The saved language {} is not in the list; the device's language is taken", saved);
        const std::string current = Engine::Current().localization().currentLanguageCode();
        // Entry 0, English by default, stands when the device's code is not in the list. The match
        // is exact: "fr" gives 1, but "fr-CA" would stay at 0.
        int index = 0;
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == current)
                index = static_cast<int>(i);
        // SetLanguage also records the choice in Core and sends it to the backend, which
        // ApplyLanguage alone would not do.
        SetLanguage(index);
    }

    LoginManager* login = LoginManager::Instance();
    const bool linked = login && !login->CheckIfProfileLinked();
    ShowLinked(linked);
    if (!linked && displayWarning()) {
        // Cleared before the popup is asked for, so a panel opened later does not repeat the
        // warning.
        displayWarning() = false;
        PlayfabManager::ShowPopup(kGuestWarning);
    }
    engine::Write(view.playerIdText, "PlayerID: " + (login ? login->GetPlayerID() : std::string()));

    Handle<AccountInformation> self(this);
    // The listener reaches the panel through a handle and checks it, so an event after the panel's
    // end draws nothing. The token is kept for the removal in OnDestroy.
    languageToken = Engine::Current().localization().languageChanged.Add([self] {
        if (AccountInformation* panel = self.Get())
            panel->DrawTexts();
    });
    // The language was set before the listener was added, so the title needs this first drawing by
    // hand.
    DrawTexts();
}

void AccountInformation::OnDestroy() {
    ReleaseInstance();
    Engine::Current().localization().languageChanged.Remove(languageToken);
}

void AccountInformation::DrawTexts() {
    engine::Write(view.title, Engine::Current().localization().Translate(kTitleTerm));
}

void AccountInformation::ApplyLanguage(int index) {
    // The index is not checked here, so callers must pass one inside codes; Start and SetLanguage
    // both test it first.
    const std::string& code = codes[static_cast<std::size_t>(index)];
    // The dropdown's listener is SetLanguage, so a notifying setter would lead back into it, with
    // another click and another save.
    if (auto* list = view.dropdown.Get())
        list->SetValueWithoutNotify(index);
    Engine::Current().localization().SetLanguage(code);
    // The list of flags may be shorter than the list of codes; an entry without a flag leaves the
    // former picture in place.
    if (static_cast<std::size_t>(index) < flags.size())
        engine::Picture(view.flag, flags[static_cast<std::size_t>(index)]);
    SetProfileLanguage(code);
}

void AccountInformation::SetLanguage(int index) {
    SoundManager::PlayEffect("Click");
    // The test comes before any change: with two languages, index 2 is logged and the current
    // language stays.
    if (index < 0 || index >= static_cast<int>(codes.size())) {
        Log::Error("There is no language {} in the list of {}", index, codes.size());
        return;
    }
    // Core and the saved user data take the list index, while the localisation and the backend's
    // profile take the code: for French, 1 and "fr".
    Core::languageCode() = index;
    ApplyLanguage(index);
    SaveLanguage(index);
}

// The switch sets both volumes to full or to zero and does not remember the sliders' positions.
// Music at 0.3 is at 1 after switching off and on again.
void AccountInformation::ChangeMasterSound(bool state) {
    SoundManager::PlayEffect("Click");
    SoundManager* sound = SoundManager::Instance();
    const float volume = state ? 1.0f : 0.0f;
    if (sound) {
        sound->UpdateSetting(state);
        sound->UpdateBackgroundVolume(volume);
        sound->UpdateSFXVolume(volume);
    }
    // The sliders follow silently, since the service already has these volumes from the lines
    // above.
    if (auto* slider = view.musicSlider.Get())
        slider->SetValueWithoutNotify(volume);
    if (auto* slider = view.sfxSlider.Get())
        slider->SetValueWithoutNotify(volume);
}

void AccountInformation::ChangeBGSound(float volume) {
    SoundManager* sound = SoundManager::Instance();
    // The switch is brought in line before the volume is passed on. Sliding down to 0 silences the
    // music but leaves the switch as it was.
    SwitchOnFromSlider(view.soundButtonOn.Get(), sound, volume);
    if (sound)
        sound->UpdateBackgroundVolume(volume);
}

void AccountInformation::ChangeSFXSound(float volume) {
    SoundManager* sound = SoundManager::Instance();
    // Both sliders share one switch, so raising the effects alone also turns the general sound
    // setting on.
    SwitchOnFromSlider(view.soundButtonOn.Get(), sound, volume);
    if (sound)
        sound->UpdateSFXVolume(volume);
}

// The two buttons exclude each other: one offers the linking, the other shows that it is done.
void AccountInformation::ShowLinked(bool linked) {
    engine::Show(view.notLoggedInPlayFabButton, !linked);
    engine::Show(view.loggedInPlayFabButton, linked);
}

void AccountInformation::OpenLoginPanel() {
    SoundManager::PlayEffect("Click");
    LoginManager* login = LoginManager::Instance();
    if (!login) {
        Log::Error("No login service to link the account with");
        return;
    }
    // The login scene's own form went with it: the panel lends its form for the linking.
    LoginView& form = login->view;
    // These handles must be in place before OpenInTownLoginPanel is called, because the login
    // service works with the form in its own view.
    form.registerWindow = view.linkWindow;
    form.regUsername = view.linkUsername;
    form.regEmail = view.linkEmail;
    form.regPass = view.linkPass;
    form.regButton = view.linkButton;
    Handle<AccountInformation> self(this);
    Handle<LoginManager> loginHandle(login);
    // Linking may finish after the panel or the login service is gone, so the callback holds
    // handles to both and tests them when it runs.
    login->OpenInTownLoginPanel([self, loginHandle] {
        AccountInformation* panel = self.Get();
        // The record belongs to the login service and the text to the panel, so copying needs
        // both.
        if (LoginManager* linkedLogin = loginHandle.Get(); linkedLogin && panel) {
            // The backend took exactly these; the account record says so from now on.
            linkedLogin->accountInfo.Username =
                panel->view.linkUsername ? panel->view.linkUsername->text() : "";
            linkedLogin->accountInfo.Email = panel->view.linkEmail ? panel->view.linkEmail->text() : "";
        }
        // The panel's own display needs no login service, hence the separate test. The password
        // field is emptied once the linking has succeeded.
        if (panel) {
            panel->ShowLinked(true);
            if (auto* password = panel->view.linkPass.Get())
                password->SetText("");
        }
    });
}

void AccountInformation::SendEmailToSupport() {
    SoundManager::PlayEffect("Click");
    LoginManager* login = LoginManager::Instance();
    const std::string name = login ? login->thePlayerName : std::string();
    const std::string id = login ? login->GetPlayerID() : std::string();
    // The player Ann with the id 42 gives "Bug Report: Ann[42]"; without a login service both
    // parts are empty.
    const std::string subject = "Bug Report: " + name + "[" + id + "]";
    const std::string body = "My Body\r\n Please explain your issue in this email and send it to us. We will "
                             "get back to you as soon as possible";
    // Subject and body are escaped one by one, so that a "&" or "?" inside them cannot be read as
    // a separator, while the link's own separators stay as they are.
    OpenLink("mailto:" + Settings::Current().supportMailAddress + "?subject=" + MailEscape(subject) +
             "&body=" + MailEscape(body));
    // The logs go out through LogsReporter, apart from the mail text.
    LogsReporter::Send();
}

void AccountInformation::ShowPrivacy() {
    SoundManager::PlayEffect("Click");
    OpenLink(Settings::Current().privacyPageUrl);
}

void AccountInformation::OpenTwitter() {
    SoundManager::PlayEffect("Click");
    OpenLink(Settings::Current().twitterUrl);
    // The task is raised right after the link is handed over, without waiting for a result from
    // the page.
    CampaignManager::RaiseTaskEnded("Follow", "Twitter");
}

void AccountInformation::OpenDiscord() {
    SoundManager::PlayEffect("Click");
    OpenLink(Settings::Current().discordUrl);
    CampaignManager::RaiseTaskEnded("Follow", "Discord");
}

void AccountInformation::OpenTelegram() {
    SoundManager::PlayEffect("Click");
    OpenLink(Settings::Current().telegramUrl);
}

void AccountInformation::RedeemCode() {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Error("No request layer to redeem the code with");
        return;
    }
    // Without an input field the request is still made, with an empty code.
    playfab->RedeemCode(view.redeemInput ? view.redeemInput->text() : std::string());
}

void AccountInformation::ShowAchievments() {
    SoundManager::PlayEffect("Click");
    if (LoginManager* login = LoginManager::Instance())
        login->ShowAchievments();
}

void AccountInformation::ThrowNotification(const std::string& text) {
    engine::Object* panel = view.notificationPanel.Get();
    if (!panel)
        return;
    panel->SetActive(true);
    // The text goes to the first direct child that has a Text component, and the search stops
    // there.
    for (std::size_t i = 0; i < panel->childCount(); ++i)
        if (auto* label = panel->child(i).GetComponent<engine::Text>()) {
            label->text = text;
            return;
        }
}

void AccountInformation::ClosePanel() {
    SoundManager::PlayEffect("Click");
    // The panel is closed by name, the same constant that BuildPanel gives to its root object.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kPanelName);
}

void AccountInformation::OnSettingsOpen(bool active) {
    // Only opening has an effect; a call with false plays no sound and raises no task.
    if (!active)
        return;
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Settings", "Open");
}

void AccountInformation::OnMinesOpen() {
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Mines", "Open");
}

void AccountInformation::OnUnderworldOpen() {
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Underworld", "Open");
}

void AccountInformation::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kPanelName);
    engine::MakePanel(root, "Background");
    // The component is added before the widgets because their listeners are wired to its address.
    auto& panel = root.AddComponent<AccountInformation>();
    AccountInformationView& v = panel.view;
    v.title = Handle<engine::Text>(&engine::MakeText(root, "Title", "Settings"));

    // The names are collected in the order of codes, so the index the dropdown reports is also the
    // index into codes and flags.
    std::vector<std::string> languages;
    for (const std::string& code : panel.codes)
        languages.push_back(Engine::Current().localization().LanguageOf(code));
    auto& list = engine::MakeDropdown(root, "LanguageList", "Language", languages);
    list.onValueChanged.AddPersistentListener(engine::Wire(&panel, &AccountInformation::SetLanguage));
    v.dropdown = Handle<engine::Dropdown>(&list);
    // The first flag is a starting picture until Start applies the language; flags must not be
    // empty here.
    v.flag = Handle<engine::Image>(&engine::MakeImage(root, "Flag", panel.flags.front()));

    // The switch starts on and both sliders at 1, in a range from 0 to 1, until Start reads the
    // real settings.
    auto& sound = engine::MakeToggle(root, "SoundSwitch", "Sound", true);
    sound.onValueChanged.AddPersistentListener(engine::Wire(&panel, &AccountInformation::ChangeMasterSound));
    v.soundButtonOn = Handle<engine::Toggle>(&sound);
    auto& music = engine::MakeSlider(root, "MusicSlider", "Music", 0, 1, 1);
    music.onValueChanged.AddPersistentListener(engine::Wire(&panel, &AccountInformation::ChangeBGSound));
    v.musicSlider = Handle<engine::Slider>(&music);
    auto& effects = engine::MakeSlider(root, "SfxSlider", "Effects", 0, 1, 1);
    effects.onValueChanged.AddPersistentListener(engine::Wire(&panel, &AccountInformation::ChangeSFXSound));
    v.sfxSlider = Handle<engine::Slider>(&effects);

    v.playerIdText = Handle<engine::Text>(&engine::MakeText(root, "PlayerId", "PlayerID: "));
    auto& guest = engine::MakeButton(root, "LinkAccountButton", "Link your account");
    guest.onClick.AddPersistentListener(engine::Wire(&panel, &AccountInformation::OpenLoginPanel));
    v.notLoggedInPlayFabButton = Handle<engine::Button>(&guest);
    auto& linked = engine::MakeButton(root, "LinkedAccountButton", "Account linked");
    linked.interactable = false;
    v.loggedInPlayFabButton = Handle<engine::Button>(&linked);
    // The panel is built in a guest's state; ShowLinked corrects it in Start.
    linked.gameObject().SetActive(false);

    // The helper lives only during this function, but the listeners it adds point at the component
    // itself and so stay valid after it.
    const auto wire = [&panel](engine::Button& button, void (AccountInformation::*method)()) {
        button.onClick.AddPersistentListener(engine::Wire(&panel, method));
    };
    wire(engine::MakeButton(root, "SupportButton", "Contact support"),
         &AccountInformation::SendEmailToSupport);
    wire(engine::MakeButton(root, "PrivacyButton", "Privacy"), &AccountInformation::ShowPrivacy);
    wire(engine::MakeButton(root, "TwitterButton", "Twitter"), &AccountInformation::OpenTwitter);
    wire(engine::MakeButton(root, "DiscordButton", "Discord"), &AccountInformation::OpenDiscord);
    wire(engine::MakeButton(root, "TelegramButton", "Telegram"), &AccountInformation::OpenTelegram);
    wire(engine::MakeButton(root, "AchievementsButton", "Achievements"),
         &AccountInformation::ShowAchievments);
    v.redeemInput = Handle<engine::InputField>(&engine::MakeInput(root, "Redeem code", "a promotion code"));
    wire(engine::MakeButton(root, "RedeemButton", "Redeem"), &AccountInformation::RedeemCode);
    wire(engine::MakeButton(root, "CloseButton", "Close"), &AccountInformation::ClosePanel);

    // The linking form: the login service binds its button when it opens it.
    engine::Object& form = engine::MakePanel(root, "LinkWindow", false);
    v.linkWindow = Handle<engine::Object>(&form);
    v.linkUsername =
        Handle<engine::InputField>(&engine::MakeInput(form, "Link user name", "3 to 20 letters or digits"));
    v.linkEmail = Handle<engine::InputField>(
        &engine::MakeInput(form, "Link e-mail", "", engine::InputField::ContentType::EmailAddress));
    v.linkPass = Handle<engine::InputField>(&engine::MakeInput(form, "Link password", "6 characters or more",
                                                               engine::InputField::ContentType::Password));
    v.linkButton = Handle<engine::Button>(&engine::MakeButton(form, "LinkButton", "Link account"));
    // The listener keeps its own copy of the handle and hides the form without going through the
    // panel's methods.
    engine::MakeButton(form, "CloseLinkButton", "Close link form")
        .onClick.AddPersistentListener([handle = v.linkWindow] { engine::Show(handle, false); });
    form.SetActive(false);

    engine::Object& notice = engine::MakePanel(root, "NotificationPanel", false);
    // The message text is made before the dismiss button so that ThrowNotification, which takes
    // the first child with a Text, finds it first.
    engine::MakeText(notice, "Message", "");
    engine::MakeButton(notice, "CloseNotificationButton", "Dismiss")
        .onClick.AddPersistentListener(
            [handle = Handle<engine::Object>(&notice)] { engine::Show(handle, false); });
    notice.SetActive(false);
    v.notificationPanel = Handle<engine::Object>(&notice);
}

} // namespace game
