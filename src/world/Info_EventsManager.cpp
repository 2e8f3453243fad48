/*
 * Builds the event's entry button and its hidden panel, and opens and closes that panel by clicks.
 * The base class learns through StatusRow how the button and countdown follow the event, and Start
 * applies that status.
 */
#include "world/Info_EventsManager.h"

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

EventStatusRow Info_EventsManager::StatusRow() const {
    return {kEventStatus, EventStatusRow::ShowButton::WhenInfoPanel, true,
            EventStatusRow::ShowCountdown::UnlessEnded, true};
}

void Info_EventsManager::OpenEventPanel() {
    engine::Show(eventPanel, true);
}

Info_EventsManager& Info_EventsManager::Build(engine::Object& entries, engine::Object& panels) {
    engine::Object& holder = entries.AddChild(kObjectName);
    // The holder stays inactive while the handles are filled and is switched on last, so that the
    // status pass in Start meets a finished screen instead of empty handles.
    holder.SetActive(false);
    auto& screen = holder.AddComponent<Info_EventsManager>();
    engine::Button& open = engine::MakeButton(holder, "EventInfoButton", "Event info");
    open.onClick.AddPersistentListener(engine::Wire(&screen, &Info_EventsManager::OpenEventPanel));
    screen.openPanelButton = &open.gameObject();
    engine::Object& panel = engine::MakePanel(panels, "EventInfoPanel");
    engine::MakeText(panel, "Title", "About the event");
    screen.infoText = &engine::MakeText(panel, "Info", "");
    screen.BuildCountdown(panel);
    const engine::Handle<engine::Object> target(&panel);
    engine::MakeButton(panel, "CloseButton", "Close").onClick.AddPersistentListener([target] {
        engine::Show(target, false);
    });
    panel.SetActive(false);
    screen.eventPanel = &panel;
    holder.SetActive(true);
    return screen;
}

} // namespace game
