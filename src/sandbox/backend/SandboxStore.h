#pragma once

#include "engine/Clock.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/CurrencyRecharge.h"
#include "sandbox/backend/Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// Which of a player's three key-value stores: what the client writes, what only the backend writes
// (the client reads it), and what only the backend reads and writes (cloud functions' own state).
enum class DataKind { User, ReadOnly, Internal };

// The identities other than a user name by which an account logs in.
enum class IdentityKind { Device, Custom, Google, Apple };

struct Account {
    std::string playFabId;
    std::string entityId;
    std::string username; // empty for guest and games-service accounts
    std::string email;
    std::string passwordHash; // a PasswordHash text, empty without a password
    std::string displayName;
    engine::UtcTime created{};
};

// The sandbox's state in its SQLite database: accounts and their identities, sessions, the players'
// data, title data, statistics, item instances and currency balances. Only rows: the rules a real service
// applies live in SandboxBackend and in the cloud functions, which reach the store through FunctionContext.
//
// Every method may throw StoreError. Several calls that belong together run inside one
// Database::Transaction (SandboxBackend opens one per operation). Data and title data come back in
// the order their keys were first written. Owned by SandboxBackend; main thread only.
class SandboxStore {
public:
    // Opens (or creates) the database at path ("" for memory) and its tables. Throws StoreError.
    explicit SandboxStore(const std::string& path);

    Database& database() { return db_; }

    std::optional<Account> FindAccount(std::string_view playFabId);
    // User names and addresses are compared with ASCII case folded.
    std::optional<Account> FindAccountByUsername(std::string_view username);
    std::optional<Account> FindAccountByEmail(std::string_view email);
    // The account whose title player entity has this id.
    std::optional<Account> FindAccountByEntityId(std::string_view entityId);
    // A new account with fresh random ids (or the given player id, for seeded players whom other
    // content names) and nothing else.
    Account CreateAccount(engine::UtcTime now, std::string_view playFabId = {});
    void SetCredentials(std::string_view playFabId, std::string_view username, std::string_view email,
                        std::string_view passwordHash);
    void SetDisplayName(std::string_view playFabId, std::string_view displayName);
    // Display names are compared with ASCII case folded, as user names are.
    std::optional<Account> FindAccountByDisplayName(std::string_view displayName);

    // The account an identity belongs to.
    std::optional<std::string> FindIdentity(IdentityKind kind, std::string_view value);
    void LinkIdentity(IdentityKind kind, std::string_view value, std::string_view playFabId);
    // The account's identity of this kind, if it has one.
    std::optional<std::string> IdentityOf(std::string_view playFabId, IdentityKind kind);

    struct Session {
        std::string playFabId;
        engine::UtcTime created{};
    };
    // Sessions are kept under a digest of their ticket, so the file holds no usable ticket.
    void AddSession(std::string_view ticketDigest, std::string_view playFabId, engine::UtcTime now);
    std::optional<Session> FindSession(std::string_view ticketDigest);

    // The player's data of kind, all keys or those in keys; publicOnly leaves out the private ones.
    platform::backend::UserData GetData(std::string_view playFabId, DataKind kind,
                                        const std::vector<std::string>& keys = {}, bool publicOnly = false);
    std::optional<platform::backend::UserDataRecord> GetValue(std::string_view playFabId, DataKind kind,
                                                              std::string_view key);
    // A key keeps its place in the order when it is written again.
    void SetData(std::string_view playFabId, DataKind kind, std::string_view key, std::string_view value,
                 std::string_view permission, engine::UtcTime now);
    void RemoveData(std::string_view playFabId, DataKind kind, std::string_view key);
    // The players whose data key holds value, compared without regard to ASCII letter case.
    std::vector<std::string> FindDataOwners(DataKind kind, std::string_view key, std::string_view value);

    platform::backend::TitleData GetTitleData(const std::vector<std::string>& keys = {});
    // Replaces all title data by data, in its order.
    void ReplaceTitleData(const platform::backend::TitleData& data);
    void SetTitleData(std::string_view key, std::string_view value);

    std::vector<platform::backend::StatisticValue> GetStatistics(std::string_view playFabId,
                                                                 const std::vector<std::string>& names = {});
    // Sets the value in the statistic's current version (version 0 for a new one). Every statistic write
    // goes through here, so the player's stored "Profile" record follows "level" and "Trophies".
    void SetStatistic(std::string_view playFabId, std::string_view name, std::int32_t value);
    // The statistic's board rows from start on, at most count: the highest value first, of equal values
    // the one reached first (a write that changes the value marks when it was reached).
    std::vector<platform::backend::PlayerLeaderboardEntry>
    Leaderboard(std::string_view name, std::int32_t start, std::int32_t count);
    // The player's place on that board, counted from 0; none without the value.
    std::optional<std::int32_t> LeaderboardPosition(std::string_view playFabId, std::string_view name);

    // The player's item instances in grant order (expired ones included: the rules live above the store).
    std::vector<platform::backend::ItemInstance> GetItems(std::string_view playFabId);
    std::optional<platform::backend::ItemInstance> FindItem(std::string_view playFabId,
                                                            std::string_view instanceId);
    void AddItem(std::string_view playFabId, const platform::backend::ItemInstance& item);
    // Writes the instance's uses, expiration and custom data; it keeps its place in the grant order.
    void UpdateItem(std::string_view playFabId, const platform::backend::ItemInstance& item);
    void RemoveItem(std::string_view playFabId, std::string_view instanceId);

    // A balance as last written, absent when the player never had one of that code.
    std::optional<StoredBalance> GetBalance(std::string_view playFabId, std::string_view code);
    void SetBalance(std::string_view playFabId, std::string_view code, const StoredBalance& balance);

    // The player's characters in creation order; the one with this id if it is the player's.
    std::vector<platform::backend::CharacterResult> GetCharacters(std::string_view playFabId);
    std::optional<platform::backend::CharacterResult> FindCharacter(std::string_view playFabId,
                                                                    std::string_view characterId);
    // A new character with a fresh random id.
    platform::backend::CharacterResult AddCharacter(std::string_view playFabId, std::string_view name,
                                                    std::string_view type);
    // A character's data of kind (User or ReadOnly), all keys or those in keys, in first-written order.
    platform::backend::UserData GetCharacterData(std::string_view characterId, DataKind kind,
                                                 const std::vector<std::string>& keys = {});
    std::optional<std::string> GetCharacterValue(std::string_view characterId, DataKind kind,
                                                 std::string_view key);
    // A key keeps its place in the order when it is written again.
    void SetCharacterData(std::string_view characterId, DataKind kind, std::string_view key,
                          std::string_view value, engine::UtcTime now);

    static std::int64_t ToMilliseconds(engine::UtcTime time);
    static engine::UtcTime FromMilliseconds(std::int64_t milliseconds);

private:
    std::optional<Account> FindAccountWhere(const char* column, std::string_view value);
    void FollowInProfile(std::string_view playFabId, std::string_view statistic, std::int32_t value);

    Database db_;
};

} // namespace sandbox
