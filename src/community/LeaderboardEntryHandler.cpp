/*
 * Shows one leaderboard entry as a name and a score, through text handles that Build must have set
 * before Setup writes to them.
 */
#include "community/LeaderboardEntryHandler.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendTypes.h"

#include <string>

namespace game {

void LeaderboardEntryHandler::Setup(const platform::backend::PlayerLeaderboardEntry& entry) {
    engine::Write(playerName, entry.DisplayName);
    engine::Write(score, std::to_string(entry.StatValue));
}

LeaderboardEntryHandler& LeaderboardEntryHandler::Build(engine::Object& root) {
    auto& row = root.AddComponent<LeaderboardEntryHandler>();
    row.playerName = &engine::MakeText(root, "PlayerName", "");
    // Reads "0" until Setup supplies the statistic's value.
    row.score = &engine::MakeText(root, "Score", "0");
    return row;
}

} // namespace game
