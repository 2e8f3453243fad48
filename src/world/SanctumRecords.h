#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The player's sanctum record, kept by the backend in read-only data "PersonalSOMEntry": the free
// entries left today, the next daily and weekly resets ("M/d/yyyy h:mm:ss tt", UTC), the entries made
// this week (the pass progress) and the levels of the pass tiers already claimed.
struct PersonalSOMEntry {
    static constexpr const char* kKey = "PersonalSOMEntry";
    static constexpr std::int32_t kDailyEntries = 3;

    std::int32_t currentEntries = kDailyEntries;
    std::string resetTime;
    std::string weeklyResetTime;
    std::int32_t amountOfEntries = 0;
    std::vector<std::int32_t> claimedPoints;
};
RECORD_JSON(PersonalSOMEntry, currentEntries, resetTime, weeklyResetTime, amountOfEntries, claimedPoints)

// One tier of the sanctum pass: reached at `level` entries of the week, it grants amount of itemId from
// catalog. Title data "BattlePassSOMItems" holds the tiers in tier order, in the {"Items":[...]} form.
struct BattlePassSOMItem {
    static constexpr const char* kTitleKey = "BattlePassSOMItems";

    std::string itemId;
    std::int32_t level = 0;
    std::string catalog;
    std::int32_t amount = 0;
};
RECORD_JSON(BattlePassSOMItem, itemId, level, catalog, amount)

} // namespace game
