#pragma once

#include "engine/Json.h"
#include "protocol/EventBuffs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

using protocol::PlayerBuff;
using protocol::PlayerBuffType;

// The title data "EventStatus" (the event) or "DiscountStatus" (the discount sale): whether it can be
// entered, the moment its countdown runs to ("dd/MM/yyyy HH:mm:ss.ffffff", UTC), the line under the
// countdown ("Ended" hides it), the term of its information text and whether that can be opened.
struct EventStatusBody {
    bool isActive = false;
    std::string date;
    std::string status;
    std::string message;
    bool isInfoPanel = false;
    std::string redirectUrl;
    std::string imageUrl;
    bool operator==(const EventStatusBody&) const = default;
};
RECORD_JSON(EventStatusBody, isActive, date, status, message, isInfoPanel, redirectUrl, imageUrl)

// One event stage of the player's record: whether it is open to play. isHardMode is the backend's own
// and is carried unread.
struct EventStage {
    bool unlocked = false;
    bool isHardMode = false;
    bool operator==(const EventStage&) const = default;
};
RECORD_JSON(EventStage, unlocked, isHardMode)

// The player's event record, kept by the backend in read-only data "EventPersonalData": the event battles
// left today, the next daily refill ("M/d/yyyy h:mm:ss tt", UTC) and, at index i, stage i + 1.
struct EventPersonalData {
    static constexpr const char* kKey = "EventPersonalData";

    std::int32_t currentEntries = 0;
    std::string resetTime;
    std::vector<EventStage> eventStages;
    bool operator==(const EventPersonalData&) const = default;
};
RECORD_JSON(EventPersonalData, currentEntries, resetTime, eventStages)

// The answer of "ActivateEventBuff" and of "PurchaseItem".
struct ActivateBuffResponse {
    bool success = false;
    std::string message;
    bool operator==(const ActivateBuffResponse&) const = default;
};
RECORD_JSON(ActivateBuffResponse, success, message)

// The custom data of an item of the catalogue "Events": what one item is worth in its race.
struct EventReward {
    std::int32_t points = 0;
    std::int32_t dropPerc = 0;
    std::string leaderBoard;
    bool operator==(const EventReward&) const = default;
};
RECORD_JSON(EventReward, points, dropPerc, leaderBoard)

// A reply that is the record itself or the JSON text of one (hosted functions answer either way).
template <class T> engine::Result<T> ReadReplyRecord(const engine::Json& value) {
    if (value.is_string())
        return engine::ReadRecord<T>(value.get<std::string>());
    return engine::ReadRecord<T>(value);
}

} // namespace game
