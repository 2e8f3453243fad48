/*
 * Supplies the fixed trophy bands and looks a count up in a given list of them, handing back a
 * copy of the match.
 */
#include "community/RankView.h"

#include <algorithm>

namespace game {

const std::vector<RankView>& RankView::Bands() {
    // Both ends are included, so each band starts one above the previous end: 399 is Rank_Bronze,
    // 400 is Rank_Silver.
    static const std::vector<RankView> bands{{"Rank_Bronze", 0, 399},
                                             {"Rank_Silver", 400, 799},
                                             {"Rank_Gold", 800, 1199},
                                             {"Rank_Platinum", 1200, 1599},
                                             {"Rank_Diamond", 1600, 1'000'000}};
    return bands;
}

std::optional<RankView> RankView::Find(const std::vector<RankView>& bands, std::int64_t trophies) {
    const auto band =
        std::find_if(bands.begin(), bands.end(), [&](const RankView& view) { return view.Holds(trophies); });
    if (band == bands.end())
        return std::nullopt;
    return *band;
}

} // namespace game
