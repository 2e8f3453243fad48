/*
 * Drives an event screen from a status record in the title data. ApplyEventStatus asks the derived
 * class for its row through StatusRow, reads the record it names, sets the widgets and starts the
 * Countdown routine. The routine shares date and eventStatusBody with it and reads them anew at
 * each step, so a later ApplyEventStatus changes what the running countdown shows.
 */
#include "world/EventStatusScreen.h"

#include "backend/LoginManager.h"
#include "core/GameManager.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <chrono>

namespace game {

// Whole seconds are split by division and remainder: 93784 seconds give 1 day, 26 % 24 = 2 hours
// and 1563 % 60 = 3 minutes, so "1D 2H 3M". A past date does not take the day form, as days is
// then zero or negative.
std::string EventStatusScreen::CountdownText(engine::SystemClock::duration remain) {
    const auto total = std::chrono::duration_cast<std::chrono::seconds>(remain).count();
    const long long days = total / 86400;
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    if (days > 0)
        return fmt::format("{}D {}H {}M", days, hours, minutes);
    return fmt::format("{}H {}M", hours, minutes);
}

engine::UtcTime EventStatusScreen::ServerNow() {
    if (const GameManager* manager = GameManager::Instance())
        return manager->serverTime;
    return engine::Engine::Current().clock().system().UtcNow();
}

std::optional<EventStatusBody> EventStatusScreen::ReadStatus(std::string_view record) {
    const auto& titleData = LoginManager::titleData();
    const auto found = titleData.find(std::string(record));
    if (found == titleData.end() || found->second.empty())
        return std::nullopt;
    // Text that is present but malformed is logged, while a missing or empty record returns
    // quietly above.
    auto read = engine::ReadRecord<EventStatusBody>(found->second);
    if (!read) {
        engine::Log::Error("The title data \"{}\" does not read: {}", record, read.error());
        return std::nullopt;
    }
    return std::move(read).value();
}

void EventStatusScreen::ApplyEventStatus() {
    const EventStatusRow row = StatusRow();
    // The old date is dropped first, so a failed read leaves no earlier date for the countdown to
    // go on using.
    date.reset();
    eventStatusBody = ReadStatus(row.record);
    if (!eventStatusBody) {
        engine::Show(openPanelButton, false);
        engine::Show(countdownObject, false);
        return;
    }
    const EventStatusBody& body = *eventStatusBody;
    switch (row.button) {
    case EventStatusRow::ShowButton::WhenActive:
        engine::Show(openPanelButton, body.isActive);
        break;
    case EventStatusRow::ShowButton::WhenInfoPanel:
        engine::Show(openPanelButton, body.isInfoPanel);
        break;
    // Never leaves the button as it is; it does not hide it.
    case EventStatusRow::ShowButton::Never:
        break;
    }
    if (row.info)
        engine::Write(infoText, engine::Engine::Current().localization().Translate(body.message));
    bool countdownShown = true;
    if (row.countdown == EventStatusRow::ShowCountdown::UnlessEnded)
        countdownShown = body.status != kEnded;
    else if (row.countdown == EventStatusRow::ShowCountdown::WhenActive)
        countdownShown = body.isActive;
    // A date that does not parse overrides the choice made above and hides the countdown.
    if (auto parsed = engine::FromFrenchEventText(body.date)) {
        date = *parsed;
    } else {
        engine::Log::Error("The date \"{}\" of the title data \"{}\" does not read: {}", body.date,
                           row.record, parsed.error());
        countdownShown = false;
    }
    engine::Show(countdownObject, countdownShown);
    // The flag stays set once the routine runs, so applying the status again does not start a
    // second loop.
    if (date && !countdownRunning_) {
        countdownRunning_ = true;
        StartRoutine(Countdown());
    }
}

engine::Object& EventStatusScreen::BuildCountdown(engine::Object& parent) {
    engine::Object& countdown = parent.AddChild("Countdown");
    countdownObject = &countdown;
    countdownText = &engine::MakeText(countdown, "CountdownText", "");
    countdownMessage = &engine::MakeText(countdown, "CountdownMessage", "");
    return countdown;
}

// Without a date the step leaves the texts alone, and the loop keeps waiting for one. The status
// line is written as the record has it, without translation.
void EventStatusScreen::UpdateCountdown() {
    if (!date)
        return;
    remainTime = *date - ServerNow();
    engine::Write(countdownText, CountdownText(remainTime));
    if (StatusRow().statusLine && eventStatusBody)
        engine::Write(countdownMessage, eventStatusBody->status);
}

engine::Routine EventStatusScreen::Countdown() {
    while (true) {
        UpdateCountdown();
        co_await engine::EndOfFrame{};
        co_await engine::WaitForSecondsRealtime{1};
    }
}

} // namespace game
