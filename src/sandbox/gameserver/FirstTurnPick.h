#pragma once

#include <cstdint>

namespace sandbox::gameserver {

// The rock-paper-scissors draw that decides who moves first in an arena or lobby battle. Picks are the
// client's button indexes: 0 Rock, 1 Paper, 2 Scissors; Paper beats Rock, Scissors beat Paper, Rock
// beats Scissors.
struct FirstTurnPick {
    static constexpr std::int32_t kRock = 0;
    static constexpr std::int32_t kPaper = 1;
    static constexpr std::int32_t kScissors = 2;
    static constexpr std::int32_t kPicks = 3;

    static constexpr bool Valid(std::int64_t pick) { return pick >= 0 && pick < kPicks; }
    // A sandbox rival picks in turn, so its first pick, Rock, meets a player's Rock as a draw.
    static constexpr std::int32_t RivalPick(std::int32_t round) { return round % kPicks; }
    // 1 when a beats b, -1 when b beats a, 0 for a draw.
    static constexpr std::int32_t Compare(std::int32_t a, std::int32_t b) {
        return a == b ? 0 : (a - b + kPicks) % kPicks == 1 ? 1 : -1;
    }
    // The pick that loses against this one.
    static constexpr std::int32_t LosingAgainst(std::int32_t pick) { return (pick + kPicks - 1) % kPicks; }
};

static_assert(FirstTurnPick::Compare(FirstTurnPick::kPaper, FirstTurnPick::kRock) == 1);
static_assert(FirstTurnPick::Compare(FirstTurnPick::kScissors, FirstTurnPick::kPaper) == 1);
static_assert(FirstTurnPick::Compare(FirstTurnPick::kRock, FirstTurnPick::kScissors) == 1);
static_assert(FirstTurnPick::Compare(FirstTurnPick::kRock, FirstTurnPick::kPaper) == -1);
static_assert(FirstTurnPick::LosingAgainst(FirstTurnPick::kRock) == FirstTurnPick::kScissors);

} // namespace sandbox::gameserver
