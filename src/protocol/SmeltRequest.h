#pragma once

#include "engine/Json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace protocol {

// The argument of the "SmeltItem" script: which instance, its category's value name ("Weapons") and how
// many of its copies to melt down.
struct SmeltRequest {
    std::string itemInstanceId;
    std::string catalog;
    std::int32_t amount = 0;
};
RECORD_JSON(SmeltRequest, itemInstanceId, catalog, amount)

// Magic runes one smelted copy gives, by the item's prestige (0 to 5).
inline constexpr std::array<std::int32_t, 6> kSmeltRunesPerCopy{10, 60, 260, 1060, 4260, 17060};

// The runes per copy at prestige; none past the table (the forge reaches prestige 6) or below 0.
inline std::optional<std::int32_t> SmeltRunesPerCopy(std::int32_t prestige) {
    if (prestige < 0 || prestige >= static_cast<std::int32_t>(kSmeltRunesPerCopy.size()))
        return std::nullopt;
    return kSmeltRunesPerCopy[static_cast<std::size_t>(prestige)];
}

} // namespace protocol
