#pragma once

#include "protocol/CardData.h"
#include "sandbox/gameserver/BattleBoard.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox::gameserver {

// The cards an arena or lobby battle offers the player at the start of its first turn: one of each
// tier, each adding its value to the attack power of the heroes it names (the player's heroes).
class BattleCards {
public:
    static constexpr std::string_view kAttackDescription = "Card_Attack_Desc";
    static constexpr std::string_view kAttackIcon = "Card_Attack_Icon";
    static constexpr std::int32_t kBronzeValue = 5;
    static constexpr std::int32_t kSilverValue = 10;
    static constexpr std::int32_t kGoldValue = 15;

    // Bronze, Silver and Gold, in that order, for these heroes.
    static std::vector<protocol::CardData> Offer(const std::vector<std::string>& heroNames);
    // Adds the card's value to the attack power of the living units of the side that it names; how many
    // units it strengthened.
    static std::int32_t Apply(BattleBoard& board, const protocol::CardData& card, Side side);
};

} // namespace sandbox::gameserver
