/*
 * Builds the object tree of the quests scene and wires its controls to a QuestManager on the main
 * panel. As the parts are made, handles to those needed later are stored in the screen, which
 * shows, hides and writes to them at run time. Two toggle groups are nested: one picks the
 * section, the other the tab within the missions section. Tab listeners switch their own content
 * first and then call the screen.
 */
#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "missions/NotificationDot.h"
#include "missions/QuestManager.h"

namespace game {

void QuestManager::BuildScene(engine::Scene& scene) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& root = scene.CreateObject("QuestsCanvas");
    root.AddComponent<engine::Canvas>();
    engine::Object& panel = engine::MakePanel(root, "QuestsPanel");
    auto& screen = panel.AddComponent<QuestManager>();
    engine::MakeText(panel, "Title", terms.Translate("Town/Quests"));
    screen.notifcationButton = &MakeNotificationDot(panel, "QuestsNotification");
    screen.dailyQuestResetText = &engine::MakeText(panel, "DailyReset", "");
    // The listeners outlive this function, so they capture this handle by value and test it, not
    // the local reference.
    engine::Handle<QuestManager> self(&screen);

    // The two sections: the missions with their tabs, and the daily login.
    engine::Object& sections = panel.AddChild("Sections");
    // Separate from the tabs' group below, so that choosing a tab does not switch the section off.
    auto& sectionGroup = sections.AddComponent<engine::ToggleGroup>();
    engine::Toggle& missions =
        engine::MakeToggle(sections, "MissionsToggle", terms.Translate("Town/Quests"), true);
    missions.SetGroup(&sectionGroup);
    missions.onValueChanged.AddPersistentListener([self](bool on) {
        if (QuestManager* quests = self.Get())
            quests->OpenQuestsMissions(on);
    });
    engine::Toggle& login =
        engine::MakeToggle(sections, "DailyLoginToggle", terms.Translate("Quests/DailyLogin"), false);
    login.SetGroup(&sectionGroup);
    login.onValueChanged.AddPersistentListener([self](bool on) {
        if (QuestManager* quests = self.Get())
            quests->OpenQuestsDailyLogin(on);
    });

    engine::Object& section = panel.AddChild("Missions");
    screen.missionsSection = &section;
    // The town quests come first; the mission tabs raise their task events as the player opens them.
    engine::Object& tabs = section.AddChild("Tabs");
    auto& tabGroup = tabs.AddComponent<engine::ToggleGroup>();
    engine::Object& daily = section.AddChild("DailyQuests");
    engine::Object& weekly = section.AddChild("WeeklyQuests");
    engine::Object& battle = section.AddChild("BattleQuests");
    engine::Object& town = section.AddChild("TownQuests");
    screen.dailyQuestsParent = &daily;
    screen.weeklyQuestsParent = &weekly;
    screen.battleQuestsParent = &battle;
    screen.townQuestsParent = &town;
    // Returns the toggle so the caller can hang a notification dot on it. The outer lambda may
    // capture by reference because it is used only within this function; the inner listener is
    // kept by the toggle and so copies what it needs.
    const auto tab = [&](const char* name, const char* term, engine::Object& shown, bool on,
                         std::function<void(QuestManager&, bool)> handler) -> engine::Toggle& {
        engine::Toggle& toggle = engine::MakeToggle(tabs, name, terms.Translate(term), on);
        toggle.SetGroup(&tabGroup);
        engine::Handle<engine::Object> content(&shown);
        toggle.onValueChanged.AddPersistentListener([self, content, handler](bool active) {
            engine::Show(content, active);
            if (QuestManager* quests = self.Get())
                handler(*quests, active);
        });
        // Sets the first visibility directly, without going through the handler, so building the
        // scene plays no sound and raises no task event.
        shown.SetActive(on);
        return toggle;
    };
    // A member function fits the handler type as it stands, with the QuestManager argument
    // becoming the object it is called on.
    screen.dailyNotification = &MakeNotificationDot(
        tab("DailyTab", "Quests/Daily", daily, false, &QuestManager::OpenDailyQuests).gameObject(), "Dot");
    // The empty handler leaves this tab with just the switching of its content: no sound and no
    // task event.
    screen.weeklyNotification = &MakeNotificationDot(
        tab("WeeklyTab", "Quests/Weekly", weekly, false, [](QuestManager&, bool) {}).gameObject(), "Dot");
    // OpenBattleQuests always shows the list, so it is called only on activation; calling it on
    // the way out would bring back the content just hidden.
    screen.battlepassNotification =
        &MakeNotificationDot(tab("BattlePassTab", "Quests/BattlePass", battle, false,
                                 [](QuestManager& quests, bool active) {
                                     if (active)
                                         quests.OpenBattleQuests();
                                 })
                                 .gameObject(),
                             "Dot");
    // The one tab that starts switched on, so its content is what the player sees first.
    screen.townNotification = &MakeNotificationDot(
        tab("TownTab", "Quests/Town", town, true, &QuestManager::OpenTownQuests).gameObject(), "Dot");
    engine::Button& skip = engine::MakeButton(section, "SkipButton", terms.Translate("TownQuest_WatchAd"));
    skip.onClick.AddPersistentListener(engine::Wire(&screen, &QuestManager::WatchAndSkipTime));
    // Starts hidden and is kept in skipButton, so that it can be shown when there is a wait to
    // shorten.
    skip.gameObject().SetActive(false);
    screen.skipButton = &skip;

    engine::Object& loading = engine::MakePanel(panel, "LoadingPanel");
    engine::MakeText(loading, "Text", terms.Translate("Loading"));
    // Hidden until a claim or a reroll raises it through the screen's handle.
    loading.SetActive(false);
    screen.loadingPanel = &loading;
    // Without a LoadingManager the scene is unloaded directly, so the button still closes the
    // screen.
    engine::MakeButton(panel, "CloseButton", terms.Translate("Close")).onClick.AddPersistentListener([] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Close(kSceneName);
        else
            engine::Engine::Current().scenes().UnloadScene(kSceneName);
    });
}

} // namespace game
