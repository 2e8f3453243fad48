/*
 * Parses the player's progress texts into two statics that the rest of the game reads, and can
 * change, through the returned references. FillProgressArray replaces the star map as a whole, and
 * only after ReadProgressArray has accepted the list to its end. CheckOpenedChests has no such
 * step: text that is not a number overwrites the old count with 0.
 */
#include "world/Data.h"

#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Statics.h"

#include <string>

namespace game {

namespace {

engine::Static<std::map<std::int32_t, std::int32_t>> levelProcess;
engine::Static<std::int32_t> mapReward;

} // namespace

std::optional<std::map<std::int32_t, std::int32_t>> Data::ReadProgressArray(std::string_view progress) {
    std::map<std::int32_t, std::int32_t> stars;
    std::int32_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = progress.find(',', start);
        const std::string_view piece =
            progress.substr(start, comma == std::string_view::npos ? progress.size() - start : comma - start);
        const auto value = engine::ParseInt32(piece);
        if (!value)
            return std::nullopt;
        // Positions count from 0, so "3,2,1" gives 0 to 3, 1 to 2 and 2 to 1.
        stars[index++] = *value;
        if (comma == std::string_view::npos)
            return stars;
        start = comma + 1;
    }
}

bool Data::FillProgressArray(std::string_view progress) {
    auto stars = ReadProgressArray(progress);
    if (!stars) {
        engine::Log::Error("Stage progress \"{}\" holds a piece that is not a whole number; progress kept",
                           std::string(progress));
        return false;
    }
    *levelProcess = std::move(*stars);
    return true;
}

void Data::CheckOpenedChests(std::string_view progress) {
    *mapReward = engine::ParseInt32(progress).value_or(0);
}

std::map<std::int32_t, std::int32_t>& Data::levelProcessDictionary() {
    return *levelProcess;
}

std::int32_t& Data::mapRewardProgress() {
    return *mapReward;
}

} // namespace game
