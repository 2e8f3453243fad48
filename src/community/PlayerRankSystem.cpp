/*
 * Reads one player statistic from the backend and sorts its value into a named rank. GetRank wraps
 * the caller's callback in one for GetTrophiesValue, and the count that comes back goes through
 * GetPlayerRank and the band table. Nothing is kept between calls, so each request reads the
 * statistic anew.
 */
#include "community/PlayerRankSystem.h"

#include "backend/PlayfabManager.h"
#include "engine/Log.h"
#include "platform/backend/BackendClient.h"

#include <array>
#include <string>
#include <utility>

namespace game {

namespace {

struct RankBand {
    Rank rank;
    float lower; // included
    float upper; // excluded
};

// Each upper bound is the next band's lower bound, so no count falls between two bands: 299 is
// Bronze and 300 is Silver.
constexpr std::array<RankBand, 6> kRanks{{{Rank::Bronze, 0, 300},
                                          {Rank::Silver, 300, 600},
                                          {Rank::Gold, 600, 1000},
                                          {Rank::Lord, 1000, 1500},
                                          {Rank::Master, 1500, 2000},
                                          {Rank::GrandMaster, 2000, 999999}}};

} // namespace

void PlayerRankSystem::GetRank(std::function<void(Rank)> onRankUpdated) {
    GetTrophiesValue([onRankUpdated = std::move(onRankUpdated)](std::int32_t trophies) {
        if (onRankUpdated)
            onRankUpdated(GetPlayerRank(trophies));
    });
}

void PlayerRankSystem::GetTrophiesValue(std::function<void(std::int32_t)> onTrophiesUpdate) {
    auto* backend = PlayfabManager::Backend();
    // Without a backend the callback is not called either, so callers must not wait for it.
    if (!backend)
        return;
    const std::string name(kTrophiesStatistic);
    backend->GetPlayerStatistics(
        {name},
        [name, onTrophiesUpdate](const std::vector<platform::backend::StatisticValue>& statistics) {
            std::int32_t trophies = 0;
            for (const auto& statistic : statistics)
                if (statistic.StatisticName == name)
                    trophies = statistic.Value;
            if (onTrophiesUpdate)
                onTrophiesUpdate(trophies);
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Error("The trophies could not be read: {} ({}) {}", error.name, error.code,
                               error.message);
        });
}

// A float holds whole numbers exactly up to 16,777,216, well past the last bound, so the
// comparisons at the edges are exact. A negative count meets no band.
Rank PlayerRankSystem::GetPlayerRank(std::int32_t trophiesCount) {
    const float count = static_cast<float>(trophiesCount);
    for (const RankBand& band : kRanks)
        if (band.lower <= count && count < band.upper)
            return band.rank;
    return Rank::Bronze;
}

} // namespace game
