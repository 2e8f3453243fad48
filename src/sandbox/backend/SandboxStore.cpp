/*
 * Keeps the state of the sandbox in SQLite: accounts, sessions, player and title data, statistics,
 * items, balances and characters. The constructor brings the tables up to date, and each method
 * then runs one or a few statements on the shared connection db_. Most methods open no
 * transaction; callers that need several writes to succeed together wrap them in one, as
 * ReplaceTitleData does here. Times are stored as whole milliseconds and optional values as NULL.
 * SetStatistic has a second effect, as FollowInProfile copies certain values into the player's
 * stored profile.
 */
#include "sandbox/backend/SandboxStore.h"

#include "engine/Log.h"
#include "sandbox/backend/AccountRules.h"
#include "sandbox/backend/CatalogRecords.h"
#include "sandbox/backend/PasswordHash.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace sandbox {

using platform::backend::CharacterResult;
using platform::backend::ItemInstance;
using platform::backend::StatisticValue;
using platform::backend::TitleData;
using platform::backend::UserData;
using platform::backend::UserDataRecord;

namespace {

// Lower-case keys of user name and address carry the uniqueness, so "Ann" cannot register beside "ann".
// seq columns keep the order in which keys were first written; an upsert leaves them as they are.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    playfab_id TEXT PRIMARY KEY NOT NULL,
    entity_id TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL DEFAULT '',
    username_key TEXT UNIQUE,
    email TEXT NOT NULL DEFAULT '',
    email_key TEXT UNIQUE,
    password_hash TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS identities (
    kind TEXT NOT NULL,
    value TEXT NOT NULL,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    PRIMARY KEY (kind, value));
CREATE INDEX IF NOT EXISTS identities_by_account ON identities(playfab_id, kind);
CREATE TABLE IF NOT EXISTS sessions (
    ticket_digest TEXT PRIMARY KEY NOT NULL,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS player_data (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    kind TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    permission TEXT NOT NULL,
    updated_ms INTEGER NOT NULL,
    UNIQUE (playfab_id, kind, key));
CREATE TABLE IF NOT EXISTS title_data (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    key TEXT NOT NULL UNIQUE,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS statistics (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    version INTEGER NOT NULL,
    reached INTEGER NOT NULL DEFAULT 0,
    UNIQUE (playfab_id, name));
CREATE TABLE IF NOT EXISTS item_instances (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    instance_id TEXT NOT NULL UNIQUE,
    item_id TEXT NOT NULL,
    item_class TEXT NOT NULL,
    catalog_version TEXT NOT NULL,
    display_name TEXT NOT NULL,
    remaining_uses INTEGER,
    custom_data TEXT NOT NULL,
    purchase_ms INTEGER,
    expiration_ms INTEGER);
CREATE INDEX IF NOT EXISTS item_instances_by_player ON item_instances(playfab_id, seq);
CREATE TABLE IF NOT EXISTS currency_balances (
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    code TEXT NOT NULL,
    amount INTEGER NOT NULL,
    since_ms INTEGER,
    PRIMARY KEY (playfab_id, code));
CREATE TABLE IF NOT EXISTS characters (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    character_id TEXT NOT NULL UNIQUE,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    name TEXT NOT NULL,
    type TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS characters_by_player ON characters(playfab_id, seq);
CREATE TABLE IF NOT EXISTS character_data (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    character_id TEXT NOT NULL REFERENCES characters(character_id),
    kind TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_ms INTEGER NOT NULL,
    UNIQUE (character_id, kind, key));
)";

// The statistics whose value the stored profile record carries, and the record's member for each.
struct ProfileStatistic {
    // Compared exactly, including case: "Trophies" is followed and "trophies" is not.
    std::string_view statistic;
    // The member's spelling in the JSON record, which may differ from the statistic's name.
    const char* member;
};
constexpr ProfileStatistic kProfileStatistics[] = {{"level", "level"}, {"Trophies", "trophies"}};
// The key in the player's user data whose JSON record FollowInProfile changes.
constexpr std::string_view kProfileKey = "Profile";

// ItemFrom reads these columns by number, so their order and its indices have to change together.
constexpr const char* kItemColumns = "instance_id, item_id, item_class, catalog_version, display_name, "
                                     "remaining_uses, custom_data, purchase_ms, expiration_ms";

// Expects a row selected with kItemColumns and already stepped to.
ItemInstance ItemFrom(const Database::Statement& row) {
    ItemInstance item;
    item.ItemInstanceId = row.Text(0);
    item.ItemId = row.Text(1);
    item.ItemClass = row.Text(2);
    item.CatalogVersion = row.Text(3);
    item.DisplayName = row.Text(4);
    // NULL stays an unset optional, which differs from a count of 0: the item has no count of uses
    // at all.
    if (!row.IsNull(5))
        item.RemainingUses = static_cast<std::int32_t>(row.Int(5));
    item.CustomData = CatalogRecords::CustomDataFrom(row.Text(6));
    if (!row.IsNull(7))
        item.PurchaseDate = SandboxStore::FromMilliseconds(row.Int(7));
    if (!row.IsNull(8))
        item.Expiration = SandboxStore::FromMilliseconds(row.Int(8));
    return item;
}

// The writing side of ItemFrom's IsNull tests: an unset optional is bound as NULL. convert turns
// the value into the integer that is stored.
template <class T, class Convert>
void BindOptional(Database::Statement& statement, int index, const std::optional<T>& value, Convert convert) {
    if (value)
        statement.BindInt(index, convert(*value));
    else
        statement.BindNull(index);
}

// These texts are stored in the kind columns and used in every lookup there, so changing one would
// hide the rows already written under it.
const char* KindText(DataKind kind) {
    switch (kind) {
    case DataKind::User:
        return "user";
    case DataKind::ReadOnly:
        return "readonly";
    case DataKind::Internal:
        return "internal";
    }
    // Reached only by a value outside the enumeration; it keeps a return on every path.
    return "user";
}

// The text is part of the primary key of identities, so the same value may be linked once per
// kind.
const char* KindText(IdentityKind kind) {
    switch (kind) {
    case IdentityKind::Device:
        return "device";
    case IdentityKind::Custom:
        return "custom";
    case IdentityKind::Google:
        return "google";
    case IdentityKind::Apple:
        return "apple";
    }
    return "device";
}

// An empty set means that no filter was asked for, so every key is wanted.
bool Wanted(const std::set<std::string, std::less<>>& keys, std::string_view key) {
    return keys.empty() || keys.contains(key);
}

// A NULL key column leaves the uniqueness to the accounts that have one.
std::optional<std::string> KeyOrNull(std::string_view text) {
    // SQLite lets any number of NULLs share a UNIQUE column, while two empty texts would collide.
    // Accounts without a name or an address therefore have to store NULL.
    if (text.empty())
        return std::nullopt;
    return AccountRules::Folded(text);
}

} // namespace

// Works for a new file and for an existing one, since the tables are only created where they are
// missing. The order matters: the indexes at the end name the column "reached", which an older
// file gains only in the step before.
SandboxStore::SandboxStore(const std::string& path) : db_(path) {
    db_.Exec(kSchema);
    // A file written before the boards kept when a value was reached gains the column; its values
    // rank among equals in the order they were first written.
    auto reached = db_.Query("SELECT COUNT(*) FROM pragma_table_info('statistics') WHERE name = 'reached'");
    // The query counts the columns of that name, so 0 means the table lacks it. Copying seq gives
    // the old rows distinct ranks: rows 1, 2 and 3 get 1, 2 and 3.
    if (reached.Step() && reached.Int(0) == 0)
        db_.Exec("ALTER TABLE statistics ADD COLUMN reached INTEGER NOT NULL DEFAULT 0;"
                 "UPDATE statistics SET reached = seq;");
    // The first index has the sort order of Leaderboard, so a board is read without sorting. The
    // second lets SetStatistic find the highest "reached" without a scan.
    db_.Exec("CREATE INDEX IF NOT EXISTS statistics_by_board ON statistics(name, value DESC, reached);"
             "CREATE INDEX IF NOT EXISTS statistics_by_reached ON statistics(reached);");
}

// Anything finer than a millisecond is cut off, so a time read back can differ slightly from the
// one passed in.
std::int64_t SandboxStore::ToMilliseconds(engine::UtcTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

engine::UtcTime SandboxStore::FromMilliseconds(std::int64_t milliseconds) {
    return engine::UtcTime(
        std::chrono::duration_cast<engine::UtcTime::duration>(std::chrono::milliseconds(milliseconds)));
}

// column becomes part of the SQL text and must be a fixed name or expression from this class,
// never input; value is bound as a parameter. The first matching row is returned.
std::optional<Account> SandboxStore::FindAccountWhere(const char* column, std::string_view value) {
    const std::string sql = std::string("SELECT playfab_id, entity_id, username, email, password_hash, "
                                        "display_name, created_ms FROM accounts WHERE ") +
                            column + " = ?1";
    auto row = db_.Query(sql, value);
    if (!row.Step())
        return std::nullopt;
    // Filled by position, so the selected columns have to stay in the order of Account's members.
    return Account{row.Text(0),
                   row.Text(1),
                   row.Text(2),
                   row.Text(3),
                   row.Text(4),
                   row.Text(5),
                   FromMilliseconds(row.Int(6))};
}

// The id is compared exactly; unlike names and addresses it is not folded.
std::optional<Account> SandboxStore::FindAccount(std::string_view playFabId) {
    return FindAccountWhere("playfab_id", playFabId);
}

std::optional<Account> SandboxStore::FindAccountByUsername(std::string_view username) {
    if (username.empty())
        return std::nullopt;
    // Searches the folded key, so "ANN" finds the account stored as "Ann", whose own spelling
    // stays in the username column.
    return FindAccountWhere("username_key", AccountRules::Folded(username));
}

std::optional<Account> SandboxStore::FindAccountByEntityId(std::string_view entityId) {
    if (entityId.empty())
        return std::nullopt;
    return FindAccountWhere("entity_id", entityId);
}

// Same scheme as for user names: the folded key decides, and an empty address finds nobody.
std::optional<Account> SandboxStore::FindAccountByEmail(std::string_view email) {
    if (email.empty())
        return std::nullopt;
    return FindAccountWhere("email_key", AccountRules::Folded(email));
}

// Writes only the ids and the time; name, address and password hash stay empty until
// SetCredentials. An id that is passed in has to be free, because the primary key makes a second
// insert fail.
Account SandboxStore::CreateAccount(engine::UtcTime now, std::string_view playFabId) {
    Account account;
    account.playFabId = playFabId.empty() ? PasswordHash::RandomHex(8) : std::string(playFabId);
    account.entityId = PasswordHash::RandomHex(8);
    account.created = FromMilliseconds(ToMilliseconds(now)); // as it will read back
    db_.Query("INSERT INTO accounts (playfab_id, entity_id, created_ms) VALUES (?1, ?2, ?3)",
              account.playFabId, account.entityId, ToMilliseconds(now))
        .Run();
    return account;
}

// Replaces all credentials at once, so a caller must pass the ones it means to keep as well. Each
// name is written twice, as given and as folded key: "Ann" is stored beside "ann". A key that
// another account holds makes the statement fail.
void SandboxStore::SetCredentials(std::string_view playFabId, std::string_view username,
                                  std::string_view email, std::string_view passwordHash) {
    db_.Query("UPDATE accounts SET username = ?2, username_key = ?3, email = ?4, email_key = ?5, "
              "password_hash = ?6 WHERE playfab_id = ?1",
              playFabId, username, KeyOrNull(username), email, KeyOrNull(email), passwordHash)
        .Run();
}

// Display names have no unique column, so the table itself accepts duplicates; a caller that wants
// them unique has to look first with FindAccountByDisplayName.
void SandboxStore::SetDisplayName(std::string_view playFabId, std::string_view displayName) {
    db_.Query("UPDATE accounts SET display_name = ?2 WHERE playfab_id = ?1", playFabId, displayName).Run();
}

std::optional<Account> SandboxStore::FindAccountByDisplayName(std::string_view displayName) {
    // Accounts without a display name store an empty text, so an empty search would otherwise
    // match one of them.
    if (displayName.empty())
        return std::nullopt;
    // SQLite's lower() folds ASCII letters only, as AccountRules::Folded does.
    return FindAccountWhere("lower(display_name)", AccountRules::Folded(displayName));
}

// Kind and value are both compared exactly and together form the primary key, so at most one
// account is found.
std::optional<std::string> SandboxStore::FindIdentity(IdentityKind kind, std::string_view value) {
    auto row =
        db_.Query("SELECT playfab_id FROM identities WHERE kind = ?1 AND value = ?2", KindText(kind), value);
    if (!row.Step())
        return std::nullopt;
    return row.Text(0);
}

// A plain insert: a pair that is already linked makes the statement fail and is not moved to the
// new account.
void SandboxStore::LinkIdentity(IdentityKind kind, std::string_view value, std::string_view playFabId) {
    db_.Query("INSERT INTO identities (kind, value, playfab_id) VALUES (?1, ?2, ?3)", KindText(kind), value,
              playFabId)
        .Run();
}

// An account may have several identities of one kind. The lowest rowid is taken, so that repeated
// calls give the same one.
std::optional<std::string> SandboxStore::IdentityOf(std::string_view playFabId, IdentityKind kind) {
    auto row =
        db_.Query("SELECT value FROM identities WHERE playfab_id = ?1 AND kind = ?2 ORDER BY rowid LIMIT 1",
                  playFabId, KindText(kind));
    if (!row.Step())
        return std::nullopt;
    return row.Text(0);
}

// An account may hold several sessions at once, as only the digest has to be unique.
void SandboxStore::AddSession(std::string_view ticketDigest, std::string_view playFabId,
                              engine::UtcTime now) {
    db_.Query("INSERT INTO sessions (ticket_digest, playfab_id, created_ms) VALUES (?1, ?2, ?3)",
              ticketDigest, playFabId, ToMilliseconds(now))
        .Run();
}

// Returns the time of creation as well and judges no age itself; whether a session is still good
// is up to the caller.
std::optional<SandboxStore::Session> SandboxStore::FindSession(std::string_view ticketDigest) {
    auto row =
        db_.Query("SELECT playfab_id, created_ms FROM sessions WHERE ticket_digest = ?1", ticketDigest);
    if (!row.Step())
        return std::nullopt;
    return Session{row.Text(0), FromMilliseconds(row.Int(1))};
}

// Reads all the player's rows of the kind and filters them here. Keys that are not stored are
// simply missing from the result, and the order is that of first writing, not that of the keys
// argument.
UserData SandboxStore::GetData(std::string_view playFabId, DataKind kind,
                               const std::vector<std::string>& keys, bool publicOnly) {
    const std::set<std::string, std::less<>> wanted(keys.begin(), keys.end());
    auto row = db_.Query("SELECT key, value, permission, updated_ms FROM player_data "
                         "WHERE playfab_id = ?1 AND kind = ?2 ORDER BY seq",
                         playFabId, KindText(kind));
    UserData data;
    while (row.Step()) {
        std::string key = row.Text(0);
        UserDataRecord record{row.Text(1), row.Text(2), FromMilliseconds(row.Int(3))};
        // With publicOnly, a private key is left out silently, just like one that does not exist.
        if (!Wanted(wanted, key) || (publicOnly && record.Permission != "Public"))
            continue;
        data.emplace_back(std::move(key), std::move(record));
    }
    return data;
}

// Reads one key directly through the unique index; nullopt tells a missing key from one with an
// empty value.
std::optional<UserDataRecord> SandboxStore::GetValue(std::string_view playFabId, DataKind kind,
                                                     std::string_view key) {
    auto row = db_.Query("SELECT value, permission, updated_ms FROM player_data "
                         "WHERE playfab_id = ?1 AND kind = ?2 AND key = ?3",
                         playFabId, KindText(kind), key);
    if (!row.Step())
        return std::nullopt;
    return UserDataRecord{row.Text(0), row.Text(1), FromMilliseconds(row.Int(2))};
}

// Updating in place keeps the row's seq, and with it the key's position in GetData. Replacing the
// row instead would move the key to the end. Permission is overwritten too, so a caller has to
// pass the one it wants kept.
void SandboxStore::SetData(std::string_view playFabId, DataKind kind, std::string_view key,
                           std::string_view value, std::string_view permission, engine::UtcTime now) {
    db_.Query("INSERT INTO player_data (playfab_id, kind, key, value, permission, updated_ms) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (playfab_id, kind, key) DO UPDATE SET "
              "value = excluded.value, permission = excluded.permission, updated_ms = excluded.updated_ms",
              playFabId, KindText(kind), key, value, permission, ToMilliseconds(now))
        .Run();
}

// Keys are compared exactly, but values without regard to ASCII case, as lower() is applied to
// both sides. Several players can hold the same value, so all of them are returned, the earliest
// row first.
std::vector<std::string> SandboxStore::FindDataOwners(DataKind kind, std::string_view key,
                                                      std::string_view value) {
    auto row = db_.Query("SELECT playfab_id FROM player_data WHERE kind = ?1 AND key = ?2 AND "
                         "lower(value) = lower(?3) ORDER BY seq",
                         KindText(kind), key, value);
    std::vector<std::string> owners;
    while (row.Step())
        owners.push_back(row.Text(0));
    return owners;
}

// Removing a key that is not there changes nothing. A key that is written again later gets a new
// seq and comes last in GetData.
void SandboxStore::RemoveData(std::string_view playFabId, DataKind kind, std::string_view key) {
    db_.Query("DELETE FROM player_data WHERE playfab_id = ?1 AND kind = ?2 AND key = ?3", playFabId,
              KindText(kind), key)
        .Run();
}

// An empty list of keys returns everything; the order is that in which the keys were first
// written.
TitleData SandboxStore::GetTitleData(const std::vector<std::string>& keys) {
    const std::set<std::string, std::less<>> wanted(keys.begin(), keys.end());
    auto row = db_.Query("SELECT key, value FROM title_data ORDER BY seq");
    TitleData data;
    while (row.Step()) {
        std::string key = row.Text(0);
        if (Wanted(wanted, key))
            data.emplace_back(std::move(key), row.Text(1));
    }
    return data;
}

// Keys missing from data are gone afterwards. The transaction keeps the old set if an insert fails
// halfway. The rows are new, so the order becomes that of data; for a key given twice, the last
// value wins in the first one's place.
void SandboxStore::ReplaceTitleData(const TitleData& data) {
    Database::Transaction transaction(db_);
    db_.Query("DELETE FROM title_data").Run();
    for (const auto& [key, value] : data)
        SetTitleData(key, value);
    transaction.Commit();
}

// An existing key keeps its place and only takes the new value.
void SandboxStore::SetTitleData(std::string_view key, std::string_view value) {
    db_.Query("INSERT INTO title_data (key, value) VALUES (?1, ?2) "
              "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
              key, value)
        .Run();
}

// A statistic the player has no value for is left out and not reported as 0.
std::vector<StatisticValue> SandboxStore::GetStatistics(std::string_view playFabId,
                                                        const std::vector<std::string>& names) {
    const std::set<std::string, std::less<>> wanted(names.begin(), names.end());
    auto row = db_.Query("SELECT name, value, version FROM statistics WHERE playfab_id = ?1 ORDER BY seq",
                         playFabId);
    std::vector<StatisticValue> statistics;
    while (row.Step()) {
        std::string name = row.Text(0);
        if (Wanted(wanted, name))
            statistics.push_back(StatisticValue{std::move(name), static_cast<std::int32_t>(row.Int(1)),
                                                static_cast<std::uint32_t>(row.Int(2))});
    }
    return statistics;
}

// "reached" is a running number over the whole table that orders equal values. If A gets 50 with
// number 1 and B gets 50 with number 2, A ranks first. Setting A to 50 again keeps number 1, but
// going to 60 and back to 50 gives A a higher number and puts it behind B. The version starts at 0
// and is not changed by an update.
void SandboxStore::SetStatistic(std::string_view playFabId, std::string_view name, std::int32_t value) {
    db_.Query("INSERT INTO statistics (playfab_id, name, value, version, reached) VALUES (?1, ?2, ?3, 0, "
              "(SELECT IFNULL(MAX(reached), 0) + 1 FROM statistics)) "
              "ON CONFLICT (playfab_id, name) DO UPDATE SET reached = CASE WHEN value = excluded.value "
              "THEN reached ELSE excluded.reached END, value = excluded.value",
              playFabId, name, value)
        .Run();
    // Runs after each write, even when the value is the same, so a profile that has drifted is
    // brought back in line.
    FollowInProfile(playFabId, name, value);
}

// Positions count from 0. The order is stated twice because the join need not keep that of the
// inner query.
std::vector<platform::backend::PlayerLeaderboardEntry>
SandboxStore::Leaderboard(std::string_view name, std::int32_t start, std::int32_t count) {
    // The rows skipped by the offset are read from the board's index alone; only the kept ones are
    // joined to their accounts.
    auto row =
        db_.Query("SELECT s.playfab_id, a.display_name, s.value FROM (SELECT playfab_id, value, reached "
                  "FROM statistics WHERE name = ?1 ORDER BY value DESC, reached ASC LIMIT ?2 OFFSET ?3) s "
                  "JOIN accounts a ON a.playfab_id = s.playfab_id ORDER BY s.value DESC, s.reached ASC",
                  name, static_cast<std::int64_t>(count), static_cast<std::int64_t>(start));
    std::vector<platform::backend::PlayerLeaderboardEntry> rows;
    // Numbering goes on from the offset: with start 20 the first row gets position 20, the next
    // 21.
    std::int32_t position = start;
    while (row.Step())
        rows.push_back({position++, row.Text(1), row.Text(0), static_cast<std::int32_t>(row.Int(2))});
    return rows;
}

// Counts the rows ahead of the player by the same order as Leaderboard, so the result can be used
// as a start there; the two orders must change together. For values 90, 70 and 70, the 70 reached
// later has one higher and one earlier row, which gives position 2.
std::optional<std::int32_t> SandboxStore::LeaderboardPosition(std::string_view playFabId,
                                                              std::string_view name) {
    auto own = db_.Query("SELECT value, reached FROM statistics WHERE playfab_id = ?1 AND name = ?2",
                         playFabId, name);
    // A player without a value is not on the board; that differs from position 0, the top place.
    if (!own.Step())
        return std::nullopt;
    const std::int64_t value = own.Int(0);
    const std::int64_t reached = own.Int(1);
    // Two ranges of the board's index: the higher values, then the equal ones reached earlier.
    auto higher = db_.Query("SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value > ?2", name, value);
    auto earlier =
        db_.Query("SELECT COUNT(*) FROM statistics WHERE name = ?1 AND value = ?2 AND reached < ?3", name,
                  value, reached);
    if (!higher.Step() || !earlier.Step())
        return std::nullopt;
    return static_cast<std::int32_t>(higher.Int(0) + earlier.Int(0));
}

// Keeps the copy of a statistic inside the player's JSON profile equal to the statistics table. It
// is called by SetStatistic alone, so a profile written after the statistic keeps the values it
// came with until the next SetStatistic.
void SandboxStore::FollowInProfile(std::string_view playFabId, std::string_view statistic,
                                   std::int32_t value) {
    const auto follows =
        std::find_if(std::begin(kProfileStatistics), std::end(kProfileStatistics),
                     [&](const ProfileStatistic& entry) { return entry.statistic == statistic; });
    // Most statistics have no member in the profile and end here, before any read of the player's
    // data.
    if (follows == std::end(kProfileStatistics))
        return;
    const auto stored = GetValue(playFabId, DataKind::User, kProfileKey);
    // A missing profile is not created; the value then lives in the statistics table only.
    if (!stored)
        return;
    auto profile = engine::ParseJson(stored->Value);
    if (!profile || !profile->is_object()) {
        engine::Log::Warning(
            "Sandbox store: the \"Profile\" of player {} is not a JSON record; its {} stays as "
            "it was",
            playFabId, follows->member);
        return;
    }
    (*profile)[follows->member] = value;
    // Only the value changes: the key keeps its permission, its place and its time of last change.
    db_.Query("UPDATE player_data SET value = ?4 WHERE playfab_id = ?1 AND kind = ?2 AND key = ?3", playFabId,
              KindText(DataKind::User), kProfileKey, engine::DumpJson(*profile))
        .Run();
}

// Returned in the order in which the items were added, as seq grows with each insert.
std::vector<ItemInstance> SandboxStore::GetItems(std::string_view playFabId) {
    auto row = db_.Query(std::string("SELECT ") + kItemColumns +
                             " FROM item_instances WHERE playfab_id = ?1 ORDER BY seq",
                         playFabId);
    std::vector<ItemInstance> items;
    while (row.Step())
        items.push_back(ItemFrom(row));
    return items;
}

// The player is part of the condition, so an instance that belongs to someone else is reported as
// not found.
std::optional<ItemInstance> SandboxStore::FindItem(std::string_view playFabId, std::string_view instanceId) {
    auto row = db_.Query(std::string("SELECT ") + kItemColumns +
                             " FROM item_instances WHERE playfab_id = ?1 AND instance_id = ?2",
                         playFabId, instanceId);
    if (!row.Step())
        return std::nullopt;
    return ItemFrom(row);
}

// The first seven values are bound by Query in the order listed, and the three optional ones
// follow by hand at 8 to 10. This column order differs from that of kItemColumns, so the two
// cannot be swapped. The instance id must be new across all players, or the insert fails.
void SandboxStore::AddItem(std::string_view playFabId, const ItemInstance& item) {
    auto insert = db_.Query("INSERT INTO item_instances (playfab_id, instance_id, item_id, item_class, "
                            "catalog_version, display_name, custom_data, remaining_uses, purchase_ms, "
                            "expiration_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                            playFabId, item.ItemInstanceId, item.ItemId, item.ItemClass, item.CatalogVersion,
                            item.DisplayName, CatalogRecords::CustomDataText(item.CustomData));
    BindOptional(insert, 8, item.RemainingUses, [](std::int32_t uses) { return std::int64_t(uses); });
    BindOptional(insert, 9, item.PurchaseDate, ToMilliseconds);
    BindOptional(insert, 10, item.Expiration, ToMilliseconds);
    insert.Run();
}

// Stores only custom data, remaining uses and expiration; changes to other members of item are not
// written. An unset optional clears its column. If the player has no such instance, nothing
// changes and nothing is reported.
void SandboxStore::UpdateItem(std::string_view playFabId, const ItemInstance& item) {
    auto update = db_.Query("UPDATE item_instances SET custom_data = ?3, remaining_uses = ?4, "
                            "expiration_ms = ?5 WHERE playfab_id = ?1 AND instance_id = ?2",
                            playFabId, item.ItemInstanceId, CatalogRecords::CustomDataText(item.CustomData));
    // Query has bound parameters 1 to 3, so the optional ones start at 4.
    BindOptional(update, 4, item.RemainingUses, [](std::int32_t uses) { return std::int64_t(uses); });
    BindOptional(update, 5, item.Expiration, ToMilliseconds);
    update.Run();
}

// Deletes the whole instance with whatever uses it has left; an unknown id changes nothing.
void SandboxStore::RemoveItem(std::string_view playFabId, std::string_view instanceId) {
    db_.Query("DELETE FROM item_instances WHERE playfab_id = ?1 AND instance_id = ?2", playFabId, instanceId)
        .Run();
}

// nullopt means that no balance was ever stored for the code, which a caller can tell from a
// stored amount of 0.
std::optional<StoredBalance> SandboxStore::GetBalance(std::string_view playFabId, std::string_view code) {
    auto row = db_.Query("SELECT amount, since_ms FROM currency_balances WHERE playfab_id = ?1 AND code = ?2",
                         playFabId, code);
    if (!row.Step())
        return std::nullopt;
    StoredBalance balance{row.Int(0), std::nullopt};
    // The time is optional and stays unset when the column is NULL.
    if (!row.IsNull(1))
        balance.since = FromMilliseconds(row.Int(1));
    return balance;
}

// Sets the amount and does not add to it, so a caller that changes a balance has to read it first,
// within the same transaction.
void SandboxStore::SetBalance(std::string_view playFabId, std::string_view code,
                              const StoredBalance& balance) {
    auto upsert = db_.Query("INSERT INTO currency_balances (playfab_id, code, amount, since_ms) "
                            "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (playfab_id, code) DO UPDATE SET "
                            "amount = excluded.amount, since_ms = excluded.since_ms",
                            playFabId, code, balance.amount);
    // An unset time is bound as NULL and overwrites an earlier one, since the update takes both
    // columns from the new row.
    BindOptional(upsert, 4, balance.since, ToMilliseconds);
    upsert.Run();
}

// In order of creation; a player without characters gets an empty list.
std::vector<CharacterResult> SandboxStore::GetCharacters(std::string_view playFabId) {
    auto row = db_.Query("SELECT character_id, name, type FROM characters WHERE playfab_id = ?1 ORDER BY seq",
                         playFabId);
    std::vector<CharacterResult> characters;
    while (row.Step())
        characters.push_back(CharacterResult{row.Text(0), row.Text(1), row.Text(2)});
    return characters;
}

// Finds a character only under its own player. The methods for character data below take the
// character's id alone and check no owner, so this is the lookup that ties an id to a player.
std::optional<CharacterResult> SandboxStore::FindCharacter(std::string_view playFabId,
                                                           std::string_view characterId) {
    auto row = db_.Query("SELECT character_id, name, type FROM characters WHERE playfab_id = ?1 AND "
                         "character_id = ?2",
                         playFabId, characterId);
    if (!row.Step())
        return std::nullopt;
    return CharacterResult{row.Text(0), row.Text(1), row.Text(2)};
}

// Draws the id here and returns it with the stored values, so no read is needed afterwards. Names
// are not unique: the same name twice gives two characters with different ids.
CharacterResult SandboxStore::AddCharacter(std::string_view playFabId, std::string_view name,
                                           std::string_view type) {
    CharacterResult character{PasswordHash::RandomHex(8), std::string(name), std::string(type)};
    db_.Query("INSERT INTO characters (character_id, playfab_id, name, type) VALUES (?1, ?2, ?3, ?4)",
              character.CharacterId, playFabId, name, type)
        .Run();
    return character;
}

// Filters like GetData, with an empty list of keys meaning all. The table has no permission
// column, so each record is given "Private" to fill the shared record type.
UserData SandboxStore::GetCharacterData(std::string_view characterId, DataKind kind,
                                        const std::vector<std::string>& keys) {
    const std::set<std::string, std::less<>> wanted(keys.begin(), keys.end());
    auto row = db_.Query("SELECT key, value, updated_ms FROM character_data WHERE character_id = ?1 AND "
                         "kind = ?2 ORDER BY seq",
                         characterId, KindText(kind));
    UserData data;
    while (row.Step()) {
        std::string key = row.Text(0);
        if (!Wanted(wanted, key))
            continue;
        data.emplace_back(std::move(key),
                          UserDataRecord{row.Text(1), "Private", FromMilliseconds(row.Int(2))});
    }
    return data;
}

// Gives the bare value without its time; nullopt means that the key is not stored for this kind.
std::optional<std::string> SandboxStore::GetCharacterValue(std::string_view characterId, DataKind kind,
                                                           std::string_view key) {
    auto row =
        db_.Query("SELECT value FROM character_data WHERE character_id = ?1 AND kind = ?2 AND key = ?3",
                  characterId, KindText(kind), key);
    if (!row.Step())
        return std::nullopt;
    return row.Text(0);
}

// Works like SetData without a permission: the first write fixes the key's place, and later ones
// change only value and time. The table refers to characters, so the character has to be added
// first.
void SandboxStore::SetCharacterData(std::string_view characterId, DataKind kind, std::string_view key,
                                    std::string_view value, engine::UtcTime now) {
    db_.Query(
           "INSERT INTO character_data (character_id, kind, key, value, updated_ms) VALUES (?1, ?2, ?3, ?4, "
           "?5) ON CONFLICT (character_id, kind, key) DO UPDATE SET value = excluded.value, "
           "updated_ms = excluded.updated_ms",
           characterId, KindText(kind), key, value, ToMilliseconds(now))
        .Run();
}

} // namespace sandbox
