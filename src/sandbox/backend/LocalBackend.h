#pragma once

#include "engine/Event.h"
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/SandboxTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

class GuildGroups;
class SandboxBackend;

// The backend client of a run and of tests: it calls the sandbox backend in process, as if across a
// network. Each call is journalled at once and answered later, from a per-frame poller of the engine
// that was current at construction: never inside the call, at the first frame after the call once its
// latency (default 0: the next frame) has passed on the engine's real clock. Calls of equal latency
// answer in call order. The sandbox does the call's work only when the answer is delivered; the session
// ticket sent is the one held when the call was made.
//
// It keeps the session of the last successful login or registration. Tests can make calls fail in
// transport (FailNext), answer without a result (NoResultNext, scripts and functions) or answer late
// (DelayNext); a control names an operation ("LoginWithPlayFab", "GetUserData", ...) or, for scripts and
// functions, the function ("GrantAccess"), and is used up by the next calls of that name, which take
// their fate when they are made. A call made to fail never reaches the sandbox; one made to answer
// without a result does not run its function.
//
// Holds a reference to the sandbox, which must outlive it, and to the engine, which must too; owns
// nothing of its callers. Callbacks run on the main thread from the engine's frame. Destroying it drops the
// pending calls (their callbacks never run), removes its poller and, when it is the current backend, clears
// that.
class LocalBackend final : public platform::backend::BackendClient {
public:
    explicit LocalBackend(SandboxBackend& sandbox);
    ~LocalBackend() override;
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // ---- Test controls ----
    // Seconds between a call and its answer for calls made from now on; 0 (the default): the next frame.
    void SetLatency(double seconds);
    double latency() const { return latency_; }
    // The next times calls of name fail with BackendError::Connection. times <= 0 clears the control.
    void FailNext(std::string name, int times = 1);
    // The next times scripts or functions of name answer without a result.
    void NoResultNext(std::string name, int times = 1);
    // The next times calls of name answer after seconds instead of the set latency.
    void DelayNext(std::string name, double seconds, int times = 1);
    // Calls made and not yet answered.
    std::size_t Pending() const { return pending_.size(); }
    // The signed-in player; empty before the first login.
    const std::string& playFabId() const { return session_.playFabId; }

    // ---- platform::backend::BackendClient ----
    using LoginCallback = platform::backend::ResultCallback<platform::backend::LoginResult>;
    using ErrorCallback = platform::backend::ErrorCallback;

    void LoginWithAndroidDeviceID(const std::string& androidDeviceId, bool createAccount,
                                  LoginCallback onSuccess, ErrorCallback onError) override;
    void LoginWithGoogleAccount(const std::string& serverAuthCode, bool createAccount,
                                const platform::backend::LoginInfoRequest& infoRequest,
                                LoginCallback onSuccess, ErrorCallback onError) override;
    void LoginWithEmailAddress(const std::string& email, const std::string& password, LoginCallback onSuccess,
                               ErrorCallback onError) override;
    void LoginWithPlayFab(const std::string& username, const std::string& password, LoginCallback onSuccess,
                          ErrorCallback onError) override;
    void LoginWithCustomID(const std::string& customId, bool createAccount, LoginCallback onSuccess,
                           ErrorCallback onError) override;
    void LoginWithApple(const std::string& identityToken, LoginCallback onSuccess,
                        ErrorCallback onError) override;
    void LoginWithTwitch(bool createAccount, LoginCallback onSuccess, ErrorCallback onError) override;

    void RegisterPlayFabUser(const std::string& username, const std::string& password,
                             const std::string& email,
                             platform::backend::ResultCallback<platform::backend::RegisterResult> onSuccess,
                             ErrorCallback onError) override;
    void SendAccountRecoveryEmail(const std::string& email, const std::string& emailTemplateId,
                                  std::function<void()> onSuccess, ErrorCallback onError) override;
    void AddUsernamePassword(const std::string& username, const std::string& email,
                             const std::string& password, std::function<void()> onSuccess,
                             ErrorCallback onError) override;
    void LinkGoogleAccount(const std::string& serverAuthCode, std::function<void()> onSuccess,
                           ErrorCallback onError) override;
    void GetAccountInfo(platform::backend::ResultCallback<platform::backend::UserAccountInfo> onSuccess,
                        ErrorCallback onError) override;
    void SetProfileLanguage(const platform::backend::EntityKey& entity, const std::string& language,
                            std::int32_t expectedVersion, std::function<void()> onSuccess,
                            ErrorCallback onError) override;

    void UpdateUserTitleDisplayName(
        const std::string& displayName,
        platform::backend::ResultCallback<platform::backend::UpdateUserTitleDisplayNameResult> onSuccess,
        ErrorCallback onError) override;

    void GetUserData(const std::vector<std::string>& keys, const std::optional<std::string>& playFabId,
                     platform::backend::ResultCallback<platform::backend::UserData> onSuccess,
                     ErrorCallback onError) override;
    void GetUserReadOnlyData(const std::vector<std::string>& keys,
                             platform::backend::ResultCallback<platform::backend::UserData> onSuccess,
                             ErrorCallback onError) override;
    void UpdateUserData(const std::vector<std::pair<std::string, std::string>>& data,
                        std::function<void()> onSuccess, ErrorCallback onError) override;
    void GetTitleData(const std::vector<std::string>& keys,
                      platform::backend::ResultCallback<platform::backend::TitleData> onSuccess,
                      ErrorCallback onError) override;
    void
    GetTitleNews(std::int32_t count,
                 platform::backend::ResultCallback<std::vector<platform::backend::TitleNewsItem>> onSuccess,
                 ErrorCallback onError) override;
    void GetPlayerStatistics(
        const std::vector<std::string>& names,
        platform::backend::ResultCallback<std::vector<platform::backend::StatisticValue>> onSuccess,
        ErrorCallback onError) override;
    void GetLeaderboard(
        const std::string& statisticName, std::int32_t startPosition, std::int32_t maxResultsCount,
        platform::backend::ResultCallback<std::vector<platform::backend::PlayerLeaderboardEntry>> onSuccess,
        ErrorCallback onError) override;
    void GetLeaderboardAroundPlayer(
        const std::string& statisticName, std::int32_t maxResultsCount,
        platform::backend::ResultCallback<std::vector<platform::backend::PlayerLeaderboardEntry>> onSuccess,
        ErrorCallback onError) override;
    void GetTime(platform::backend::ResultCallback<engine::UtcTime> onSuccess,
                 ErrorCallback onError) override;
    void AndroidDevicePushNotificationRegistration(const std::string& deviceToken, bool sendConfirmation,
                                                   const std::string& confirmationMessage,
                                                   std::function<void()> onSuccess,
                                                   ErrorCallback onError) override;

    void
    GetUserInventory(platform::backend::ResultCallback<platform::backend::GetUserInventoryResult> onSuccess,
                     ErrorCallback onError) override;
    void
    GetCatalogItems(const std::string& catalogVersion,
                    platform::backend::ResultCallback<std::vector<platform::backend::CatalogItem>> onSuccess,
                    ErrorCallback onError) override;
    void GetStoreItems(const std::string& catalogVersion, const std::string& storeId,
                       platform::backend::ResultCallback<platform::backend::GetStoreItemsResult> onSuccess,
                       ErrorCallback onError) override;
    void ConsumeItem(const std::string& itemInstanceId, std::int32_t consumeCount,
                     platform::backend::ResultCallback<platform::backend::ConsumeItemResult> onSuccess,
                     ErrorCallback onError) override;
    void
    PurchaseItem(const std::string& catalogVersion, const std::string& itemId,
                 const std::string& virtualCurrency, std::int32_t price, const std::string& storeId,
                 platform::backend::ResultCallback<std::vector<platform::backend::ItemInstance>> onSuccess,
                 platform::backend::ErrorCallback onError) override;
    void UnlockContainerItem(
        const std::string& containerItemId, const std::string& catalogVersion,
        platform::backend::ResultCallback<platform::backend::UnlockContainerItemResult> onSuccess,
        ErrorCallback onError) override;

    void GetAllUsersCharacters(
        platform::backend::ResultCallback<std::vector<platform::backend::CharacterResult>> onSuccess,
        ErrorCallback onError) override;
    void
    GetCharacterData(const std::string& characterId, const std::vector<std::string>& keys,
                     platform::backend::ResultCallback<platform::backend::GetCharacterDataResult> onSuccess,
                     ErrorCallback onError) override;
    void GetCharacterReadOnlyData(
        const std::string& characterId, const std::vector<std::string>& keys,
        platform::backend::ResultCallback<platform::backend::GetCharacterDataResult> onSuccess,
        ErrorCallback onError) override;
    void UpdateCharacterData(const std::string& characterId,
                             const std::vector<std::pair<std::string, std::string>>& data,
                             std::function<void()> onSuccess, ErrorCallback onError) override;

    void ExecuteCloudScript(
        const platform::backend::ExecuteCloudScriptRequest& request,
        platform::backend::ResultCallback<platform::backend::ExecuteCloudScriptResult> onSuccess,
        ErrorCallback onError) override;
    void
    ExecuteFunction(const platform::backend::ExecuteFunctionRequest& request,
                    platform::backend::ResultCallback<platform::backend::ExecuteFunctionResult> onSuccess,
                    ErrorCallback onError) override;

    // Groups: each runs as one operation of the sandbox's guild groups (GuildGroups.h).
    void GetGroup(const std::string& groupName,
                  platform::backend::ResultCallback<platform::backend::EntityKey> onSuccess,
                  ErrorCallback onError) override;
    void ApplyToGroup(const platform::backend::EntityKey& group, const platform::backend::EntityKey& entity,
                      bool autoAcceptOutstandingInvite, std::function<void()> onSuccess,
                      ErrorCallback onError) override;
    void GetTitlePlayerAccountByDisplayName(
        const std::string& displayName,
        platform::backend::ResultCallback<platform::backend::EntityKey> onSuccess,
        ErrorCallback onError) override;
    void InviteToGroup(const platform::backend::EntityKey& group, const platform::backend::EntityKey& entity,
                       bool autoAcceptOutstandingApplication, std::function<void()> onSuccess,
                       ErrorCallback onError) override;
    void RemoveGroupApplication(const platform::backend::EntityKey& group,
                                const platform::backend::EntityKey& entity, std::function<void()> onSuccess,
                                ErrorCallback onError) override;
    void RemoveMembers(const platform::backend::EntityKey& group,
                       const std::vector<platform::backend::EntityKey>& members,
                       std::function<void()> onSuccess, ErrorCallback onError) override;
    void ChangeMemberRole(const platform::backend::EntityKey& group, const std::string& originRoleId,
                          const std::string& destinationRoleId,
                          const std::vector<platform::backend::EntityKey>& members,
                          std::function<void()> onSuccess, ErrorCallback onError) override;

    std::string DeviceUniqueIdentifier() const override;
    bool IsSignedIn() const override { return !session_.ticket.empty(); }

private:
    struct Session {
        std::string ticket;
        std::string playFabId;
        platform::backend::EntityKey entityKey;
    };

    struct Call {
        std::uint64_t id = 0;
        std::uint64_t frame = 0; // the frame the call was made in; it answers in a later one
        double dueAt = 0;        // real time of the engine clock
        std::function<void()> deliver;
    };

    // Queues a call whose work (given the session ticket of the call) runs at delivery.
    template <class T>
    void Send(const std::string& name, engine::Json argument, std::string_view operation,
              std::function<Reply<T>(const std::string& ticket)> work,
              platform::backend::ResultCallback<T> onSuccess, ErrorCallback onError);
    static platform::backend::ResultCallback<Done> Unit(std::function<void()> onSuccess);
    template <class T> Reply<T> Remember(Reply<T> reply);

    // Queues a group operation: work runs for the caller inside one sandbox transaction.
    template <class T>
    void SendGroupCall(const std::string& name, engine::Json argument,
                       std::function<Reply<T>(GuildGroups& groups)> work,
                       platform::backend::ResultCallback<T> onSuccess, ErrorCallback onError);
    static bool Take(std::map<std::string, int>& controls, const std::string& name);
    void Poll();
    bool EngineAlive() const;

    SandboxBackend& sandbox_;
    engine::Engine* engine_;
    std::uint64_t engineGeneration_;
    engine::EventToken pollToken_;
    // Cleared on destruction, so that a delivery that destroyed this object stops the loop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Session session_;
    double latency_ = 0;
    std::uint64_t nextId_ = 1;
    std::vector<Call> pending_;
    std::map<std::string, int> failNext_;
    std::map<std::string, int> noResultNext_;
    std::map<std::string, std::vector<double>> delayNext_;
};

} // namespace sandbox
