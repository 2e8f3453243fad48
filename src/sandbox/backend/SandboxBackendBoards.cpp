// The boards of the statistics.
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxBackendRun.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>

namespace sandbox {

namespace {

constexpr const char* kInvalidParams = "Invalid input parameters";

// Builds the refusal for one bad field: the shared message on top, and the field with its single
// reason in the details.
BackendError InvalidParams(std::string field, std::string reason) {
    return Refusal(ErrorName::InvalidParams, kInvalidParams, {{std::move(field), {std::move(reason)}}});
}

// Gives nullopt when the request may go on. Both board calls run it after Authenticate, so a bad
// ticket is answered before a bad parameter.
std::optional<BackendError> BoardRequestError(const std::string& statisticName,
                                              std::int32_t maxResultsCount) {
    if (statisticName.empty())
        return InvalidParams("StatisticName", "The statistic name is required");
    // Zero rows pass this check and give an empty board. The text holds the limit as a literal and
    // does not follow the constant.
    if (maxResultsCount < 0 || maxResultsCount > platform::backend::BackendClient::kMaxLeaderboardRows)
        return InvalidParams("MaxResultsCount", "At most 100 rows can be asked for");
    return std::nullopt;
}

} // namespace

Reply<std::vector<platform::backend::PlayerLeaderboardEntry>>
SandboxBackend::GetLeaderboard(std::string_view ticket, const std::string& statisticName,
                               std::int32_t startPosition, std::int32_t maxResultsCount) {
    using Rows = std::vector<platform::backend::PlayerLeaderboardEntry>;
    return Run<Rows>("GetLeaderboard", [&]() -> Reply<Rows> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        if (auto error = BoardRequestError(statisticName, maxResultsCount))
            return *error;
        if (startPosition < 0)
            return InvalidParams("StartPosition", "The start position cannot be negative");
        // Positions count from 0, and a start past the last row gives an empty list, not an error.
        return store_->Leaderboard(statisticName, startPosition, maxResultsCount);
    });
}

Reply<std::vector<platform::backend::PlayerLeaderboardEntry>>
SandboxBackend::GetLeaderboardAroundPlayer(std::string_view ticket, const std::string& statisticName,
                                           std::int32_t maxResultsCount) {
    using Rows = std::vector<platform::backend::PlayerLeaderboardEntry>;
    return Run<Rows>("GetLeaderboardAroundPlayer", [&]() -> Reply<Rows> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        if (auto error = BoardRequestError(statisticName, maxResultsCount))
            return *error;
        // A player without a value for the statistic has no position, which is answered with no
        // rows.
        const auto position = store_->LeaderboardPosition(player.value(), statisticName);
        if (!position || maxResultsCount == 0)
            return Rows{};
        // Centres the window on the player: position 10 with 5 rows starts at 8 and shows 8 to 12.
        // With 4 rows it starts at 9, so the spare row falls below the player. Position 1 with 5
        // rows would start at -1 and is held at 0.
        const std::int32_t start = std::max(0, *position - (maxResultsCount - 1) / 2);
        return store_->Leaderboard(statisticName, start, maxResultsCount);
    });
}

} // namespace sandbox
