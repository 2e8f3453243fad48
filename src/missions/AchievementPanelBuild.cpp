/*
 * Assembles the achievements canvas in code: an entry toggle, a panel with six tab toggles, a
 * scroll view for the rows, a loading panel and a close button. The root object carries the
 * AchievementPanelHandler, and the parts it later drives are stored in its handle fields as they
 * are made. Toggle events flow back into it through listeners that hold a handle and look it up on
 * each event, so an event whose handler no longer resolves is dropped.
 */
#include "core/LoadingManager.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollRect.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "missions/AchievementPanelHandler.h"
#include "missions/NotificationDot.h"

#include <array>

namespace game {

void AchievementPanelHandler::BuildScene(engine::Scene& scene) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& root = scene.CreateObject("AchievementsCanvas");
    root.AddComponent<engine::Canvas>();
    auto& screen = root.AddComponent<AchievementPanelHandler>();
    engine::Handle<AchievementPanelHandler> self(&screen);
    // Stands in for the profile's achievements toggle.
    engine::Toggle& entry =
        engine::MakeToggle(root, "AchievementsToggle", terms.Translate("Achievements/Title"), false);
    entry.onValueChanged.AddPersistentListener([self](bool on) {
        if (AchievementPanelHandler* panel = self.Get())
            panel->OpenAchievements(on);
    });
    screen.claimNotification = &MakeNotificationDot(entry.gameObject(), "Dot");

    engine::Object& panel = engine::MakePanel(root, "AchievementsPanel");
    screen.achievementsPanel = &panel;
    engine::MakeText(panel, "Title", terms.Translate("Achievements/Title"));
    engine::Object& tabs = panel.AddChild("Tabs");
    auto& group = tabs.AddComponent<engine::ToggleGroup>();
    // The position in this table is the tab index that OnTabClicked compares with a mission's
    // numeric task type, so the order has to follow TaskType.
    const std::array<std::pair<const char*, engine::Handle<engine::Object>*>, 6> tabDots{{
        {"Achievements/Stage", &screen.stageNotification},
        {"Achievements/Arena", &screen.arenaNotification},
        {"Achievements/Boss", &screen.bossNotification},
        {"Achievements/Mine", &screen.mineNotification},
        {"Achievements/Profile", &screen.profileNotification},
        {"Achievements/Underworld", &screen.underworldNotification},
    }};
    for (std::size_t i = 0; i < tabDots.size(); ++i) {
        // "Achievements/" is 13 characters long, so "Achievements/Arena" yields the object name
        // "ArenaTab". A term with another prefix length would be cut wrongly.
        engine::Toggle& tab = engine::MakeToggle(tabs, std::string(tabDots[i].first).substr(13) + "Tab",
                                                 terms.Translate(tabDots[i].first), i == 0);
        tab.SetGroup(&group);
        const auto index = static_cast<std::int32_t>(i);
        tab.onValueChanged.AddPersistentListener([self, index](bool on) {
            // Toggles also report being switched off, so only the tab that comes on refills the
            // list.
            if (AchievementPanelHandler* handler = self.Get(); handler && on)
                handler->OnTabClicked(index);
        });
        *tabDots[i].second = &MakeNotificationDot(tab.gameObject(), "Dot");
        screen.tabButtons.emplace_back(&tab);
    }
    engine::Object& view = panel.AddChild("ScrollView");
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.horizontal = false;
    engine::Object& content = view.AddChild("Content");
    scroll.content = &content;
    screen.scrollRect = &scroll;
    screen.achievementsParent = &content;

    engine::Object& loading = engine::MakePanel(panel, "LoadingPanel");
    engine::MakeText(loading, "Text", terms.Translate("Loading"));
    loading.SetActive(false);
    screen.loadingPanel = &loading;
    engine::Handle<engine::Object> shown(&panel);
    engine::MakeButton(panel, "CloseButton", terms.Translate("Close")).onClick.AddPersistentListener([shown] {
        engine::Show(shown, false);
    });
    // Only the panel is hidden; the root with the handler stays active, which SetupAchievements
    // relies on to fill the list before the panel appears.
    panel.SetActive(false);
}

} // namespace game
