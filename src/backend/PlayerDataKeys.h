#pragma once

#include "platform/backend/BackendTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace game::player_data {

// The keys of the player data are matched by part: a key containing the text meets the rule.
inline bool Contains(std::string_view key, std::string_view part) {
    return key.find(part) != std::string_view::npos;
}

// "true" or "false" in any letter case.
std::optional<bool> ReadBool(std::string_view text);

// The login screen's status line, when the login service is there.
void SetLoginMessage(const std::string& message);

// The first key of the player's progress in data that does not read, with why ("\"TutorialsProgress\"
// is not a tutorial record"), or nothing when every one reads: the tutorial record and its legacy step,
// the stage stars, the map rewards and the puzzle step. An absent value (no key, "" or "null") reads.
// The login stops on such a key rather than take the player for a new one.
std::optional<std::string> UnreadableProgress(const platform::backend::UserData& data);

// The rules the login load and the refresh share, each for a key that meets it. A value that cannot be
// read is logged and changes nothing.
void ApplyExperience(const std::string& key, const std::string& value);
void ApplyLevelProgress(const std::string& value);
void ApplyMission(const std::string& key, const std::string& value);
void ApplyMapReward(const std::string& value);
// "MineAdWatched" (as it is) and "FoodADWatched" (a boolean text, anything else read as false, logged;
// "null" leaves the flag alone) to the daily missions' advert flags; other keys pass.
void ApplyAdvertFlags(const std::string& key, const std::string& value);

} // namespace game::player_data
