/*
 * Interprets the key and value texts of a player's stored data. UnreadableProgress only judges the
 * values and stores nothing, so it can run before the Apply functions, which hand values on to the
 * profile, the level data, the chests and the daily missions. The login and daily mission services
 * are looked up on each call, and work meant for an absent one is skipped.
 */
#include "backend/PlayerDataKeys.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "missions/DailyMissionMaster.h"
#include "world/Data.h"
#include "world/TutorialsRecords.h"

#include <algorithm>
#include <cctype>

namespace game::player_data {

std::optional<bool> ReadBool(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for a negative char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

std::optional<std::string> UnreadableProgress(const platform::backend::UserData& data) {
    for (const auto& [key, record] : data) {
        const std::string& value = record.Value;
        if (value.empty() || value == "null")
            continue;
        const auto wholeNumber = [&] { return engine::ParseInt32(value).has_value(); };
        // The two tutorial keys must match exactly, the others by part. Apart from the tutorial
        // record, each condition includes the failed read, so a key whose value reads matches no
        // branch and the loop goes on.
        if (key == TutorialsProgress::kKey) {
            auto tutorials = engine::ReadRecord<TutorialsProgress>(value);
            if (!tutorials)
                return "\"" + key + "\" is not a tutorial record (" + tutorials.error() + ")";
            // A record can parse and still be refused: a negative progress counts as unreadable.
            if (tutorials->progress < 0)
                return "\"" + key + "\" has the progress " + std::to_string(tutorials->progress);
        } else if (key == TutorialsProgress::kLegacyKey && !wholeNumber()) {
            return "\"" + key + "\" is not a whole number";
        } else if (Contains(key, "LevelProgress") && !Data::ReadProgressArray(value)) {
            return "\"" + key + "\" is not a list of whole numbers";
        } else if ((Contains(key, "MapRewardProgress") || Contains(key, "PuzzleProcess")) && !wholeNumber()) {
            return "\"" + key + "\" is not a whole number";
        }
    }
    return std::nullopt;
}

void SetLoginMessage(const std::string& message) {
    if (auto* login = LoginManager::Instance())
        login->SetMessage(message);
}

void ApplyExperience(const std::string& key, const std::string& value) {
    if (const auto experience = engine::ParseInt32(value))
        Profile::SetPlayerExperience(*experience);
    else
        engine::Log::Error("Player data \"{}\" is \"{}\", not a whole number; experience kept", key, value);
}

void ApplyLevelProgress(const std::string& value) {
    if (!value.empty())
        Data::FillProgressArray(value);
}

void ApplyMission(const std::string& key, const std::string& value) {
    // The slot is the key's last digit ("Mission3"), 0 for a key that ends otherwise.
    const char last = key.empty() ? '\0' : key.back();
    // One digit is read, so the slot stays within 0 to 9.
    const int missionNumber = (last >= '0' && last <= '9') ? last - '0' : 0;
    if (auto* dailyMissions = DailyMissionMaster::Instance())
        dailyMissions->CheckMissionStatusFromServer(missionNumber, value);
    SetLoginMessage("Checking for Updates...");
}

void ApplyAdvertFlags(const std::string& key, const std::string& value) {
    DailyMissionMaster* daily = DailyMissionMaster::Instance();
    if (Contains(key, "MineAdWatched") && daily)
        daily->mineAdAvailability = value;
    if (!Contains(key, "FoodADWatched") || value == "null")
        return;
    // "TRUE" reads as true. A text such as "1" is logged and stored as false, and the log line is
    // written even when there are no daily missions to hold the flag.
    const auto watched = ReadBool(value);
    if (!watched)
        engine::Log::Error("Player data \"{}\" is \"{}\", not True or False; read as False", key, value);
    if (daily)
        daily->AdWatchedAlready = watched.value_or(false);
}

void ApplyMapReward(const std::string& value) {
    if (value != "null")
        Data::CheckOpenedChests(value);
}

} // namespace game::player_data
