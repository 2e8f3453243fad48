#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace game {

// The player's campaign progress as the player data holds it: the stars of each stage and how far the
// map's rewards have been opened. Static state, one per run; main thread only.
class Data {
public:
    // "LevelProgress": a comma-separated list of whole numbers, the stars of stage i + 1 at position i.
    // A list with a piece that is not a whole number is refused (false, logged) and changes nothing.
    static bool FillProgressArray(std::string_view progress);
    // The stars of such a list by position, or nothing when a piece is not a whole number; no effect.
    static std::optional<std::map<std::int32_t, std::int32_t>> ReadProgressArray(std::string_view progress);
    // "MapRewardProgress" read as a whole number; 0 when it is not one.
    static void CheckOpenedChests(std::string_view progress);

    static std::map<std::int32_t, std::int32_t>& levelProcessDictionary();
    static std::int32_t& mapRewardProgress();
};

} // namespace game
