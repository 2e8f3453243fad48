/*
 * Stores what a battle leaves with its players: drops, experience, progress, statistics, arena
 * history and chests. Write and Grant wrap the work for each player in a function and hand it to
 * InTransaction, which makes one Writer per known account and commits all of them together. A
 * Writer reads the stored value, changes it, stores it and notes the change in writes_; those
 * notes reach the journal only after the commit. Data that does not parse is logged and left
 * alone, while an exception from the store undoes the whole battle's writes.
 */
#include "sandbox/gameserver/BattleRewards.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "protocol/ArenaRecords.h"
#include "sandbox/backend/ArenaChestSlots.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/MapFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/DocumentWriter.h"
#include "sandbox/gameserver/GameServerJournal.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <optional>

namespace sandbox::gameserver {

using engine::Json;
using protocol::DroppedRewards;
using protocol::GameMode;

namespace {

// The most copies of one item a single drop grants.
constexpr std::int32_t kMaxItemCopies = 100;

// Brings a 64-bit result into the range 0 to the int32 maximum: -8 becomes 0, and 3000000000
// becomes 2147483647. Callers must do their sums in 64 bits, or the overflow would happen before
// the clamp.
std::int32_t Saturated(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// One battle's writes for one player, inside the caller's transaction; what it wrote goes to writes.
class Writer {
public:
    // The time is taken once, so the data this writer stores for the battle carries one and the
    // same moment.
    Writer(SandboxBackend& backend, std::string playerId)
        : backend_(backend), store_(backend.store()), playerId_(std::move(playerId)),
          now_(SandboxBackend::Now()) {}

    const Json& writes() const { return writes_; }

    // Tries the type as experience first, then as a currency, then as a catalogue item, so a name
    // known in several places is granted as the earliest of these. A drop that cannot be granted
    // is logged and does not throw, which lets the player's other writes go on.
    void Grant(const DroppedRewards& drop) {
        const std::string type = drop.itemType.value_or("");
        if (type.empty() || drop.amount <= 0) {
            engine::Log::Warning("Game server: a drop of \"{}\" with amount {} was not granted to {}", type,
                                 drop.amount, playerId_);
            return;
        }
        if (type == BattleRewards::kExperience) {
            AddExperience(drop.amount);
            return;
        }
        PlayerInventoryStore inventory(store_, backend_.economy(), playerId_, now_);
        if (backend_.economy().FindCurrency(type)) {
            auto added = inventory.AddCurrency(type, drop.amount);
            if (!added) {
                engine::Log::Error("Game server: {} {} were not granted to {}: {}", drop.amount, type,
                                   playerId_, added.error().message);
                return;
            }
            // The balance noted is the one AddCurrency returned, so the journal shows the state
            // after the grant.
            writes_.push_back({{"currency", type}, {"amount", drop.amount}, {"balance", added.value()}});
            return;
        }
        const auto version = CatalogOf(type);
        if (!version) {
            engine::Log::Warning("Game server: the drop \"{}\" is neither a currency nor an item of the "
                                 "catalogues; not granted to {}",
                                 type, playerId_);
            return;
        }
        // A drop of 250 grants 100 copies; the amount noted for the journal is then 100 and not
        // 250.
        const std::int32_t copies = std::min(drop.amount, kMaxItemCopies);
        if (copies < drop.amount)
            engine::Log::Warning("Game server: a drop of {} {} grants only {} copies to {}", drop.amount,
                                 type, copies, playerId_);
        for (std::int32_t i = 0; i < copies; ++i) {
            auto granted = inventory.GrantItem(*version, type);
            if (!granted) {
                engine::Log::Error("Game server: item {} was not granted to {}: {}", type, playerId_,
                                   granted.error().message);
                return;
            }
        }
        writes_.push_back({{"item", type}, {"catalog", *version}, {"amount", copies}});
    }

    // Adds to the experience within the current level and carries the rest over. At level 1 with
    // 100 stored, a grant of 300 makes 400: level 1 takes 122 and leaves 278, level 2 takes 243
    // and leaves 35, and level 3 needs 484, so 35 and level 3 are stored.
    void AddExperience(std::int32_t amount) {
        const std::string key(BattleRewards::kExperienceKey);
        const auto stored = store_.GetValue(playerId_, DataKind::User, key);
        std::int64_t experience = 0;
        // A missing or empty value counts as 0. Text that is not a number stops the grant instead,
        // so that the stored value is not overwritten by a fresh count.
        if (stored && !stored->Value.empty()) {
            const auto read = engine::ParseInt32(stored->Value);
            if (!read) {
                engine::Log::Error(
                    "Game server: player {}'s \"{}\" is \"{}\", not a whole number; {} experience "
                    "not granted",
                    playerId_, key, stored->Value, amount);
                return;
            }
            experience = *read;
        }
        // The sum is 64-bit, so two large int32 amounts cannot overflow before the levels are
        // taken off.
        experience += amount;
        // The experience counts within the level: each level's full amount raises the level by one.
        const std::int32_t before = std::max(1, Statistic(BattleRewards::kLevelStatistic));
        std::int32_t level = before;
        // The threshold is computed anew for each level because it grows with it; experience
        // exactly equal to it raises the level and leaves 0.
        for (std::int64_t next = BattleRewards::NextLevelExperience(level); experience >= next;
             next = BattleRewards::NextLevelExperience(level)) {
            experience -= next;
            ++level;
        }
        SetUserValue(DataKind::User, key, std::to_string(Saturated(experience)), stored);
        if (level != before)
            SetStatistic(BattleRewards::kLevelStatistic, level);
    }

    // Keeps the best star count per stage as a comma-separated list in which position 0 belongs to
    // level 1. Level 5 won with 1 star on a stored "3,2" gives "3,2,0,0,1".
    void RecordStars(std::int32_t level, std::int32_t stars) {
        // Level 0 would turn into index -1, which becomes a huge number once cast to size_t.
        if (level < 1) {
            engine::Log::Error("Game server: stage level {} has no place in the progress of {}", level,
                               playerId_);
            return;
        }
        const std::string key(BattleRewards::kLevelProgressKey);
        const auto stored = store_.GetValue(playerId_, DataKind::User, key);
        auto read = ReadLevelProgress(stored ? std::string_view(stored->Value) : std::string_view());
        if (!read) {
            engine::Log::Error("Game server: player {}'s \"{}\" is \"{}\", not a list of whole numbers; "
                               "left as it was",
                               playerId_, key, stored->Value);
            return;
        }
        std::vector<std::int32_t> progress = std::move(*read);
        const std::size_t index = static_cast<std::size_t>(level - 1);
        if (progress.size() <= index)
            progress.resize(index + 1, 0);
        // Playing a stage again with fewer stars must not lower the earlier result.
        progress[index] = std::max(progress[index], stars);
        std::string text;
        for (std::size_t i = 0; i < progress.size(); ++i)
            text += (i == 0 ? "" : ",") + std::to_string(progress[i]);
        SetUserValue(DataKind::User, key, text, stored);
    }

    // A won level n = "PuzzleProcess" + 1 is the bought level cleared: the progress moves to it and the
    // next level is for sale again. A cleared level played again changes neither.
    void CountPuzzle(std::int32_t level) {
        const std::string key(BattleRewards::kPuzzleProcessKey);
        const auto stored = store_.GetValue(playerId_, DataKind::User, key);
        std::int64_t process = 0;
        if (stored && !stored->Value.empty()) {
            const auto read = engine::ParseInt32(stored->Value);
            if (!read) {
                engine::Log::Error(
                    "Game server: player {}'s \"{}\" is \"{}\", not a whole number; left as it was",
                    playerId_, key, stored->Value);
                return;
            }
            process = *read;
        }
        // With 4 stored, only level 5 gets past this line; level 3 or level 7 changes nothing. A
        // player without a stored value stands at 0, so level 1 is the first that counts.
        if (level != process + 1)
            return;
        SetUserValue(DataKind::User, key, std::to_string(level), stored);
        const std::string unlock(BattleRewards::kPuzzleUnlockKey);
        // The unlock record is read for itself, because SetUserValue takes the permission from the
        // record it is given and the two keys may differ in theirs.
        SetUserValue(DataKind::User, unlock, "false", store_.GetValue(playerId_, DataKind::User, unlock));
    }

    // Adds one to amountOfEntries in the player's sanctum record. A player without a record gets
    // the full default one with a count of 1; in an existing record the other fields are kept as
    // they were.
    void CountSanctumEntry() {
        const std::string key(BattleRewards::kSanctumEntryKey);
        const auto stored = store_.GetValue(playerId_, DataKind::ReadOnly, key);
        Json entry = Json{{"currentEntries", BattleRewards::kSanctumDailyEntries},
                          {"resetTime", ""},
                          {"weeklyResetTime", ""},
                          {"amountOfEntries", 0},
                          {"claimedPoints", Json::array()}};
        if (stored) {
            auto read = engine::ParseJson(stored->Value);
            // Stays empty when the text is not a JSON object or its count does not read as an
            // integer, and the record is then left alone. An object without the field counts as 0
            // entries.
            std::optional<std::int32_t> entries;
            if (read && read->is_object())
                entries = read->contains("amountOfEntries") ? engine::JsonInt32((*read)["amountOfEntries"])
                                                            : std::optional<std::int32_t>(0);
            if (!entries) {
                engine::Log::Error("Game server: player {}'s \"{}\" is not a sanctum record; left as it was",
                                   playerId_, key);
                return;
            }
            entry = std::move(read).value();
            // Widened before adding 1, so a count already at the int32 maximum stays there instead
            // of overflowing.
            entry["amountOfEntries"] = Saturated(static_cast<std::int64_t>(*entries) + 1);
        } else {
            entry["amountOfEntries"] = 1;
        }
        SetUserValue(DataKind::ReadOnly, key, engine::DumpJson(entry), stored);
    }

    // Raises a statistic to value (a lower one stays).
    void RaiseStatistic(std::string_view name, std::int32_t value) {
        // A statistic the player does not have reads as 0, so a value of 0 or less never creates
        // one.
        const std::int32_t current = Statistic(name);
        if (value <= current)
            return;
        SetStatistic(name, value);
    }

    // The shared boss takes the battle's damage; a sandbox without documents or a boss keeps nothing.
    void LowerBoss(std::int32_t damage) {
        DocumentWriter* documents = backend_.documents();
        // The qualified name is needed: inside this class a plain LowerBoss would find this member
        // and not the function of the sandbox namespace.
        if (!documents || !sandbox::LowerBoss(*documents, damage)) {
            engine::Log::Warning("Game server: no world boss was up to take {} damage of {}", damage,
                                 playerId_);
            return;
        }
        writes_.push_back({{"document", kBossCollection}, {"damage", damage}});
    }

    // The change the statistic really made.
    std::int32_t AddToStatistic(std::string_view name, std::int64_t delta) {
        const std::int32_t before = Statistic(name);
        // The total never falls below 0, so the change made can be smaller than the one asked for:
        // 12 with a delta of -20 becomes 0, and -12 is returned.
        const std::int32_t after = Saturated(static_cast<std::int64_t>(before) + delta);
        SetStatistic(name, after);
        return after - before;
    }

    // Adds the game at the end of the stored list and cuts the oldest from the front once there
    // are more than kHistoryKept. A history that does not read is not replaced, as that would lose
    // the earlier games.
    void AppendHistory(const protocol::ArenaHistory& game) {
        const std::string key(protocol::kArenaHistoriesKey);
        const auto stored = store_.GetValue(playerId_, DataKind::ReadOnly, key);
        std::vector<protocol::ArenaHistory> games;
        if (stored && !stored->Value.empty()) {
            auto read = engine::JsonHelper::FromJson<protocol::ArenaHistory>(stored->Value);
            if (!read) {
                engine::Log::Error("Game server: player {}'s \"{}\" does not read ({}); left as it was",
                                   playerId_, key, read.error());
                return;
            }
            games = std::move(read).value();
        }
        games.push_back(game);
        if (games.size() > BattleRewards::kHistoryKept)
            games.erase(games.begin(),
                        games.end() - static_cast<std::ptrdiff_t>(BattleRewards::kHistoryKept));
        SetUserValue(DataKind::ReadOnly, key, engine::JsonHelper::ToJson(games), stored);
    }

    void PutChest(const std::string& chestId) {
        // Load supplies the slots in usable form; the raw record is read again further down only
        // for its permission.
        auto slots = ArenaChestSlots::Load(store_, playerId_, now_);
        if (!slots) {
            engine::Log::Error("Game server: player {}'s chests: {}; no chest given", playerId_,
                               slots.error());
            return;
        }
        const auto free = std::find_if(slots->begin(), slots->end(), [](const protocol::ArenaChest& slot) {
            return slot.chestState == protocol::ChestState::Empty;
        });
        // Having no free slot is an ordinary outcome, logged as a message; the trophies and
        // history written before it stay.
        if (free == slots->end()) {
            engine::Log::Message("Game server: player {} has no free chest slot; the {} is not kept",
                                 playerId_, chestId);
            return;
        }
        // Id and state change together: a slot left in the Empty state would be picked again for
        // the next chest.
        free->chestId = chestId;
        free->chestState = protocol::ChestState::Idle;
        const auto stored = store_.GetValue(playerId_, DataKind::ReadOnly, protocol::kArenaChestsKey);
        SetUserValue(DataKind::ReadOnly, protocol::kArenaChestsKey, ArenaChestSlots::Text(*slots), stored);
    }

private:
    // Returns 0 for a statistic that is not stored, which callers cannot tell from a stored 0.
    std::int32_t Statistic(std::string_view name) {
        for (const auto& statistic : store_.GetStatistics(playerId_, {std::string(name)}))
            if (statistic.StatisticName == name)
                return statistic.Value;
        return 0;
    }

    // The statistic changes of this class go through here, so that storing one and noting it for
    // the journal stay together.
    void SetStatistic(std::string_view name, std::int32_t value) {
        store_.SetStatistic(playerId_, name, value);
        writes_.push_back({{"statistic", name}, {"value", value}});
    }

    void SetUserValue(DataKind kind, const std::string& key, const std::string& value,
                      const std::optional<platform::backend::UserDataRecord>& stored) {
        // Keeps the permission of an existing record; a new one becomes Private. The caller must
        // therefore pass the record of the same key and kind, or the permission of another would
        // be taken over.
        const std::string permission = stored ? stored->Permission : std::string("Private");
        store_.SetData(playerId_, kind, key, value, permission, now_);
        writes_.push_back(
            {{kind == DataKind::ReadOnly ? "readOnlyData" : "userData", key}, {"value", value}});
    }

    std::optional<std::string> CatalogOf(std::string_view itemId) const {
        // One branch is a temporary, so the conditional yields a temporary in both cases; binding
        // it to a const reference keeps it alive until the function returns.
        const Json& catalogs =
            backend_.content().contains("catalogs") ? backend_.content()["catalogs"] : Json();
        if (!catalogs.is_object())
            return std::nullopt;
        // The first catalogue in iteration order that knows the item wins, so an id found in two
        // catalogues is granted from the earlier one.
        for (auto it = catalogs.begin(); it != catalogs.end(); ++it)
            if (backend_.economy().FindItem(it.key(), itemId))
                return it.key();
        return std::nullopt;
    }

    SandboxBackend& backend_;
    SandboxStore& store_;
    std::string playerId_;
    engine::UtcTime now_;
    Json writes_ = Json::array();
};

// One player's share of a battle's writes. The work is called before InTransaction returns, which
// is why the lambdas may capture the caller's variables by reference.
struct PlayerWrites {
    std::string playerId;
    std::function<void(Writer&)> work;
};

// Runs every player's writes in one transaction and journals them; false when the store failed. A
// sandbox rival without an account keeps nothing.
bool InTransaction(SandboxBackend& backend, platform::netlib::ConnectionId connection,
                   const std::vector<PlayerWrites>& players) {
    // Gathered outside the try block and written after the commit, so that the journal does not
    // report changes the store has undone.
    std::vector<std::pair<std::string, Json>> journal;
    try {
        Database::Transaction transaction(backend.store().database());
        for (const PlayerWrites& player : players) {
            // Only this player is skipped: in an arena game against a rival without an account the
            // other side's writes still go through, and the result is still true.
            if (player.playerId.empty() || !backend.store().FindAccount(player.playerId))
                continue;
            Writer writer(backend, player.playerId);
            player.work(writer);
            if (!writer.writes().empty())
                journal.emplace_back(player.playerId, writer.writes());
        }
        // An exception thrown before this point leaves the block without a commit, so the first
        // player's writes are dropped too when the second player's fail.
        transaction.Commit();
    } catch (const std::exception& error) {
        engine::Log::Error("Game server: the battle's writes failed, none was kept: {}", error.what());
        return false;
    }
    for (const auto& [playerId, writes] : journal)
        GameServerJournal::Write(connection, "BattleWrites", {{"player", playerId}, {"writes", writes}});
    return true;
}

// What the game mode keeps of the battle besides the drops.
void WriteProgress(Writer& writer, const BattleOutcome& outcome) {
    switch (outcome.request.gameMode) {
    case GameMode::Stage:
        // A lost stage records nothing. On a hard stage the fixed kHardModeStars goes into the
        // list in place of the stars earned.
        if (outcome.won)
            writer.RecordStars(outcome.request.level, outcome.request.stageType == protocol::StageType::Hard
                                                          ? BattleRewards::kHardModeStars
                                                          : outcome.stars);
        return;
    case GameMode::Underworld:
        if (outcome.won) {
            writer.CountPuzzle(outcome.request.level);
        }
        return;
    case GameMode::Mine:
        if (outcome.won)
            writer.RaiseStatistic(BattleRewards::kDungeonLevelStatistic, outcome.request.level);
        return;
    case GameMode::Boss:
        // Win or lose, the damage counts twice: the statistic keeps the player's best single
        // battle, while the shared boss is handed the damage of each battle.
        writer.RaiseStatistic(BattleRewards::kBossDamageStatistic, outcome.damageDealt);
        writer.LowerBoss(outcome.damageDealt);
        return;
    case GameMode::SanctumOfMysteries:
        // The entry is used up by playing, so it counts on a loss as well; only the level reached
        // needs a win.
        writer.CountSanctumEntry();
        if (outcome.won)
            writer.RaiseStatistic(BattleRewards::kSanctumStatistic, outcome.request.level);
        return;
    default:
        return;
    }
}

} // namespace

// Computes 30 * 2^n + n, where n is level + 1 but at least 2. Level 1 gives 30 * 4 + 2 = 122,
// level 2 gives 30 * 8 + 3 = 243 and level 3 gives 30 * 16 + 4 = 484. AddExperience relies on the
// result being above 0, since its loop subtracts it until the rest is smaller.
std::int64_t BattleRewards::NextLevelExperience(std::int32_t level) {
    const std::int32_t n = level < 2 ? 2 : level + 1;
    return static_cast<std::int64_t>(std::floor(30.0 * std::pow(2.0, n) + n));
}

// Keeps the order of the drops and does not merge repeats: two gold drops stay two entries. A drop
// without a type matches neither name and is left out.
std::vector<DroppedRewards> BattleRewards::GoldAndExperience(const std::vector<DroppedRewards>& drops) {
    std::vector<DroppedRewards> chosen;
    for (const DroppedRewards& drop : drops)
        if ((drop.itemType == kGold || drop.itemType == kExperience) && drop.amount > 0)
            chosen.push_back(drop);
    return chosen;
}

// True means that the transaction went through, not that each drop was granted: one that
// Writer::Grant turns down is only logged, and a player without an account gets nothing.
bool BattleRewards::Grant(SandboxBackend& backend, platform::netlib::ConnectionId connection,
                          std::string_view playerId, const std::vector<DroppedRewards>& drops) {
    return InTransaction(backend, connection, {{std::string(playerId), [&](Writer& writer) {
                                                    for (const DroppedRewards& drop : drops)
                                                        writer.Grant(drop);
                                                }}});
}

bool BattleRewards::Write(SandboxBackend& backend, platform::netlib::ConnectionId connection,
                          const BattleOutcome& outcome) {
    const GameMode mode = outcome.request.gameMode;
    if (mode == GameMode::Arena || mode == GameMode::Lobby) {
        // From here on the writes follow winner and loser, while the two damage summaries stay
        // with their seats: playerOne is outcome.playerId's side in both histories, whoever won.
        const std::string& winner = outcome.won ? outcome.playerId : outcome.opponentId;
        const std::string& loser = outcome.won ? outcome.opponentId : outcome.playerId;
        protocol::ArenaHistory game;
        game.date = engine::ToInvariantText(SandboxBackend::Now());
        game.playerOneDamageDoneData = outcome.playerDamage;
        game.playerTwoDamageDoneData = outcome.opponentDamage;
        // Both sides share one transaction, so a failure cannot leave the winner with trophies
        // while the loser keeps theirs.
        return InTransaction(backend, connection,
                             {{winner,
                               [&](Writer& writer) {
                                   protocol::ArenaHistory own = game;
                                   own.win = true;
                                   // The history takes the change really made. A loser with 12
                                   // trophies who should lose 20 gets -12 in the record, in line
                                   // with the statistic.
                                   own.trophiesChange =
                                       writer.AddToStatistic(kTrophiesStatistic, outcome.winnerTrophies);
                                   writer.AppendHistory(own);
                                   if (!outcome.chestName.empty())
                                       writer.PutChest(outcome.chestName);
                               }},
                              {loser, [&](Writer& writer) {
                                   protocol::ArenaHistory own = game;
                                   // Widened before the sign is changed, because negating the
                                   // smallest int32 would overflow.
                                   own.trophiesChange = writer.AddToStatistic(
                                       kTrophiesStatistic, -static_cast<std::int64_t>(outcome.loserTrophies));
                                   writer.AppendHistory(own);
                               }}});
    }
    return InTransaction(backend, connection, {{outcome.playerId, [&](Writer& writer) {
                                                    if (outcome.won)
                                                        for (const DroppedRewards& drop : outcome.drops)
                                                            writer.Grant(drop);
                                                    // Called after a loss too, since the boss and
                                                    // sanctum modes keep something then; WriteProgress
                                                    // checks for a win itself where a mode needs one.
                                                    WriteProgress(writer, outcome);
                                                }}});
}

} // namespace sandbox::gameserver
