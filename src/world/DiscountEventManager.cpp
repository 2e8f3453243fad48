/*
 * Builds the sale banner switched off, with a hidden countdown inside, and switches it on once its
 * parts are in place.
 */
#include "world/DiscountEventManager.h"

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

EventStatusRow DiscountEventManager::StatusRow() const {
    return {kDiscountStatus, EventStatusRow::ShowButton::Never, false,
            EventStatusRow::ShowCountdown::WhenActive, true};
}

DiscountEventManager& DiscountEventManager::Build(engine::Object& root) {
    engine::Object& banner = root.AddChild(kObjectName);
    banner.SetActive(false);
    auto& screen = banner.AddComponent<DiscountEventManager>();
    engine::Object& countdown = screen.BuildCountdown(banner);
    // BuildCountdown has already put its own children under this object, so index 0 moves the
    // title ahead of them.
    engine::MakeText(countdown, "Title", "Discount sale").gameObject().SetSiblingIndex(0);
    countdown.SetActive(false);
    banner.SetActive(true);
    return screen;
}

} // namespace game
