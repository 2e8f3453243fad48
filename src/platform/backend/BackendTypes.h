#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::backend {

using Json = engine::Json;

// A refusal of the backend or a failure to reach it. Transport failures carry kConnectionError.
struct BackendError {
    static constexpr int kConnectionError = 2;

    int code = 0;        // the backend's numeric error code
    std::string name;    // its name, e.g. "AccountNotFound"
    std::string message; // the text shown to the player
    // Per-field explanations, e.g. {"Password": ["Password must be between 6 and 100 characters."]}.
    std::vector<std::pair<std::string, std::vector<std::string>>> details;

    bool transport() const { return code == kConnectionError; }
    // The details as one text ("Password: Password must be ...; Username: ..."), empty without any.
    std::string DetailsText() const;

    static BackendError Connection(std::string message = "Connection error");
};

using ErrorCallback = std::function<void(const BackendError&)>;
template <class T> using ResultCallback = std::function<void(const T&)>;

struct EntityKey {
    std::string Id;
    std::string Type;
    bool operator==(const EntityKey&) const = default;
};

struct TitlePlayerInfo {
    std::string DisplayName;
    engine::UtcTime Created{};
};

// The account record of a player.
struct UserAccountInfo {
    std::string PlayFabId;
    std::string Username; // empty for guest and games-service accounts
    std::string Email;
    bool googleLinked = false;
    std::string AndroidDeviceId; // the device id of a device login, empty without one
    std::string GoogleName;      // the games-service name of a linked games account, empty without one
    TitlePlayerInfo TitleInfo;
};

// One value of a player's data, with its permission and its last change.
struct UserDataRecord {
    std::string Value;
    std::string Permission = "Private"; // "Private" or "Public"
    engine::UtcTime LastUpdated{};
};

// Player data and title data keep the order in which the backend stored the keys.
using UserData = std::vector<std::pair<std::string, UserDataRecord>>;
using TitleData = std::vector<std::pair<std::string, std::string>>;

// The value stored under exactly key (the first such entry), or null when the data does not hold it.
inline const std::string* FindValue(const UserData& data, std::string_view key) {
    for (const auto& [name, record] : data)
        if (name == key)
            return &record.Value;
    return nullptr;
}
inline const std::string* FindValue(const TitleData& data, std::string_view key) {
    for (const auto& [name, value] : data)
        if (name == key)
            return &value;
    return nullptr;
}

// One item of the title's news: its id, when it was posted, its title and its body (a text the title's
// operators write; the game may hold a record's JSON text in it).
struct TitleNewsItem {
    std::string NewsId;
    engine::UtcTime Timestamp{};
    std::string Title;
    std::string Body;
};

struct StatisticValue {
    std::string StatisticName;
    std::int32_t Value = 0;
    std::uint32_t Version = 0;
};

// One row of a statistic's leaderboard: its place counted from 0, the player's display name, id and value.
struct PlayerLeaderboardEntry {
    std::int32_t Position = 0;
    std::string DisplayName;
    std::string PlayFabId;
    std::int32_t StatValue = 0;
};

struct LoginResult {
    std::string PlayFabId;
    std::string SessionTicket;
    EntityKey entityKey;
    bool NewlyCreated = false;
    std::optional<UserAccountInfo> AccountInfo; // when the request asked for it
};

struct RegisterResult {
    std::string PlayFabId;
    std::string SessionTicket;
    std::string Username;
    EntityKey entityKey;
};

// Which combined information a login asks for.
struct LoginInfoRequest {
    bool GetUserAccountInfo = false;
};

// Which revision of the legacy scripts a call runs.
enum class RevisionSelection { Live, Latest, Specific };

struct ExecuteCloudScriptRequest {
    std::string FunctionName;
    std::optional<Json> FunctionParameter; // nothing, a text, a number or a record's JSON text
    RevisionSelection Revision = RevisionSelection::Live;
    std::int32_t SpecificRevision = 0;
    bool GeneratePlayStreamEvent = false; // have the backend record the call in the player's event stream
};

struct ScriptError {
    std::string Error;
    std::string Message;
    std::string StackTrace;
};

// A script's or function's answer. An absent FunctionResult ("no result") is not the same as a
// result that is null, false or empty.
struct ExecuteCloudScriptResult {
    std::string FunctionName;
    std::int32_t Revision = 0;
    std::optional<Json> FunctionResult;
    std::optional<ScriptError> Error;
    std::vector<std::string> Logs;
};

struct ExecuteFunctionRequest {
    std::string FunctionName;
    std::optional<Json> FunctionParameter;
    bool GeneratePlayStreamEvent = false;
};

struct ExecuteFunctionResult {
    std::string FunctionName;
    std::optional<Json> FunctionResult;
    std::optional<ScriptError> Error;
    std::int32_t ExecutionTimeMilliseconds = 0;
};

// One item a player owns, as the backend keeps it.
struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::optional<std::int32_t> RemainingUses;
    std::optional<engine::UtcTime> Expiration;
    std::optional<engine::UtcTime> PurchaseDate;
    std::vector<std::pair<std::string, std::string>> CustomData; // in stored order
    // What the purchase or opening that granted this instance gave with it, by item id (empty for an
    // instance that came on its own).
    std::vector<std::string> BundleContents;
};

// When a regenerating currency next grows, and up to where.
struct VirtualCurrencyRechargeTime {
    std::int32_t SecondsToRecharge = 0;
    engine::UtcTime RechargeTime{};
    std::int32_t RechargeMax = 0;
};

// The player's items and currency balances.
struct GetUserInventoryResult {
    std::vector<ItemInstance> Inventory;
    std::map<std::string, std::int32_t> VirtualCurrency;
    std::map<std::string, VirtualCurrencyRechargeTime> VirtualCurrencyRechargeTimes;
};

// What a bundle item grants when it is bought or opened.
struct CatalogItemBundleInfo {
    std::vector<std::string> BundledItems;
    std::vector<std::pair<std::string, std::int32_t>> BundledVirtualCurrencies;
};

// What a container item holds: each opening gives one of ItemContents.
struct CatalogItemContainerInfo {
    std::vector<std::string> ItemContents;
};

struct CatalogItemConsumableInfo {
    std::optional<std::int32_t> UsageCount;
    std::optional<std::int32_t> UsagePeriod; // seconds
};

// One item kind of a catalogue. Prices keep the order the catalogue lists them in.
struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string Description;
    std::string ItemImageUrl;
    std::vector<std::pair<std::string, std::uint32_t>> VirtualCurrencyPrices;
    std::string CustomData; // the item's own text, as a rule JSON
    std::vector<std::string> Tags;
    std::optional<CatalogItemBundleInfo> Bundle;
    std::optional<CatalogItemConsumableInfo> Consumable;
    std::optional<CatalogItemContainerInfo> Container;
    bool IsStackable = false;
    bool IsTradable = false;
};

// One offer of a store: a catalogue item at the store's own prices.
struct StoreItem {
    std::string ItemId;
    std::vector<std::pair<std::string, std::uint32_t>> VirtualCurrencyPrices;
    std::optional<Json> CustomData;
    std::optional<std::uint32_t> DisplayPosition;
};

struct GetStoreItemsResult {
    std::string CatalogVersion;
    std::string StoreId;
    std::vector<StoreItem> Store;
};

// The answer to opening a container: the instances granted, the first naming in its BundleContents what
// the opening drew, and the container instance a use was taken from.
struct UnlockContainerItemResult {
    std::vector<ItemInstance> GrantedItems;
    std::string UnlockedItemInstanceId;
    std::map<std::string, std::int32_t> VirtualCurrency; // what the opening added to each balance
};

struct ConsumeItemResult {
    std::string ItemInstanceId;
    std::int32_t RemainingUses = 0;
};

// The display name the title now shows for the player.
struct UpdateUserTitleDisplayNameResult {
    std::string DisplayName;
};

// One character of a player (the game keeps one per owned hero, named after it).
struct CharacterResult {
    std::string CharacterId;
    std::string CharacterName;
    std::string CharacterType;
};

// A character's data (writable or read-only), in the order the backend stored the keys.
struct GetCharacterDataResult {
    std::string CharacterId;
    UserData Data;
};

} // namespace platform::backend
