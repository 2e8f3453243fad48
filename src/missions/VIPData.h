#pragma once

#include "protocol/PlayerRecords.h"

#include <cstddef>
#include <vector>

namespace game {

// The VIP screen's browsing state, made each time the panel opens: the level table, the row shown and a
// copy of the player's own record. An empty table browses nothing: every step answers an empty row.
struct VIPData {
    std::vector<protocol::VIP> vIPDatas;
    std::size_t currentPointer = 0;
    protocol::VIP currentVIP;

    // The player's row (a level of 0 counts as 1): the pointer moves to the first row of that level, or
    // to 0 when none has it.
    protocol::VIP GetDefaultVip();
    protocol::VIP GetCurrentVip() const;
    // The next row, wrapping to the first after the last; the previous, wrapping to the last.
    protocol::VIP GetNextVipData();
    protocol::VIP GetPreviousVipData();
};

} // namespace game
