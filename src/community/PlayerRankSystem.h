#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

// The named ranks of the arena trophies.
enum class Rank : std::int32_t { Bronze = 0, Silver = 1, Gold = 2, Lord = 3, Master = 4, GrandMaster = 5 };

// Turns the signed-in player's arena trophies (the statistic "Trophies") into a named rank by its own
// table of six bands (lower bound included, upper excluded). The arena's toggles and rank pictures have
// bands of their own (RankView). Main thread; the callbacks run when the backend answers.
class PlayerRankSystem {
public:
    static constexpr std::string_view kTrophiesStatistic = "Trophies";

    // Reads the trophies and hands their rank to onRankUpdated (when given).
    static void GetRank(std::function<void(Rank)> onRankUpdated);
    // Reads the statistic "Trophies" (0 when the player has none) for onTrophiesUpdate (when given). A
    // failed read logs its details and calls nothing.
    static void GetTrophiesValue(std::function<void(std::int32_t)> onTrophiesUpdate);
    // The first rank of the table whose band holds the count; Bronze when none does.
    static Rank GetPlayerRank(std::int32_t trophiesCount);
};

} // namespace game
