#pragma once

#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/BattleAdmission.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/FunctionRegistry.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/SandboxTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

class DocumentTransaction;
class DocumentWriter;
class PlayerInventoryStore;

struct SandboxOptions {
    std::string path;                              // the SQLite file; empty keeps everything in memory
    HashCost hashCost = HashCost::Interactive;     // tests pass HashCost::Minimum
    engine::Json content = engine::Json::object(); // sections, as SandboxContent reads them
};

// The local stand-in of the hosted game backend: accounts with their logins and links, sessions,
// players' data, read-only and internal data, title data, statistics, the server clock, and the
// registries of legacy scripts and hosted functions, with the refusals a real service gives.
//
// Every operation is synchronous and answers a Reply: the result, or a BackendError from the table of
// ErrorTable.h. Bad input is a refusal, never a crash; a failure of the SQLite file answers
// "InternalServerError". Each operation is one transaction, so a refused operation leaves nothing
// behind and two processes may share one file. The operations that need a signed-in player take the
// session ticket a login answered and refuse with "NotAuthenticated" without a valid one. Every text a
// call carries (names, passwords, addresses, display names, data keys and values, function names and
// arguments) must be valid UTF-8, else "InvalidParams"; the password logins slow guessing down
// (LoginLockout.h) and the writes of player and character data keep to the caps of DataLimits.h.
//
// Content: the "titleData" section replaces the title data at every start; accounts of the "accounts"
// section are created when no account has their user name yet (each with a "password", hashed then, or
// a ready "passwordHash", a crypto_pwhash_str text; a "playFabId" when other content names the player;
// with their user, read-only and statistic data, the
// items of their "inventory" and the extra balances of their "currencies"); "currencies", "catalogs" and
// "stores" are the title's economy (EconomyContent), read at every start; "news" holds the title's news
// items. The server clock is the current engine's calendar (engine::Engine::Current().clock().system()),
// so tests can move it.
//
// Owns its store and registries; callers own nothing of it. Main thread only; nothing calls back.
class SandboxBackend {
public:
    using LoginResult = platform::backend::LoginResult;
    using RegisterResult = platform::backend::RegisterResult;
    using UserAccountInfo = platform::backend::UserAccountInfo;
    using UserData = platform::backend::UserData;
    using TitleData = platform::backend::TitleData;
    using StatisticValue = platform::backend::StatisticValue;
    using ExecuteCloudScriptRequest = platform::backend::ExecuteCloudScriptRequest;
    using ExecuteCloudScriptResult = platform::backend::ExecuteCloudScriptResult;
    using ExecuteFunctionRequest = platform::backend::ExecuteFunctionRequest;
    using ExecuteFunctionResult = platform::backend::ExecuteFunctionResult;
    using GetUserInventoryResult = platform::backend::GetUserInventoryResult;
    using CatalogItem = platform::backend::CatalogItem;
    using GetStoreItemsResult = platform::backend::GetStoreItemsResult;
    using ConsumeItemResult = platform::backend::ConsumeItemResult;
    using CharacterResult = platform::backend::CharacterResult;
    using GetCharacterDataResult = platform::backend::GetCharacterDataResult;

    static constexpr std::chrono::hours kSessionLifetime{24};
    // The one revision of the legacy scripts the sandbox has.
    static constexpr std::int32_t kCloudScriptRevision = 1;
    static constexpr std::string_view kEntityType = "title_player_account";
    // The script error of a name nobody registered.
    static constexpr std::string_view kFunctionNotFound = "FunctionNotFound";

    // Opens the store at options.path (falling back to memory, with one error logged that names the file
    // and the cause, when the file cannot be opened, is not a database or may not be written; the file is
    // left as it is), applies the content and registers the built-in functions.
    explicit SandboxBackend(SandboxOptions options);
    ~SandboxBackend();
    SandboxBackend(const SandboxBackend&) = delete;
    SandboxBackend& operator=(const SandboxBackend&) = delete;

    // Logins. The identity routes create the account on first use when createAccount is true.
    Reply<LoginResult> LoginWithAndroidDeviceID(std::string_view deviceId, bool createAccount);
    Reply<LoginResult> LoginWithCustomID(std::string_view customId, bool createAccount);
    // The games-service code is the identity itself ("google:<code>") until the games-service stand-in
    // hands out codes of its own.
    Reply<LoginResult> LoginWithGoogleAccount(std::string_view serverAuthCode, bool createAccount,
                                              const platform::backend::LoginInfoRequest& infoRequest);
    Reply<LoginResult> LoginWithEmailAddress(std::string_view email, std::string_view password);
    Reply<LoginResult> LoginWithPlayFab(std::string_view username, std::string_view password);
    Reply<LoginResult> LoginWithApple(std::string_view identityToken);
    Reply<LoginResult> LoginWithTwitch(bool createAccount);

    Reply<RegisterResult> RegisterPlayFabUser(std::string_view username, std::string_view password,
                                              std::string_view email);
    // Answers success for any plausible address, known or not; recoveryMails() lists the requests.
    Reply<Done> SendAccountRecoveryEmail(std::string_view email, std::string_view emailTemplateId);

    Reply<Done> AddUsernamePassword(std::string_view ticket, std::string_view username,
                                    std::string_view email, std::string_view password);
    Reply<Done> LinkGoogleAccount(std::string_view ticket, std::string_view serverAuthCode);
    Reply<UserAccountInfo> GetAccountInfo(std::string_view ticket);
    // "InvalidParams" for a name outside AccountRules::ValidDisplayName, "NameNotAvailable" for one
    // another account shows (case folded); the player's own name again is accepted.
    Reply<platform::backend::UpdateUserTitleDisplayNameResult>
    UpdateUserTitleDisplayName(std::string_view ticket, std::string_view displayName);
    // The language code of the player's entity profile, kept in the internal data kProfileLanguageKey.
    // Refused ("InvalidParams") for an entity that is not the caller's, a code that is not 1 to 16
    // letters, digits or '-', and a negative expected version.
    static constexpr std::string_view kProfileLanguageKey = "Profile.Language";
    Reply<Done> SetProfileLanguage(std::string_view ticket, const platform::backend::EntityKey& entity,
                                   std::string_view language, std::int32_t expectedVersion);

    // Another player's data (playFabId given and not the caller's) holds only the keys marked "Public".
    Reply<UserData> GetUserData(std::string_view ticket, const std::vector<std::string>& keys,
                                const std::optional<std::string>& playFabId);
    Reply<UserData> GetUserReadOnlyData(std::string_view ticket, const std::vector<std::string>& keys);
    // Writes the player's own data; an empty value removes the key. Read-only data is out of its reach.
    // Refused, writing nothing, past the caps of DataLimits.h.
    Reply<Done> UpdateUserData(std::string_view ticket,
                               const std::vector<std::pair<std::string, std::string>>& data);
    Reply<TitleData> GetTitleData(std::string_view ticket, const std::vector<std::string>& keys);
    // The news of the content's "news" section (SandboxBackendNews.cpp), at most count items in the
    // section's order; a count outside 1 to kMaxNewsItems is refused ("InvalidParams").
    Reply<std::vector<platform::backend::TitleNewsItem>> GetTitleNews(std::string_view ticket,
                                                                      std::int32_t count);
    Reply<std::vector<StatisticValue>> GetPlayerStatistics(std::string_view ticket,
                                                           const std::vector<std::string>& names);
    // Boards of a statistic: the highest value first, of equal values the one reached first; a player
    // without the value is not listed. At most kMaxLeaderboardRows rows; more is refused.
    Reply<std::vector<platform::backend::PlayerLeaderboardEntry>>
    GetLeaderboard(std::string_view ticket, const std::string& statisticName, std::int32_t startPosition,
                   std::int32_t maxResultsCount);
    Reply<std::vector<platform::backend::PlayerLeaderboardEntry>>
    GetLeaderboardAroundPlayer(std::string_view ticket, const std::string& statisticName,
                               std::int32_t maxResultsCount);
    Reply<engine::UtcTime> GetTime(std::string_view ticket);
    // Keeps the device's push token for the player (in memory: the sandbox pushes nothing).
    Reply<Done> RegisterPushToken(std::string_view ticket, std::string_view deviceToken);
    bool HasPushToken(std::string_view playFabId) const {
        return pushTokens_.count(std::string(playFabId)) > 0;
    }

    // The player's live item instances in grant order, every currency's balance grown by its recharge up
    // to now, and the recharge records of the regenerating ones.
    Reply<GetUserInventoryResult> GetUserInventory(std::string_view ticket);
    // The items of a catalogue version in catalogue order; an empty list for a version there is not.
    Reply<std::vector<CatalogItem>> GetCatalogItems(std::string_view ticket, std::string_view catalogVersion);
    // "StoreNotFound" for a store the catalogue version does not have.
    Reply<GetStoreItemsResult> GetStoreItems(std::string_view ticket, std::string_view catalogVersion,
                                             std::string_view storeId);
    // "ItemNotOwned", "NoRemainingUses"; an instance whose last use goes is removed.
    Reply<ConsumeItemResult> ConsumeItem(std::string_view ticket, std::string_view itemInstanceId,
                                         std::int32_t consumeCount);

    // A purchase of one catalogue item for a virtual currency (SandboxBackendPurchase.cpp). The price is
    // the item's in that currency, or the store's when storeId is given; a price that differs, a currency
    // the item is not sold for ("InvalidParams"), a missing item ("ItemNotFound") or store
    // ("StoreNotFound") and a short balance ("InsufficientFunds") are refused, changing nothing. The
    // player gets the item and, for a bundle, its bundled currencies and items, each bundled item with
    // its own bundled currencies. A bundle whose custom data holds {"draw": "rotation"} grants one of its
    // items instead, each purchase the next in turn. Answers the granted instances, the bought item first.
    Reply<std::vector<platform::backend::ItemInstance>>
    PurchaseItem(std::string_view ticket, std::string_view catalogVersion, std::string_view itemId,
                 std::string_view virtualCurrency, std::int32_t price, std::string_view storeId);

    // Opens one of the player's containers (SandboxBackendContainer.cpp): takes one use of an instance of
    // a catalogue item with "Container" contents and grants one of them, drawn by ContainerDraw from the
    // player and the count of that container's openings, with its bundled currencies. Refused, changing
    // nothing, for an item the catalogue lacks ("ItemNotFound"), one that is no container
    // ("InvalidParams") and a container the player does not hold ("ItemNotOwned"). Answers the drawn
    // item's instance, its BundleContents naming the drawn id, and the currencies it added.
    Reply<platform::backend::UnlockContainerItemResult> UnlockContainerItem(std::string_view ticket,
                                                                            std::string_view containerItemId,
                                                                            std::string_view catalogVersion);
    // Which of contents items the player's opening-th opening (counted from 0) of a container draws.
    static std::size_t ContainerDraw(std::string_view playFabId, std::uint64_t opening, std::size_t contents);

    // The player's characters, and their data. A character that is not the caller's is refused with
    // "CharacterNotFound"; UpdateCharacterData refuses an empty key ("InvalidParams") and keeps an empty
    // value as an empty text. The read-only data is written only by the cloud functions.
    Reply<std::vector<CharacterResult>> GetAllUsersCharacters(std::string_view ticket);
    Reply<GetCharacterDataResult> GetCharacterData(std::string_view ticket, std::string_view characterId,
                                                   const std::vector<std::string>& keys);
    Reply<GetCharacterDataResult> GetCharacterReadOnlyData(std::string_view ticket,
                                                           std::string_view characterId,
                                                           const std::vector<std::string>& keys);
    Reply<Done> UpdateCharacterData(std::string_view ticket, std::string_view characterId,
                                    const std::vector<std::pair<std::string, std::string>>& data);

    // A name nobody registered answers a script error (kFunctionNotFound) inside a successful reply, as
    // a failing script does; a script error undoes the handler's writes.
    Reply<ExecuteCloudScriptResult> ExecuteCloudScript(std::string_view ticket,
                                                       const ExecuteCloudScriptRequest& request);
    Reply<ExecuteFunctionResult> ExecuteFunction(std::string_view ticket,
                                                 const ExecuteFunctionRequest& request);

    // Later areas add their scripts and functions here; a second registration of a name replaces it.
    void RegisterCloudScript(std::string name, FunctionHandler handler);
    void RegisterFunction(std::string name, FunctionHandler handler);

    // The player of a valid session ticket (the game-server stand-in checks tickets with it).
    std::optional<std::string> PlayerOfSession(std::string_view ticket);

    // The shared documents, handed over by the composition root (which owns them and keeps them for the
    // backend's life); null until then. The functions write them through their FunctionContext.
    // The guilds of the content's "guilds" section are seeded then, with their documents.
    void SetDocuments(DocumentWriter* documents);
    // The admission table of battles ("StartGameDev" and the game server's next levels); later areas
    // and tests add their game modes' rows here.
    BattleAdmission& admission() { return admission_; }
    DocumentWriter* documents() const { return documents_; }
    // Runs work for playerId as a function of theirs runs (the other stand-ins' writes, such as the game
    // server's): one transaction of the store and the documents, kept only when work answers without a
    // script error. A failing store answers a script error.
    FunctionOutcome RunAs(const std::string& playerId, const FunctionHandler& work);

    // Direct access for tests and the other stand-ins; use outside of an operation.
    SandboxStore& store() { return *store_; }
    const std::vector<RecoveryMail>& recoveryMails() const { return recoveryMails_; }
    const std::vector<PlayStreamEvent>& playStreamEvents() const { return playStreamEvents_; }
    const engine::Json& content() const { return content_; }
    const EconomyContent& economy() const { return economy_; }
    HashCost hashCost() const { return hashCost_; }
    // False when the file could not be opened and the sandbox keeps its state in memory.
    bool durable() const { return durable_; }

    // The server clock.
    static engine::UtcTime Now();

private:
    std::map<std::string, std::string> pushTokens_;
    template <class T, class Work> Reply<T> Run(std::string_view operation, Work&& work);
    Reply<std::string> Authenticate(std::string_view ticket);
    Reply<LoginResult> LoginWithIdentity(IdentityKind kind, std::string_view identity, bool createAccount,
                                         bool withAccountInfo = false);
    // A password login to the account findAccount names, under the lock-out of LoginLockout.h.
    Reply<LoginResult> LoginWithPassword(std::string_view operation,
                                         const std::function<std::optional<Account>()>& findAccount,
                                         std::string_view password, BackendError wrongPassword);
    LoginResult StartSession(const Account& account, bool newlyCreated, bool withAccountInfo);
    UserAccountInfo AccountInfoOf(const Account& account);
    template <class Result>
    Result Dispatch(const FunctionHandler* handler, const std::string& playFabId, const std::string& name,
                    const std::optional<engine::Json>& argument, DocumentTransaction* documents);
    // The documents of one operation; none without a document store.
    std::unique_ptr<DocumentTransaction> OpenDocuments();
    void RecordEvent(const std::string& playFabId, const std::string& name,
                     const std::optional<engine::Json>& argument);

    Reply<GetCharacterDataResult> ReadCharacterData(std::string_view operation, std::string_view ticket,
                                                    std::string_view characterId, DataKind kind,
                                                    const std::vector<std::string>& keys);
    void ApplyContent();
    // Reads the content's "news" into news_; an item that does not read is logged and left out.
    void ApplyNews();
    void SeedAccount(const engine::Json& seed);
    void SeedInventory(const engine::Json& seed, PlayerInventoryStore inventory, const std::string& username);

    std::unique_ptr<SandboxStore> store_;
    DocumentWriter* documents_ = nullptr;
    BattleAdmission admission_;
    HashCost hashCost_;
    bool durable_ = false;
    engine::Json content_;
    EconomyContent economy_;
    FunctionRegistry cloudScripts_;
    FunctionRegistry functions_;
    std::vector<RecoveryMail> recoveryMails_;
    std::vector<PlayStreamEvent> playStreamEvents_;
    std::vector<platform::backend::TitleNewsItem> news_;
};

} // namespace sandbox
