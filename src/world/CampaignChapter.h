#pragma once

#include "engine/Json.h"
#include "missions/MissionBase.h"

#include <string>
#include <vector>

namespace game {

// One chapter of the player's campaign document (read-only player data "Campaign"). Only the fields
// the core reads so far; the campaign area completes the record.
struct CampaignChapter : MissionBase {
    bool operator==(const CampaignChapter&) const = default;
};
RECORD_JSON(CampaignChapter, name, completed)

// The player's campaign document (read-only player data "Campaign").
struct CampaignChaptersData {
    std::vector<CampaignChapter> Chapters;
    bool operator==(const CampaignChaptersData&) const = default;
};
RECORD_JSON(CampaignChaptersData, Chapters)

} // namespace game
