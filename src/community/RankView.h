#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

// A trophy band and its picture: the band holds a count t when start <= t <= end.
struct RankView {
    std::string rankIcon;
    int start = 0;
    int end = 0;

    bool Holds(std::int64_t trophies) const { return start <= trophies && trophies <= end; }

    // The bands every screen shows rank pictures by (battle plates, arena panel, leaderboards), lowest first.
    static const std::vector<RankView>& Bands();
    // The first band of bands holding trophies; none when no band does.
    static std::optional<RankView> Find(const std::vector<RankView>& bands, std::int64_t trophies);
};

} // namespace game
