/*
 * Turns a finished battle into the JSON text for its game mode and builds the pieces that go into
 * it. DamageSummary reads the board and the damage map and completes the record DamageTotal
 * starts; the two summaries then travel in BattleResult to Text, which picks the layout by mode.
 * The functions keep no state, so the caller must fill in the result before calling Text.
 */
#include "sandbox/gameserver/BattleResults.h"

#include "engine/JsonHelper.h"

#include <algorithm>

namespace sandbox::gameserver {

using protocol::GameMode;

std::int32_t BattleResults::Stars(std::int32_t heroesLost) {
    // Five heroes lost gives 3 - 5 = -2, which the clamp raises to 1. The 0 stars of a loss
    // therefore do not come from here but from Text.
    return std::clamp(3 - heroesLost, 1, 3);
}

engine::Json BattleResults::DamageTotal(std::int32_t total, std::string_view playerName,
                                        std::string_view playerId) {
    // The rows start as an empty array, so the field is present even when no units are known.
    return engine::Json{{"totalDamage", total},
                        {"playerName", playerName},
                        {"playerId", playerId},
                        {"unitDamages", engine::Json::array()}};
}

engine::Json BattleResults::DamageSummary(const BattleBoard& board, Side side,
                                          const protocol::ProfileData& profile,
                                          const std::map<std::string, std::int32_t>& damageDealt) {
    engine::Json units = engine::Json::array();
    std::int32_t total = 0;
    for (const BoardUnit& unit : board.units()) {
        if (unit.side != side)
            continue;
        // A unit that dealt nothing may be missing from the map; it still gets its row, with
        // damage 0. Rows of 40, 0 and 25 make a total of 65.
        const auto dealt = damageDealt.find(unit.guid);
        const std::int32_t damage = dealt == damageDealt.end() ? 0 : dealt->second;
        total += damage;
        units.push_back({{"unitInfo",
                          {{"unitName", unit.data.name.value_or("")},
                           {"skinId", ""},
                           {"weaponId", ""},
                           {"neckaclesId", ""},
                           {"ringId", ""},
                           {"attack", unit.data.attackPower},
                           {"defense", unit.data.defense},
                           {"hp", unit.data.maxHP}}},
                         {"damage", damage}});
    }
    engine::Json summary = DamageTotal(total, profile.playerName.value_or(""), profile.playerId.value_or(""));
    // Replaces the empty array from DamageTotal; the total already matches these rows because both
    // were built in the same loop.
    summary["unitDamages"] = std::move(units);
    return summary;
}

std::string BattleResults::Text(const BattleResult& result) {
    engine::Json dropList = engine::Json::array();
    for (const protocol::DroppedRewards& drop : result.drops)
        dropList.push_back(engine::ToJsonValue(drop));
    switch (result.gameMode) {
    case GameMode::Arena:
    case GameMode::Lobby:
    case GameMode::Spectator:
        return engine::DumpJson(engine::Json{{"winnerPlayfabId", result.winnerId},
                                             {"chestName", result.chestName},
                                             {"winnerTrophies", result.winnerTrophies},
                                             {"loserTrophies", result.loserTrophies},
                                             {"error", false},
                                             {"errorMessage", ""},
                                             {"playerOnedamage", result.playerDamage},
                                             {"playerTwodamage", result.opponentDamage}});
    case GameMode::Stage:
    case GameMode::Event:
        // On a loss the drops and stars held in the result are ignored, so the caller need not
        // clear them. The stage type goes out as its number.
        return engine::DumpJson(
            engine::Json{{"droppedRewards", result.won ? dropList : engine::Json::array()},
                         {"stars", result.won ? result.stars : 0},
                         {"stageType", static_cast<std::int32_t>(result.stageType)}});
    case GameMode::Boss:
    case GameMode::Underworld:
        // Here won is not consulted: the drops are listed as the caller gave them.
        return engine::DumpJson(engine::Json{{std::string(engine::JsonHelper::kItemsKey), dropList}});
    default:
        return std::string();
    }
}

} // namespace sandbox::gameserver
