/*
 * Builds three attack cards that differ only in tier and value, and later adds a chosen card's
 * value to the matching units of one side. The hero names stored in the card link the two steps,
 * so a unit is matched by name and not by guid.
 */
#include "sandbox/gameserver/BattleCards.h"

#include <algorithm>
#include <utility>

namespace sandbox::gameserver {

std::vector<protocol::CardData> BattleCards::Offer(const std::vector<std::string>& heroNames) {
    std::vector<protocol::Text> names(heroNames.begin(), heroNames.end());
    const auto card = [&](std::string name, protocol::CardTier tier, std::int32_t value) {
        protocol::CardData data;
        data.cardName = std::move(name);
        data.cardDesc = std::string(kAttackDescription);
        data.cardIcon = std::string(kAttackIcon);
        data.cardTier = tier;
        data.cardValue = value;
        data.herosNames = names;
        return data;
    };
    return {card("Bronze Blades", protocol::CardTier::Bronze, kBronzeValue),
            card("Silver Blades", protocol::CardTier::Silver, kSilverValue),
            card("Gold Blades", protocol::CardTier::Gold, kGoldValue)};
}

std::int32_t BattleCards::Apply(BattleBoard& board, const protocol::CardData& card, Side side) {
    // A card without a name list counts as naming no hero: nothing is strengthened and 0 comes
    // back.
    const std::vector<protocol::Text> names = card.herosNames.value_or(std::vector<protocol::Text>{});
    std::vector<std::string> guids;
    for (const BoardUnit* unit : board.Living(side))
        if (std::find(names.begin(), names.end(), unit->data.name) != names.end())
            guids.push_back(unit->guid);
    // The guids were just read from this board, so Find is dereferenced directly.
    for (const std::string& guid : guids)
        board.Find(guid)->data.attackPower += card.cardValue;
    return static_cast<std::int32_t>(guids.size());
}

} // namespace sandbox::gameserver
