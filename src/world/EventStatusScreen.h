#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "world/EventRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// What one event screen does with its status record (title data "EventStatus" or "DiscountStatus").
struct EventStatusRow {
    enum class ShowButton { Never, WhenActive, WhenInfoPanel };
    enum class ShowCountdown { NoObject, UnlessEnded, WhenActive };

    std::string_view record;
    ShowButton button = ShowButton::Never;
    bool info = false;
    ShowCountdown countdown = ShowCountdown::NoObject;
    bool statusLine = false;
};

// The shell every event screen shares: it reads its status record when it starts, shows or hides its
// entry button, its information text and its countdown as its row says, and counts down to the
// record's date on the server clock, once a second after the frame's end, as long as it lives. A record
// that is missing or does not read hides the button and the countdown; a date that does not read is
// logged and runs no countdown.
class EventStatusScreen : public engine::Behaviour {
public:
    static constexpr std::string_view kEventStatus = "EventStatus";
    static constexpr std::string_view kDiscountStatus = "DiscountStatus";
    static constexpr std::string_view kEnded = "Ended";

    std::optional<EventStatusBody> eventStatusBody;
    std::optional<engine::UtcTime> date;
    engine::SystemClock::duration remainTime{};
    engine::Handle<engine::Text> countdownText;
    engine::Handle<engine::Text> countdownMessage;
    engine::Handle<engine::Object> countdownObject;
    engine::Handle<engine::Text> infoText;
    engine::Handle<engine::Object> openPanelButton;

    // "{0}D {1}H {2}M" while the span holds a whole day, else "{0}H {1}M", with the span's components
    // (cut toward zero: five minutes past reads "0H -5M").
    static std::string CountdownText(engine::SystemClock::duration remain);
    // The server clock, or UTC now before there is one.
    static engine::UtcTime ServerNow();
    // The status record of the title data key record; none when it is missing or empty, or (logged)
    // when it does not read.
    static std::optional<EventStatusBody> ReadStatus(std::string_view record);

    // The countdown's object under parent, holding the countdown text and the status line; answers it.
    engine::Object& BuildCountdown(engine::Object& parent);

    // One step of the countdown: the remaining time and its texts.
    void UpdateCountdown();
    bool countdownRunning() const { return countdownRunning_; }

protected:
    virtual EventStatusRow StatusRow() const = 0;
    // Reads the record, applies the row and starts the countdown.
    void ApplyEventStatus();

private:
    engine::Routine Countdown();
    bool countdownRunning_ = false;
};

} // namespace game
