#pragma once

#include "platform/netlib/NetTypes.h"
#include "protocol/DamageRecords.h"
#include "protocol/DroppedRewards.h"
#include "protocol/GameServerRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {
class SandboxBackend;
}

namespace sandbox::gameserver {

// How a battle ended, as far as the backend keeps it.
struct BattleOutcome {
    std::string playerId;
    // The arena or lobby rival; its trophies are written when it has an account.
    std::string opponentId;
    protocol::GameServerRequest request;
    bool won = false;
    std::vector<protocol::DroppedRewards> drops;
    std::int32_t stars = 0;
    // What the player's side dealt in the battle.
    std::int32_t damageDealt = 0;
    std::int32_t winnerTrophies = 0;
    std::int32_t loserTrophies = 0;
    // Arena and Lobby: the chest the winner gets ("" none) and both sides' damage, player first.
    std::string chestName;
    protocol::DamageDoneData playerDamage;
    protocol::DamageDoneData opponentDamage;
};

// What the game server writes into the sandbox backend when a battle ends, before it tells the client,
// which reads its inventory and data again right after the result:
//
// - A win's drops: "GD" and the title's other currency codes to the balance; "EXP" to the player's
//   experience, the user data "XP" (decimal text), which counts within the level: while it reaches
//   NextLevelExperience of the level (statistic "level", 1 without it), the level rises by one and that
//   amount is taken off (the stored "Profile" follows the statistic); an item id of a content catalogue to
//   the inventory, one instance per unit of its amount (100 at most). A drop that is none of these is logged
//   and left out.
// - Stage win: the user data "LevelProgress", the stars of stage i+1 at position i of a comma-separated
//   list, extended with 0 for stages not yet cleared, the best stars kept; a hard-mode clear counts
//   kHardModeStars.
// - Underworld win of level n: when n is "PuzzleProcess" + 1 (the bought level), "PuzzleProcess" becomes n
//   and "PuzzleUnlock" "false"; a cleared level won again changes neither.
// - Mine win: statistic "Dungeon Level" (the deepest mine level reached) raised to the level.
// - Boss, win or loss: statistic "BossDamageLevel" raised to the damage dealt, and the first alive boss of
//   "BossStatus" lowered by it (one document merge, inside the same transaction).
// - SanctumOfMysteries, win or loss: read-only "PersonalSOMEntry" with amountOfEntries + 1 (made with
//   currentEntries 3 when absent); on a win the statistic "SOM" raised to the level.
// - Arena and Lobby: statistic "Trophies" (which the stored profile follows), the winner's up by
//   winnerTrophies, the loser's down by loserTrophies but not below 0. Each side with an account gets an
//   ArenaHistory (the date in the invariant form, UTC; its own win; the change its trophies really made;
//   both damage summaries, the player's first) at the end of its read-only "ArenaHistories", of which
//   the newest kHistoryKept stay. The winner's chest goes Idle into the first Empty slot of its
//   read-only "ArenaChests" (none free: no chest).
//
// All of a battle's writes are one transaction of the store: a failing store leaves none of them
// behind (logged). A stored value that does not read (an "XP" that is no number, a progress list with a
// part that is none, a sanctum record that is no object) is logged and left as it was; the other writes
// still happen. Each write is journaled as one line {"kind":"gameserver.write","connection":n,
// "message":"BattleWrites","player":id,"writes":[...]}. Main thread only, outside of a backend operation.
class BattleRewards {
public:
    static constexpr std::string_view kGold = "GD";
    static constexpr std::string_view kExperience = "EXP";
    static constexpr std::string_view kExperienceKey = "XP";
    static constexpr std::string_view kLevelProgressKey = "LevelProgress";
    static constexpr std::string_view kPuzzleProcessKey = "PuzzleProcess";
    static constexpr std::string_view kPuzzleUnlockKey = "PuzzleUnlock";
    static constexpr std::string_view kSanctumEntryKey = "PersonalSOMEntry";
    static constexpr std::string_view kDungeonLevelStatistic = "Dungeon Level";
    static constexpr std::string_view kBossDamageStatistic = "BossDamageLevel";
    static constexpr std::string_view kSanctumStatistic = "SOM";
    static constexpr std::string_view kTrophiesStatistic = "Trophies";
    static constexpr std::int32_t kSanctumDailyEntries = 3;
    static constexpr std::size_t kHistoryKept = 20;
    static constexpr std::string_view kLevelStatistic = "level";
    static constexpr std::int32_t kHardModeStars = 4;

    // The experience that takes a player of that level to the next: floor(30 * 2^n + n) with
    // n = level + 1, and n = 2 below level 2.
    static std::int64_t NextLevelExperience(std::int32_t level);

    // False when the store failed and nothing was written.
    static bool Write(SandboxBackend& backend, platform::netlib::ConnectionId connection,
                      const BattleOutcome& outcome);
    // Grants the drops once more (the advert's doubling); false when the store failed.
    static bool Grant(SandboxBackend& backend, platform::netlib::ConnectionId connection,
                      std::string_view playerId, const std::vector<protocol::DroppedRewards>& drops);
    // The gold and experience among drops, in their order.
    static std::vector<protocol::DroppedRewards>
    GoldAndExperience(const std::vector<protocol::DroppedRewards>& drops);
};

} // namespace sandbox::gameserver
