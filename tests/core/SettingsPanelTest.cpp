// The settings panel over a signed-in guest: the language it selects and saves, the sound switch and
// sliders, linking the account (refusal and the button swap), the guest warning once per run, the links
// it opens with their campaign tasks, and redeeming a code.
#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "core/AccountInformation.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "missions/RewardController.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using game::AccountInformation;
using game::LoginManager;
using testing::HasSubstr;
using testing::Not;
using testing_support::TestWorld;

// Drives the settings panel through its real widgets and checks what each action leaves behind in
// the preferences, the sandbox's player data, the localization, the pop-up, the opened links and
// the raised campaign tasks. Set-up signs a device guest in at the backend and copies the ids into
// the login manager. A test then opens the panel, acts through its view or by button path, and
// lets the engine run before it reads results, because answers arrive over later frames. The path
// helpers need the panel to be open. The engine member refers into the world, so the world must
// stay declared before it.
struct SettingsPanelTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LoginManager* login = nullptr;
    std::string playFabId;
    std::vector<game::CampaignManager::TaskTable> tasks;

    void SetUp() override {
        engine.prefs().SetInt("Privacy", 1);
        world.Open("Login");
        login = LoginManager::Instance();
        ASSERT_NE(login, nullptr);
        // The sign-in bypasses the login screen, so this callback has to fill in the login
        // manager's fields itself. It may run on a later frame, hence the wait on playFabId below.
        world.backend().LoginWithAndroidDeviceID("settings-device", true,
                                                 [&](const platform::backend::LoginResult& result) {
                                                     playFabId = result.PlayFabId;
                                                     login->entityKey = result.entityKey;
                                                     login->accountInfo.PlayFabId = result.PlayFabId;
                                                 },
                                                 {});
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a player id.
        ASSERT_TRUE(engine.RunUntil([&] { return !playFabId.empty(); }, 1.0));
        // The support mail's subject carries this name, which the links test looks for.
        login->thePlayerName = "Aldric";
        // Subscribed before a panel opens, so the task raised by the opening itself is recorded
        // first. Tasks are kept in the order they were raised.
        game::CampaignManager::taskEndedEvent().Add(
            [this](const game::CampaignManager::TaskTable& table) { tasks.push_back(table); });
    }

    // An ASSERT needs a void function, so the wait is checked with EXPECT. The returned reference
    // is good until ClosePanel, after which the instance is null.
    AccountInformation& OpenPanel() {
        game::LoadingManager::Instance()->Open(AccountInformation::kPanelName);
        EXPECT_TRUE(engine.RunUntil([] { return AccountInformation::Instance() != nullptr; }, 1.0));
        engine.RunFor(0.2); // its start and the backend's answers
        return *AccountInformation::Instance();
    }
    // Waiting for the instance to go matters when a test reopens the panel: otherwise the wait in
    // OpenPanel could be met at once by the old one.
    void ClosePanel() {
        AccountInformation::Instance()->ClosePanel();
        EXPECT_TRUE(engine.RunUntil([] { return AccountInformation::Instance() == nullptr; }, 1.0));
    }
    engine::Object& Root() {
        return *engine.scenes()
                    .GetSceneByName(AccountInformation::kPanelName)
                    ->FindRoot(AccountInformation::kPanelName);
    }
    // The path starts below the panel's root, with a slash for each child level, as in
    // "LinkWindow/LinkButton". A missing button ends this helper but not the test that called it.
    void Press(const char* path) {
        engine::Object* button = Root().Find(path);
        ASSERT_NE(button, nullptr) << path;
        button->GetComponent<engine::Button>()->Click();
    }
    // Asks for the state in the hierarchy, so an object under a hidden parent counts as not shown.
    bool Shown(const char* path) { return Root().Find(path)->activeInHierarchy(); }
    // Gives an empty string when no pop-up is showing, so comparing with "" checks that none is
    // up.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // With no pop-up showing this just runs one frame, so the language loop can call it after
    // every case.
    void DismissPopup() {
        if (auto* popup = game::PopupHandler::Instance(); popup->IsShowing())
            popup->view.button->Click();
        engine.RunFrames(1);
    }
    // An absent record gives nullopt, which keeps "nothing was written" apart from an empty value.
    std::optional<std::string> Stored(sandbox::DataKind kind, std::string_view key) {
        auto record = world.sandbox().store().GetValue(playFabId, kind, key);
        return record ? std::optional<std::string>(record->Value) : std::nullopt;
    }
};

TEST_F(SettingsPanelTest, LanguageIsSelectedAtTheFirstOpeningAndSavedWhenChosen) {
    struct Case {
        const char* what;
        std::int32_t saved; // Core::languageCode() before the opening
        const char* device;
        int selected;
        const char* current;
        std::optional<std::string> written; // user data "Language" after the opening
    };
    // Entry 0 is English and entry 1 is French. A saved entry within the list wins over the
    // device's language and is not written again. With -1 or 7 the device decides: 7 on a French
    // device selects 1 and stores "1".
    const std::vector<Case> cases{
        {"never saved, French device", -1, "French", 1, "French", "1"},
        {"never saved, English device", -1, "English", 0, "English", "0"},
        {"saved French on an English device", 1, "English", 1, "French", std::nullopt},
        {"saved entry out of the list", 7, "French", 1, "French", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are cleared before each case. Otherwise the "0" written by the second case
        // would still be there in the third, which expects no write.
        world.sandbox().store().RemoveData(playFabId, sandbox::DataKind::User, "Language");
        world.sandbox().store().RemoveData(playFabId, sandbox::DataKind::Internal,
                                           sandbox::SandboxBackend::kProfileLanguageKey);
        game::Core::languageCode() = c.saved;
        engine.localization().SetLanguage(c.device);
        AccountInformation& panel = OpenPanel();
        EXPECT_EQ(panel.view.dropdown->value(), c.selected);
        EXPECT_EQ(engine.localization().currentLanguage(), c.current);
        EXPECT_EQ(panel.view.flag->sprite, panel.flags[static_cast<std::size_t>(c.selected)]);
        EXPECT_EQ(game::Core::languageCode(), c.selected);
        EXPECT_EQ(Stored(sandbox::DataKind::User, "Language"), c.written);
        // The profile keeps the language's code, not its name.
        EXPECT_EQ(Stored(sandbox::DataKind::Internal, sandbox::SandboxBackend::kProfileLanguageKey),
                  std::string(c.current) == "French" ? "fr" : "en");
        ClosePanel();
        DismissPopup(); // the guest warning of the first opening
    }

    // The last case left French selected, so choosing 0 and then 1 are both real changes.
    AccountInformation& panel = OpenPanel();
    panel.view.dropdown->SetValue(0);
    engine.RunFor(0.2);
    EXPECT_EQ(engine.localization().currentLanguage(), "English");
    EXPECT_EQ(Stored(sandbox::DataKind::User, "Language"), "0");
    EXPECT_EQ(panel.view.title->text, "Settings");
    panel.view.dropdown->SetValue(1);
    engine.RunFor(0.2);
    EXPECT_EQ(Stored(sandbox::DataKind::User, "Language"), "1");
    EXPECT_EQ(panel.view.title->text, "Paramètres");
    panel.SetLanguage(5); // not an entry: refused, nothing changes
    engine.RunFor(0.2);
    EXPECT_EQ(Stored(sandbox::DataKind::User, "Language"), "1");
    EXPECT_EQ(game::Core::languageCode(), 1);
}

TEST_F(SettingsPanelTest, SoundSwitchAndSlidersKeepThePreferences) {
    // Stored before the opening, because the panel takes its first values from them. The volumes
    // are above zero with the sound off, which shows that opening the panel does not zero the
    // sliders.
    engine.prefs().SetInt(game::SoundManager::kSoundSetting, 0);
    engine.prefs().SetFloat(game::SoundManager::kBackgroundSetting, 0.3f);
    engine.prefs().SetFloat(game::SoundManager::kSfxSetting, 0.7f);
    AccountInformation& panel = OpenPanel();
    auto& master = *panel.view.soundButtonOn;
    auto& music = *panel.view.musicSlider;
    auto& effects = *panel.view.sfxSlider;
    EXPECT_FALSE(master.isOn());
    EXPECT_FLOAT_EQ(music.value(), 0.3f);
    EXPECT_FLOAT_EQ(effects.value(), 0.7f);
    // Reads the stored values anew at each call. The -1 defaults match no expected value, so a
    // missing key fails the comparison.
    const auto prefs = [&] {
        return std::make_tuple(engine.prefs().GetInt(game::SoundManager::kSoundSetting, -1),
                               engine.prefs().GetFloat(game::SoundManager::kBackgroundSetting, -1),
                               engine.prefs().GetFloat(game::SoundManager::kSfxSetting, -1));
    };

    // The switch sets both volumes outright: on gives 1 and 1, not the earlier 0.3 and 0.7, and
    // off gives 0 and 0.
    master.SetIsOn(true);
    EXPECT_EQ(prefs(), std::make_tuple(1, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(music.value(), 1.0f);
    master.SetIsOn(false);
    EXPECT_EQ(prefs(), std::make_tuple(0, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(music.value(), 0.0f);
    EXPECT_FLOAT_EQ(effects.value(), 0.0f);

    // A slider moved up while the sound is off switches it on and keeps its own value.
    music.SetValue(0.4f);
    EXPECT_TRUE(master.isOn());
    EXPECT_EQ(prefs(), std::make_tuple(1, 0.4f, 0.0f));
    EXPECT_FLOAT_EQ(effects.value(), 0.0f);
    // Switching off clears the music's 0.4, so raising the effects to 0.25 ends with the music at
    // 0 and the sound on.
    master.SetIsOn(false);
    effects.SetValue(0.25f);
    EXPECT_TRUE(master.isOn());
    EXPECT_EQ(prefs(), std::make_tuple(1, 0.0f, 0.25f));
}

TEST_F(SettingsPanelTest, GuestIsWarnedOnceAndLinksTheAccount) {
    // This other account holds both a name and an address, so each can be refused on its own while
    // the other field is free.
    ASSERT_TRUE(world.sandbox().RegisterPlayFabUser("taken", "secret12", "taken@example.com").ok());
    AccountInformation& first = OpenPanel();
    EXPECT_EQ(PopupText(), AccountInformation::kGuestWarning);
    EXPECT_EQ(first.view.playerIdText->text, "PlayerID: " + playFabId);
    EXPECT_TRUE(Shown("LinkAccountButton"));
    EXPECT_FALSE(Shown("LinkedAccountButton"));
    DismissPopup();
    ClosePanel();

    AccountInformation& panel = OpenPanel();
    EXPECT_EQ(PopupText(), ""); // once per run
    Press("LinkAccountButton");
    EXPECT_TRUE(Shown("LinkWindow"));

    // Fills in all three fields for each attempt and leaves any pop-up standing.
    const auto link = [&](const char* name, const char* mail) {
        panel.view.linkUsername->SetText(name);
        panel.view.linkEmail->SetText(mail);
        panel.view.linkPass->SetText("secret12");
        Press("LinkWindow/LinkButton");
        engine.RunFor(0.2);
    };
    link("taken", "knight@example.com");
    EXPECT_EQ(PopupText(), "The user name is not available");
    // The first refusal is not dismissed, so its text has to give way to the second one's.
    link("knight", "taken@example.com");
    EXPECT_EQ(PopupText(), "The email address is not available");
    // A refusal keeps the window and the link button, so the player can try again.
    EXPECT_TRUE(Shown("LinkWindow"));
    EXPECT_TRUE(Shown("LinkAccountButton"));
    DismissPopup();

    // The earlier pop-up was dismissed first, so an empty text here means that the successful link
    // raised none.
    link("knight", "knight@example.com");
    EXPECT_EQ(PopupText(), "");
    EXPECT_FALSE(Shown("LinkWindow"));
    EXPECT_FALSE(Shown("LinkAccountButton"));
    EXPECT_TRUE(Shown("LinkedAccountButton"));
    EXPECT_EQ(panel.view.linkPass->text(), "");
    // Signing in with the new name and password proves that the account was linked in the sandbox
    // and not just in the panel's buttons.
    ASSERT_TRUE(world.sandbox().LoginWithPlayFab("knight", "secret12").ok());
    ClosePanel();

    // A newly opened panel has to find the link again for itself.
    OpenPanel();
    EXPECT_TRUE(Shown("LinkedAccountButton"));
    EXPECT_FALSE(Shown("LinkAccountButton"));
}

TEST_F(SettingsPanelTest, LinksOpenWithTheirCampaignTasks) {
    OpenPanel();
    DismissPopup();
    for (const char* button : {"PrivacyButton", "TwitterButton", "DiscordButton", "TelegramButton"})
        Press(button);
    Press("SupportButton");
    const auto& urls = engine.application().openedUrls();
    // Fatal on a wrong count, since the checks below index into the list.
    ASSERT_EQ(urls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(urls.begin(), urls.begin() + 4),
              (std::vector<std::string>{"https://orrindale.example/privacy", "https://twitter.com/orrindale",
                                        "https://discord.gg/orrindale", "https://t.me/orrindale"}));
    // Decoded, the subject reads "Bug Report: Aldric[id]", with the player's id between the
    // brackets.
    EXPECT_THAT(urls[4], HasSubstr("mailto:support@orrindale.example?subject=Bug%20Report%3A%20Aldric%5B" +
                                   playFabId + "%5D&body=My%20Body"));
    EXPECT_THAT(urls[4], Not(HasSubstr("TimeStamp")));
    // Five buttons were pressed, but of these just Twitter and Discord raise a task. The first
    // entry comes from opening the panel.
    EXPECT_EQ(tasks, (std::vector<game::CampaignManager::TaskTable>{
                         {{"Settings", "Open"}}, {{"Follow", "Twitter"}}, {{"Follow", "Discord"}}}));

    // The call with false adds no task, so the three recorded so far grow to five.
    AccountInformation::OnMinesOpen();
    AccountInformation::OnUnderworldOpen();
    AccountInformation::OnSettingsOpen(false);
    EXPECT_EQ(tasks.size(), 5u);
    EXPECT_EQ(tasks[3], (game::CampaignManager::TaskTable{{"Mines", "Open"}}));
    EXPECT_EQ(tasks[4], (game::CampaignManager::TaskTable{{"Underworld", "Open"}}));

    AccountInformation::Instance()->ThrowNotification("Saved");
    EXPECT_TRUE(Shown("NotificationPanel"));
    EXPECT_EQ(Root().Find("NotificationPanel/Message")->GetComponent<engine::Text>()->text, "Saved");
}

TEST_F(SettingsPanelTest, RedeemButtonRedeemsTheTypedCode) {
    AccountInformation& panel = OpenPanel();
    DismissPopup();
    panel.view.redeemInput->SetText("NOSUCHCODE");
    Press("RedeemButton");
    engine.RunFor(0.5);
    // Any message will do for an unknown code; its wording is not fixed here.
    EXPECT_FALSE(PopupText().empty());
    DismissPopup();

    panel.view.redeemInput->SetText("WELCOME500");
    Press("RedeemButton");
    // A redeemed code shows itself by the reward screen appearing, so the test waits for that
    // before reading the amount.
    ASSERT_TRUE(engine.RunUntil([] { return game::RewardController::Instance() != nullptr; }, 2.0));
    engine.RunFor(0.5);
    EXPECT_EQ(game::RewardController::Instance()->rewardView.rewardAmount->text, "x500");
}

} // namespace
