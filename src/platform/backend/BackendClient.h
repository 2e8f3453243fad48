#pragma once

#include "platform/backend/BackendTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

// The hosted game backend as the client sees it. Every operation is asynchronous: exactly one of its
// two callbacks runs later, on the main thread (never inside the call), with the result or the error.
// Empty callbacks are allowed. A successful login stores its session in the client, and the operations
// that need a signed-in player use it; without one they fail with "NotAuthenticated".
//
// The implementation used by a run and by tests is sandbox::LocalBackend; it owns nothing of the
// caller's and may be destroyed with calls pending, whose callbacks then never run.
class BackendClient {
public:
    virtual ~BackendClient() = default;

    // Logins. createAccount makes a new account on the first login by that identity.
    virtual void LoginWithAndroidDeviceID(const std::string& androidDeviceId, bool createAccount,
                                          ResultCallback<LoginResult> onSuccess, ErrorCallback onError) = 0;
    virtual void LoginWithGoogleAccount(const std::string& serverAuthCode, bool createAccount,
                                        const LoginInfoRequest& infoRequest,
                                        ResultCallback<LoginResult> onSuccess, ErrorCallback onError) = 0;
    virtual void LoginWithEmailAddress(const std::string& email, const std::string& password,
                                       ResultCallback<LoginResult> onSuccess, ErrorCallback onError) = 0;
    virtual void LoginWithPlayFab(const std::string& username, const std::string& password,
                                  ResultCallback<LoginResult> onSuccess, ErrorCallback onError) = 0;
    virtual void LoginWithCustomID(const std::string& customId, bool createAccount,
                                   ResultCallback<LoginResult> onSuccess, ErrorCallback onError) = 0;
    virtual void LoginWithApple(const std::string& identityToken, ResultCallback<LoginResult> onSuccess,
                                ErrorCallback onError) = 0;
    virtual void LoginWithTwitch(bool createAccount, ResultCallback<LoginResult> onSuccess,
                                 ErrorCallback onError) = 0;

    virtual void RegisterPlayFabUser(const std::string& username, const std::string& password,
                                     const std::string& email, ResultCallback<RegisterResult> onSuccess,
                                     ErrorCallback onError) = 0;
    virtual void SendAccountRecoveryEmail(const std::string& email, const std::string& emailTemplateId,
                                          std::function<void()> onSuccess, ErrorCallback onError) = 0;
    // Adds a user name, an e-mail address and a password to the signed-in (guest) account.
    virtual void AddUsernamePassword(const std::string& username, const std::string& email,
                                     const std::string& password, std::function<void()> onSuccess,
                                     ErrorCallback onError) = 0;
    virtual void LinkGoogleAccount(const std::string& serverAuthCode, std::function<void()> onSuccess,
                                   ErrorCallback onError) = 0;
    virtual void GetAccountInfo(ResultCallback<UserAccountInfo> onSuccess, ErrorCallback onError) = 0;
    // Sets the name the title shows for the signed-in player. Refused ("InvalidParams") for a name
    // outside the backend's rules and ("NameNotAvailable") for one another player already shows.
    virtual void UpdateUserTitleDisplayName(const std::string& displayName,
                                            ResultCallback<UpdateUserTitleDisplayNameResult> onSuccess,
                                            ErrorCallback onError) = 0;
    // Sets the language of the profile of entity (the signed-in player's own entity) to a language code.
    // expectedVersion is the profile version the caller last knew.
    virtual void SetProfileLanguage(const EntityKey& entity, const std::string& language,
                                    std::int32_t expectedVersion, std::function<void()> onSuccess,
                                    ErrorCallback onError) = 0;

    // Player data of the signed-in player (or of playFabId when given); all keys when keys is empty.
    virtual void GetUserData(const std::vector<std::string>& keys,
                             const std::optional<std::string>& playFabId, ResultCallback<UserData> onSuccess,
                             ErrorCallback onError) = 0;
    // Data that only the backend writes.
    virtual void GetUserReadOnlyData(const std::vector<std::string>& keys, ResultCallback<UserData> onSuccess,
                                     ErrorCallback onError) = 0;
    // Writes the given keys (others stay as they are); a key with an empty value is removed.
    virtual void UpdateUserData(const std::vector<std::pair<std::string, std::string>>& data,
                                std::function<void()> onSuccess, ErrorCallback onError) = 0;
    // All title data when keys is empty.
    virtual void GetTitleData(const std::vector<std::string>& keys, ResultCallback<TitleData> onSuccess,
                              ErrorCallback onError) = 0;
    // The title's news, at most count items (1 to kMaxNewsItems), in the backend's order.
    static constexpr std::int32_t kMaxNewsItems = 100;
    virtual void GetTitleNews(std::int32_t count, ResultCallback<std::vector<TitleNewsItem>> onSuccess,
                              ErrorCallback onError) = 0;
    // The signed-in player's statistics; all of them when names is empty.
    virtual void GetPlayerStatistics(const std::vector<std::string>& names,
                                     ResultCallback<std::vector<StatisticValue>> onSuccess,
                                     ErrorCallback onError) = 0;
    // A statistic's board from startPosition (counted from 0) down, at most maxResultsCount rows (at most
    // kMaxLeaderboardRows); the highest value first, of equal values the one reached first.
    static constexpr std::int32_t kMaxLeaderboardRows = 100;
    virtual void GetLeaderboard(const std::string& statisticName, std::int32_t startPosition,
                                std::int32_t maxResultsCount,
                                ResultCallback<std::vector<PlayerLeaderboardEntry>> onSuccess,
                                ErrorCallback onError) = 0;
    // The rows of the same board around the signed-in player, the player's own row in the middle (none
    // when the player has no value of the statistic).
    virtual void GetLeaderboardAroundPlayer(const std::string& statisticName, std::int32_t maxResultsCount,
                                            ResultCallback<std::vector<PlayerLeaderboardEntry>> onSuccess,
                                            ErrorCallback onError) = 0;
    virtual void GetTime(ResultCallback<engine::UtcTime> onSuccess, ErrorCallback onError) = 0;
    // Registers this device's push-messaging token for the signed-in player; with sendConfirmation the
    // backend pushes confirmationMessage back once.
    virtual void AndroidDevicePushNotificationRegistration(const std::string& deviceToken,
                                                           bool sendConfirmation,
                                                           const std::string& confirmationMessage,
                                                           std::function<void()> onSuccess,
                                                           ErrorCallback onError) = 0;

    // The signed-in player's items and virtual-currency balances (with the regenerating currencies'
    // recharge).
    virtual void GetUserInventory(ResultCallback<GetUserInventoryResult> onSuccess,
                                  ErrorCallback onError) = 0;
    // Every item of a catalogue version, in catalogue order.
    virtual void GetCatalogItems(const std::string& catalogVersion,
                                 ResultCallback<std::vector<CatalogItem>> onSuccess,
                                 ErrorCallback onError) = 0;
    virtual void GetStoreItems(const std::string& catalogVersion, const std::string& storeId,
                               ResultCallback<GetStoreItemsResult> onSuccess, ErrorCallback onError) = 0;
    // Uses consumeCount uses of one of the player's items; an item with no uses left is removed.
    virtual void ConsumeItem(const std::string& itemInstanceId, std::int32_t consumeCount,
                             ResultCallback<ConsumeItemResult> onSuccess, ErrorCallback onError) = 0;

    // Buys one catalogue item for a virtual currency at price (the store's price when storeId is not
    // empty). The balance must cover it. Answers the granted instances: the item first, then what its
    // bundle grants.
    virtual void PurchaseItem(const std::string& catalogVersion, const std::string& itemId,
                              const std::string& virtualCurrency, std::int32_t price,
                              const std::string& storeId, ResultCallback<std::vector<ItemInstance>> onSuccess,
                              ErrorCallback onError) = 0;
    // Opens one of the player's containers of itemId in catalogVersion: takes one use of it and grants
    // what the opening draws from its contents, with that item's bundled currencies. Refused, taking
    // nothing, when the player holds no such container.
    virtual void UnlockContainerItem(const std::string& containerItemId, const std::string& catalogVersion,
                                     ResultCallback<UnlockContainerItemResult> onSuccess,
                                     ErrorCallback onError) = 0;

    // The signed-in player's characters, in the order they were created.
    virtual void GetAllUsersCharacters(ResultCallback<std::vector<CharacterResult>> onSuccess,
                                       ErrorCallback onError) = 0;
    // A character's writable data, and the data only the backend writes; all keys when keys is empty.
    // Refused ("CharacterNotFound") for a character that is not the signed-in player's.
    virtual void GetCharacterData(const std::string& characterId, const std::vector<std::string>& keys,
                                  ResultCallback<GetCharacterDataResult> onSuccess,
                                  ErrorCallback onError) = 0;
    virtual void GetCharacterReadOnlyData(const std::string& characterId,
                                          const std::vector<std::string>& keys,
                                          ResultCallback<GetCharacterDataResult> onSuccess,
                                          ErrorCallback onError) = 0;
    // Writes the given keys of the character's writable data (others stay as they are). An empty value
    // is stored as an empty text, which the game reads as a free slot.
    virtual void UpdateCharacterData(const std::string& characterId,
                                     const std::vector<std::pair<std::string, std::string>>& data,
                                     std::function<void()> onSuccess, ErrorCallback onError) = 0;

    // Legacy cloud scripts and hosted functions, by name.
    virtual void ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                                    ResultCallback<ExecuteCloudScriptResult> onSuccess,
                                    ErrorCallback onError) = 0;
    virtual void ExecuteFunction(const ExecuteFunctionRequest& request,
                                 ResultCallback<ExecuteFunctionResult> onSuccess, ErrorCallback onError) = 0;

    // ---- Groups ----
    // The groups of the title (a guild is one): members in roles ("members", "admins"), applications
    // and invitations, between groups and title player entities. The backend decides who may do what
    // and refuses the rest with an error carrying a message.
    // The group named groupName (case folded) -> its entity key; a failure means no such group.
    virtual void GetGroup(const std::string& groupName, ResultCallback<EntityKey> onSuccess,
                          ErrorCallback onError) = 0;
    // entity applies to group; with autoAcceptOutstandingInvite an invitation already there joins at once.
    virtual void ApplyToGroup(const EntityKey& group, const EntityKey& entity,
                              bool autoAcceptOutstandingInvite, std::function<void()> onSuccess,
                              ErrorCallback onError) = 0;
    // The title player entity of the account that shows displayName; a failure means no such player.
    virtual void GetTitlePlayerAccountByDisplayName(const std::string& displayName,
                                                    ResultCallback<EntityKey> onSuccess,
                                                    ErrorCallback onError) = 0;
    // group invites entity; with autoAcceptOutstandingApplication an application already there joins.
    virtual void InviteToGroup(const EntityKey& group, const EntityKey& entity,
                               bool autoAcceptOutstandingApplication, std::function<void()> onSuccess,
                               ErrorCallback onError) = 0;
    virtual void RemoveGroupApplication(const EntityKey& group, const EntityKey& entity,
                                        std::function<void()> onSuccess, ErrorCallback onError) = 0;
    virtual void RemoveMembers(const EntityKey& group, const std::vector<EntityKey>& members,
                               std::function<void()> onSuccess, ErrorCallback onError) = 0;
    virtual void ChangeMemberRole(const EntityKey& group, const std::string& originRoleId,
                                  const std::string& destinationRoleId, const std::vector<EntityKey>& members,
                                  std::function<void()> onSuccess, ErrorCallback onError) = 0;

    // The device identifier this client reports (the guest login's device id).
    virtual std::string DeviceUniqueIdentifier() const = 0;
    // Whether a login has stored a session.
    virtual bool IsSignedIn() const = 0;
};

// The backend client of the current run (set by the composition root; null when none).
BackendClient* CurrentBackend();
void SetCurrentBackend(BackendClient* client);

} // namespace platform::backend
