#pragma once

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/Result.h"

#include <string>
#include <string_view>

namespace protocol {

// A player's read-only "IsMuted": when the mute ends, "M/d/yyyy h:mm:ss tt" in UTC, in whole seconds (the
// longest mute ends in 2526, past the nanosecond clock).
struct MuteRecord {
    std::string ExpireTime;
};
RECORD_JSON(MuteRecord, ExpireTime)

inline std::string MuteValue(engine::UtcSeconds end) {
    return engine::WriteRecord(MuteRecord{engine::ToInvariantSecondsText(end)});
}

// The end of the mute a stored value holds; an error when the value or its time does not read.
inline engine::Result<engine::UtcSeconds> MuteEndOf(std::string_view value) {
    auto record = engine::ReadRecord<MuteRecord>(value);
    if (!record)
        return engine::Error{record.error()};
    return engine::FromInvariantSecondsText(record->ExpireTime);
}

} // namespace protocol
