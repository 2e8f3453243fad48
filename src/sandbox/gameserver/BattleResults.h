#pragma once

#include "engine/Json.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"
#include "protocol/ProfileData.h"
#include "sandbox/gameserver/BattleBoard.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox::gameserver {

// What a battle's result text is made of.
struct BattleResult {
    protocol::GameMode gameMode = protocol::GameMode::Stage;
    protocol::StageType stageType = protocol::StageType::Normal;
    bool won = false;
    std::int32_t stars = 0;
    std::vector<protocol::DroppedRewards> drops;
    // Both players' damage summaries (DamageSummary), the player's first.
    engine::Json playerDamage = engine::Json::object();
    engine::Json opponentDamage = engine::Json::object();
    std::string winnerId;
    std::string chestName;
    std::int32_t winnerTrophies = 0;
    std::int32_t loserTrophies = 0;
};

// The result records ClientWinEndGame carries, by game mode:
//
// - Arena, Lobby (and a watched game): {"winnerPlayfabId","chestName","winnerTrophies","loserTrophies",
//   "error":false,"errorMessage":"","playerOnedamage","playerTwodamage"}; each damage summary is
//   {"totalDamage","playerName","playerId","unitDamages":[{"unitInfo":{"unitName",...},"damage"}]}.
// - Stage, Event: {"droppedRewards":[{"itemType","amount"}],"stars","stageType"}, with no drops and 0
//   stars on a loss.
// - Boss, Underworld: the drop list as {"Items":[...]}.
// - Mine, SanctumOfMysteries, Tutorial: an empty text (their panels read none).
class BattleResults {
public:
    // What an arena or lobby win brings: the chest of the player's win and the trophies either way.
    static constexpr std::string_view kWinnerChest = "WoodenChest";
    static constexpr std::int32_t kWinnerTrophies = 30;
    static constexpr std::int32_t kLoserTrophies = 20;

    static std::string Text(const BattleResult& result);
    // 3 with no hero lost, 2 with one lost, 1 with more.
    static std::int32_t Stars(std::int32_t heroesLost);
    // One side's damage summary: a row per unit of that side on the board, dead ones included, with what
    // it dealt this battle (damageDealt by guid), and their total.
    static engine::Json DamageSummary(const BattleBoard& board, Side side,
                                      const protocol::ProfileData& profile,
                                      const std::map<std::string, std::int32_t>& damageDealt);
    // A damage summary of a player without unit rows.
    static engine::Json DamageTotal(std::int32_t total, std::string_view playerName,
                                    std::string_view playerId);
};

} // namespace sandbox::gameserver
