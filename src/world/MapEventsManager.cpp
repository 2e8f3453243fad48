/*
 * Builds the map's event banner and tells the base class how its status row behaves.
 */
#include "world/MapEventsManager.h"

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

EventStatusRow MapEventsManager::StatusRow() const {
    return {kEventStatus, EventStatusRow::ShowButton::Never, true, EventStatusRow::ShowCountdown::UnlessEnded,
            true};
}

MapEventsManager& MapEventsManager::Build(engine::Object& root) {
    engine::Object& banner = root.AddChild(kObjectName);
    // Inactive until the text and countdown are in place, because Start applies the event status
    // to them.
    banner.SetActive(false);
    auto& screen = banner.AddComponent<MapEventsManager>();
    screen.infoText = &engine::MakeText(banner, "Info", "");
    screen.BuildCountdown(banner);
    banner.SetActive(true);
    return screen;
}

} // namespace game
