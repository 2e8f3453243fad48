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
    engine::Object& countdown = banner.AddChild("Countdown");
    engine::MakeText(countdown, "Title", "Discount sale");
    screen.countdownObject = &countdown;
    screen.countdownText = &engine::MakeText(countdown, "CountdownText", "");
    screen.countdownMessage = &engine::MakeText(countdown, "CountdownMessage", "");
    countdown.SetActive(false);
    banner.SetActive(true);
    return screen;
}

} // namespace game
