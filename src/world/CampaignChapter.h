#pragma once

#include "engine/Json.h"
#include "missions/MissionBase.h"
#include "world/Dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// A table of the campaign document whose values the client compares and counts as texts: a task's
// wait ({"Heroes": "Open"}) and a chapter's unlock thresholds ({"Level": 5}). Entries keep the order the
// backend stored them in; a number or a boolean is kept written out ("1", "true"), so a stored 1 and a
// raised "1" are the same value. An array or an object as a value does not read.
struct TextTable {
    std::vector<std::pair<std::string, std::string>> entries;

    bool empty() const { return entries.empty(); }
    // The value of key, if the table has it.
    std::optional<std::string> Find(std::string_view key) const;

    bool operator==(const TextTable&) const = default;
};
void JsonWriteFields(engine::Json& json, const TextTable& value);
void JsonReadFields(const engine::Json& json, TextTable& value);

// One task of a chapter: lines, a wait until the player does one named thing, a closing line.
struct CampaignTask {
    std::string taskName;    // localisation term
    std::string description; // localisation term
    std::vector<Dialog> dialogs;
    Dialog postTaskDialog;
    TextTable taskEndAction; // empty: no wait

    bool operator==(const CampaignTask&) const = default;
};
RECORD_JSON(CampaignTask, taskName, description, dialogs, postTaskDialog, taskEndAction)

// One chapter of the player's campaign document (read-only player data "Campaign"). progress counts the
// tasks done; reward is paid by the backend once the last task is done.
struct CampaignChapter : MissionBase {
    std::string title; // localisation term
    std::vector<CampaignTask> tasks;
    TextTable constrains;
    bool started = false;

    bool operator==(const CampaignChapter&) const = default;
};
// Written and read by hand: reward is a table of texts, which the general reader has no form for.
void JsonWriteFields(engine::Json& json, const CampaignChapter& value);
void JsonReadFields(const engine::Json& json, CampaignChapter& value);
RECORD_JSON_CONVERSIONS(CampaignChapter)

// The player's campaign document (read-only player data "Campaign").
struct CampaignChaptersData {
    std::vector<CampaignChapter> Chapters;
    bool operator==(const CampaignChaptersData&) const = default;
};
RECORD_JSON(CampaignChaptersData, Chapters)

} // namespace game
