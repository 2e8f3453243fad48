/*
 * Assembles the town's daily rewards interface and shows or hides it. Build hangs the missions,
 * the gift strip and the archer under one panel, puts the gift service and the prize panel beside
 * it under the root, and wires the notification dots last, because they attach to sections built
 * before them. Open and Close keep no pointer: both look the panel up by name in the active scene,
 * so they act on whichever town is loaded at that moment.
 */
#include "missions/DailyRewardsPanel.h"

#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/DailyArcher.h"
#include "missions/DailyMissions.h"
#include "missions/ProgressiveRewards.h"
#include "missions/RewardsNotificator.h"

#include <string>

namespace game {

namespace {

// Tries the roots in order and returns the first match, or null when the active scene has no such
// panel. Open must find a panel that Build or Close has deactivated, so this relies on Find
// returning inactive objects too.
engine::Object* FindPanel() {
    const engine::Scene& scene = engine::Engine::Current().scenes().activeScene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (engine::Object* panel = scene.root(i).Find(DailyRewardsPanel::kPanelName))
            return panel;
    return nullptr;
}

// The dot starts hidden; its object is returned so that Build can store the address in the
// notificator.
engine::Object& Dot(engine::Object& parent, const char* name) {
    engine::Image& dot = engine::MakeImage(parent, name, "RedDot");
    dot.described = true;
    dot.gameObject().SetActive(false);
    return dot.gameObject();
}

// The strip of day buttons, each with its picture, received mark, day text (the child the gifts leave
// alone) and second mark.
ProgressiveRewards& BuildGifts(engine::Object& panel, engine::Object& root) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& strip = panel.AddChild("GiftStrip");
    engine::MakeText(strip, "Title", terms.Translate("Daily_Gifts"));
    // The service hangs under the root and not under the panel, because Build leaves the panel
    // inactive while the gift check has to run on each visit.
    engine::Object& service = root.AddChild("ProgressiveRewards");
    auto& gifts = service.AddComponent<ProgressiveRewards>();
    engine::Object& days = strip.AddChild("Days");
    for (int day = 1; day <= DailyRewardsPanel::kGiftDays; ++day) {
        engine::Object& button = days.AddChild("Day" + std::to_string(day));
        engine::MakeImage(button, "Picture", "GiftDay");
        engine::MakeText(button, "Received", "Received").gameObject().SetActive(false);
        engine::MakeText(button, "Day", "Day " + std::to_string(day));
        engine::MakeText(button, "Border", "*").gameObject().SetActive(false);
        // Buttons are appended in day order, so day 1 sits at index 0 and day 31 at index 30.
        gifts._rewardButtons.emplace_back(&button);
    }
    engine::Button& receive =
        engine::MakeButton(strip, "ReceiveButton", terms.Translate("Daily_Gift_Receive"));
    receive.onClick.AddPersistentListener(engine::Wire(&gifts, &ProgressiveRewards::DailyLogin));
    receive.gameObject().SetActive(false);
    gifts.receiveButton = &receive.gameObject();

    // The prize panel lies over the town while the day's gift waits.
    engine::Object& prize = engine::MakePanel(root, DailyRewardsPanel::kPrizePanelName, false);
    engine::MakeText(prize, "Title", terms.Translate("Daily_Gift_Waiting"));
    engine::MakeButton(prize, "ReceiveButton", terms.Translate("Daily_Gift_Receive"))
        .onClick.AddPersistentListener(engine::Wire(&gifts, &ProgressiveRewards::DailyLogin));
    engine::MakeButton(prize, "CloseButton", terms.Translate("Close"))
        .onClick.AddPersistentListener(engine::Wire(&gifts, &ProgressiveRewards::ClosePrizePanel));
    prize.SetActive(false);
    gifts.prizePanel = &prize;
    return gifts;
}

} // namespace

void DailyRewardsPanel::Build(engine::Object& root, engine::Object* entry) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& panel = engine::MakePanel(root, kPanelName);
    engine::MakeText(panel, "Title", terms.Translate("Town/DailyRewards"));
    DailyMissions::Build(panel);
    BuildGifts(panel, root);
    DailyArcher& archer = DailyArcher::Build(panel);
    engine::MakeButton(panel, "CloseButton", terms.Translate("Close")).onClick.AddPersistentListener([] {
        Close();
    });
    panel.SetActive(false);

    // Without a building, the notificator and its main light go on the root. The gift and mission
    // dots sit on their own sections, or on the panel itself if a section is not found by name.
    engine::Object& dots = entry ? *entry : root;
    auto& notificator = dots.AddComponent<RewardsNotificator>();
    notificator.notificatorLight = &Dot(dots, "RewardsLight");
    notificator.dailyLoginNotificator =
        &Dot(panel.Find("GiftStrip") ? *panel.Find("GiftStrip") : panel, "GiftDot");
    notificator.dailyMissionNotificator =
        &Dot(panel.Find("DailyMissions") ? *panel.Find("DailyMissions") : panel, "MissionDot");
    notificator.dailyArcher = &archer;
}

void DailyRewardsPanel::Open() {
    engine::Object* panel = FindPanel();
    if (!panel) {
        engine::Log::Error("The town has no daily rewards panel to open");
        return;
    }
    SoundManager::PlayEffect("Popup");
    panel->SetActive(true);
    panel->SetAsLastSibling();
}

// The click sounds even when there is no panel to hide, whereas Open logs an error and returns
// before its sound.
void DailyRewardsPanel::Close() {
    SoundManager::PlayEffect("Click");
    if (engine::Object* panel = FindPanel())
        panel->SetActive(false);
}

} // namespace game
