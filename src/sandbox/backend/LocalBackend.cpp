/*
 * Plays the game's backend client against a sandbox in the same process, with the timing of a
 * remote service. An operation packs its arguments into a closure and hands it to Send, which
 * journals the call and queues it in pending_; Poll, run by the engine's pollers, later executes
 * the closure on the sandbox and calls back with the reply or the error. A successful login or
 * registration replaces session_, whose ticket is copied into the calls sent after it. Group
 * operations take the same route through SendGroupCall, which adds a transaction. The latency,
 * failure, delay and no-result controls are read when a call is sent, so they must be set
 * beforehand.
 */
#include "sandbox/backend/LocalBackend.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "sandbox/backend/BackendJournal.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/SandboxBackend.h"

#include <utility>

namespace sandbox {

using engine::Json;
using namespace platform::backend;

namespace {

// Stands in the journaled arguments where a password, code or token would be; the real value
// travels in the closure alone.
Json Secret() {
    return BackendJournal::Secret();
}

// A call without a parameter is journaled with JSON null, so the entry still has an argument.
Json ParameterJson(const std::optional<Json>& parameter) {
    return parameter ? *parameter : Json(nullptr);
}

} // namespace

// Needs a current engine. Its generation is remembered beside the pointer, because a later engine
// could be created at the same address.
LocalBackend::LocalBackend(SandboxBackend& sandbox)
    : sandbox_(sandbox), engine_(&engine::Engine::Current()), engineGeneration_(engine_->generation()) {
    // The poller holds a bare pointer to this object, which is why the destructor has to remove it
    // while the engine still lives.
    pollToken_ = engine_->pollers.Add([this] { Poll(); });
}

// Clears the shared flag first, so a Poll that is running further up the stack learns that its
// object is gone. Calls still waiting are dropped without a callback.
LocalBackend::~LocalBackend() {
    *alive_ = false;
    // With the engine gone or replaced, the token means nothing to the current one, so nothing is
    // removed.
    if (EngineAlive()) {
        engine_->pollers.Remove(pollToken_);
        // A backend that was made current in the meantime stays in place.
        if (CurrentBackend() == this)
            SetCurrentBackend(nullptr);
    }
}

// engine_ comes from a reference and is not null, so a missing current engine already fails the
// first comparison and is not dereferenced.
bool LocalBackend::EngineAlive() const {
    engine::Engine* current = engine::Engine::CurrentOrNull();
    return current == engine_ && current->generation() == engineGeneration_;
}

// Seconds for calls sent from now on; a call already queued keeps the due time it was given. Zero,
// negative and NaN values mean no latency.
void LocalBackend::SetLatency(double seconds) {
    latency_ = seconds > 0 ? seconds : 0;
}

// Makes the next calls of that name end in a connection error. The count replaces an earlier one
// instead of adding to it, and zero or less clears it. The name is the one passed to Send, which
// for scripts and functions is the function's own name.
void LocalBackend::FailNext(std::string name, int times) {
    if (times <= 0)
        failNext_.erase(name);
    else
        failNext_[std::move(name)] = times;
}

// Lets the next calls of a script or function answer successfully but without a result.
// ExecuteCloudScript and ExecuteFunction read this control, under the function's name; other
// operations ignore it.
void LocalBackend::NoResultNext(std::string name, int times) {
    if (times <= 0)
        noResultNext_.erase(name);
    else
        noResultNext_[std::move(name)] = times;
}

// Gives the next calls of that name their own delay. It replaces the general latency instead of
// adding to it, so a delay of 0 makes a call quick even when SetLatency is high.
void LocalBackend::DelayNext(std::string name, double seconds, int times) {
    if (times <= 0) {
        delayNext_.erase(name);
        return;
    }
    // One entry for each call to come: 3 times at 0.5 seconds stores three values of 0.5, and Send
    // removes one per call. A previous list under the name is overwritten.
    delayNext_[std::move(name)] =
        std::vector<double>(static_cast<std::size_t>(times), seconds > 0 ? seconds : 0);
}

// Uses up one count of a control and tells whether there was one. With a count of 2 the first call
// leaves 1, the second reaches 0 and erases the entry, and the third finds nothing.
bool LocalBackend::Take(std::map<std::string, int>& controls, const std::string& name) {
    const auto found = controls.find(name);
    if (found == controls.end())
        return false;
    // Erasing at zero keeps a used-up control from matching the next call.
    if (--found->second <= 0)
        controls.erase(found);
    return true;
}

// Empty once the engine this client was made with is gone, since the application object belongs to
// that engine.
std::string LocalBackend::DeviceUniqueIdentifier() const {
    return EngineAlive() ? engine_->application().deviceUniqueIdentifier : std::string();
}

// The single way into the queue. It journals the call, settles its delay and failure, and stores a
// closure; the sandbox is not touched until Poll delivers it. That is why work must own copies of
// its arguments: the caller's references may be dead by then.
template <class T>
void LocalBackend::Send(const std::string& name, Json argument, std::string_view operation,
                        std::function<Reply<T>(const std::string& ticket)> work, ResultCallback<T> onSuccess,
                        ErrorCallback onError) {
    BackendJournal::WriteCall(name, argument, operation);

    double latency = latency_;
    // A delay set for this name wins over the general latency. The entries of one list are equal,
    // so taking from the back does not change the order.
    if (const auto delay = delayNext_.find(name); delay != delayNext_.end()) {
        latency = delay->second.back();
        delay->second.pop_back();
        if (delay->second.empty())
            delayNext_.erase(delay);
    }
    // Counted down at sending, so the failure hits the calls in the order they were made, even if
    // different delays make them arrive in another order.
    const bool fail = Take(failNext_, name);

    Call call;
    call.id = nextId_++;
    // Poll demands a later frame than this one, so even a call without latency does not call back
    // in the frame it was sent.
    call.frame = engine_->clock().frameCount();
    call.dueAt = engine_->clock().realtimeSinceStartup() + latency;
    // The ticket is copied now. A call sent before a login was delivered keeps the old ticket,
    // even if the login is delivered first.
    call.deliver = [name, fail, ticket = session_.ticket, work = std::move(work),
                    onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        // The simulated connection error comes before the work runs, so the sandbox stays
        // unchanged, and a login failed this way leaves the session as it was.
        if (fail) {
            const BackendError error = BackendError::Connection();
            BackendJournal::WriteError(name, error);
            if (onError)
                onError(error);
            return;
        }
        // The operation takes effect here, at delivery. Two calls with different delays therefore
        // change the sandbox in the order they fall due, not in the order they were sent.
        const Reply<T> reply = work(ticket);
        if (reply.ok()) {
            // Journaled before the callback, so that calls the callback sends appear after this
            // reply. Both callbacks may be empty.
            BackendJournal::WriteReply(name, BackendJournal::ReplyFields(reply.value()));
            if (onSuccess)
                onSuccess(reply.value());
        } else {
            BackendJournal::WriteError(name, reply.error());
            if (onError)
                onError(reply.error());
        }
    };
    pending_.push_back(std::move(call));
}

// Delivers what is due, one call at a time, and searches the queue again after each delivery
// because a callback may have sent new calls or destroyed this client.
void LocalBackend::Poll() {
    // A copy of the shared pointer keeps the flag readable after the client itself is destroyed.
    const std::shared_ptr<bool> alive = alive_;
    const engine::Clock& clock = engine_->clock();
    while (true) {
        // The earliest due of the calls that are ready; ties go to the earlier call.
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            // A call sent by a callback carries the current frame number and is not ready yet, so
            // the loop ends even if each callback sends another call. The epsilon lets a call
            // through whose due time lies a rounding error ahead of the clock.
            const bool ready = it->frame < clock.frameCount() &&
                               it->dueAt <= clock.realtimeSinceStartup() + engine::kTimeEpsilon;
            // The strict comparison keeps the earlier entry on a tie: for due times 2.0, 1.5 and
            // 1.5 the second entry is taken first.
            if (ready && (next == pending_.end() || it->dueAt < next->dueAt))
                next = it;
        }
        if (next == pending_.end())
            return;
        // Moved out and erased before delivery, because the callback may add to pending_ through
        // Send, after which the iterator could no longer be used.
        Call call = std::move(*next);
        pending_.erase(next);
        call.deliver();
        if (!*alive)
            return; // the delivery destroyed this client
    }
}

// Adapts a callback without arguments to one that takes Done. An empty callback must stay empty:
// wrapped in a lambda it would pass Send's test and then throw when called.
ResultCallback<Done> LocalBackend::Unit(std::function<void()> onSuccess) {
    if (!onSuccess)
        return {};
    return [onSuccess = std::move(onSuccess)](const Done&) { onSuccess(); };
}

// Replaces the whole session after a successful login and hands the reply on. It runs inside the
// work, before onSuccess, so calls sent from that callback already carry the new ticket. A refused
// login leaves the earlier session in force.
template <class T> Reply<T> LocalBackend::Remember(Reply<T> reply) {
    if (reply.ok())
        session_ = Session{reply.value().SessionTicket, reply.value().PlayFabId, reply.value().entityKey};
    return reply;
}

// ---- Logins ----

void LocalBackend::LoginWithAndroidDeviceID(const std::string& androidDeviceId, bool createAccount,
                                            LoginCallback onSuccess, ErrorCallback onError) {
    // Logins ignore the ticket that Send passes to the work, since they are what creates a
    // session. The empty operation is what calls other than scripts, functions and groups hand to
    // the journal.
    Send<LoginResult>(
        "LoginWithAndroidDeviceID", {{"AndroidDeviceId", androidDeviceId}, {"CreateAccount", createAccount}},
        {},
        [this, androidDeviceId, createAccount](const std::string&) {
            return Remember(sandbox_.LoginWithAndroidDeviceID(androidDeviceId, createAccount));
        },
        std::move(onSuccess), std::move(onError));
}

// The authorization code is captured for the sandbox, while the journal shows the placeholder. Of
// infoRequest the journal names the account info flag, and the sandbox receives the whole record.
void LocalBackend::LoginWithGoogleAccount(const std::string& serverAuthCode, bool createAccount,
                                          const LoginInfoRequest& infoRequest, LoginCallback onSuccess,
                                          ErrorCallback onError) {
    Send<LoginResult>(
        "LoginWithGoogleAccount",
        {{"ServerAuthCode", Secret()},
         {"CreateAccount", createAccount},
         {"InfoRequestParameters", {{"GetUserAccountInfo", infoRequest.GetUserAccountInfo}}}},
        {},
        [this, serverAuthCode, createAccount, infoRequest](const std::string&) {
            return Remember(sandbox_.LoginWithGoogleAccount(serverAuthCode, createAccount, infoRequest));
        },
        std::move(onSuccess), std::move(onError));
}

// The address is journaled as given and the password is not.
void LocalBackend::LoginWithEmailAddress(const std::string& email, const std::string& password,
                                         LoginCallback onSuccess, ErrorCallback onError) {
    Send<LoginResult>(
        "LoginWithEmailAddress", {{"Email", email}, {"Password", Secret()}}, {},
        [this, email, password](const std::string&) {
            return Remember(sandbox_.LoginWithEmailAddress(email, password));
        },
        std::move(onSuccess), std::move(onError));
}

// Signs in by user name instead of the address; the password is again kept out of the journal.
void LocalBackend::LoginWithPlayFab(const std::string& username, const std::string& password,
                                    LoginCallback onSuccess, ErrorCallback onError) {
    Send<LoginResult>(
        "LoginWithPlayFab", {{"Username", username}, {"Password", Secret()}}, {},
        [this, username, password](const std::string&) {
            return Remember(sandbox_.LoginWithPlayFab(username, password));
        },
        std::move(onSuccess), std::move(onError));
}

// The custom id is journaled in clear, as the Android device id is.
void LocalBackend::LoginWithCustomID(const std::string& customId, bool createAccount, LoginCallback onSuccess,
                                     ErrorCallback onError) {
    Send<LoginResult>(
        "LoginWithCustomID", {{"CustomId", customId}, {"CreateAccount", createAccount}}, {},
        [this, customId, createAccount](const std::string&) {
            return Remember(sandbox_.LoginWithCustomID(customId, createAccount));
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackend::LoginWithApple(const std::string& identityToken, LoginCallback onSuccess,
                                  ErrorCallback onError) {
    // An empty token is journaled as empty text instead of the placeholder, so the journal tells a
    // login without a token from one that had one.
    Send<LoginResult>(
        "LoginWithApple", {{"IdentityToken", identityToken.empty() ? Json("") : Secret()}}, {},
        [this, identityToken](const std::string&) {
            return Remember(sandbox_.LoginWithApple(identityToken));
        },
        std::move(onSuccess), std::move(onError));
}

// Takes no credential, so the journal shows the account creation flag alone.
void LocalBackend::LoginWithTwitch(bool createAccount, LoginCallback onSuccess, ErrorCallback onError) {
    Send<LoginResult>(
        "LoginWithTwitch", {{"CreateAccount", createAccount}}, {},
        [this, createAccount](const std::string&) {
            return Remember(sandbox_.LoginWithTwitch(createAccount));
        },
        std::move(onSuccess), std::move(onError));
}

// ---- Registration and linking ----

void LocalBackend::RegisterPlayFabUser(const std::string& username, const std::string& password,
                                       const std::string& email, ResultCallback<RegisterResult> onSuccess,
                                       ErrorCallback onError) {
    // Passes through Remember like a login, so a successful registration also signs the new user
    // in. The sandbox takes the password before the email here, and since these are all strings a
    // swap would still compile.
    Send<RegisterResult>(
        "RegisterPlayFabUser", {{"Username", username}, {"Email", email}, {"Password", Secret()}}, {},
        [this, username, password, email](const std::string&) {
            return Remember(sandbox_.RegisterPlayFabUser(username, password, email));
        },
        std::move(onSuccess), std::move(onError));
}

// Works without a session: the ticket is ignored, so a player who cannot sign in is able to ask
// for the mail.
void LocalBackend::SendAccountRecoveryEmail(const std::string& email, const std::string& emailTemplateId,
                                            std::function<void()> onSuccess, ErrorCallback onError) {
    Send<Done>(
        "SendAccountRecoveryEmail", {{"Email", email}, {"EmailTemplateId", emailTemplateId}}, {},
        [this, email, emailTemplateId](const std::string&) {
            return sandbox_.SendAccountRecoveryEmail(email, emailTemplateId);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// Adds credentials to the player of the ticket and leaves session_ untouched. The order is
// username, email, password, unlike RegisterPlayFabUser, and the compiler would not notice a
// mix-up.
void LocalBackend::AddUsernamePassword(const std::string& username, const std::string& email,
                                       const std::string& password, std::function<void()> onSuccess,
                                       ErrorCallback onError) {
    Send<Done>(
        "AddUsernamePassword", {{"Username", username}, {"Email", email}, {"Password", Secret()}}, {},
        [this, username, email, password](const std::string& ticket) {
            return sandbox_.AddUsernamePassword(ticket, username, email, password);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// Needs the ticket, unlike the Google login, because the code is tied to the player already signed
// in. The session does not change.
void LocalBackend::LinkGoogleAccount(const std::string& serverAuthCode, std::function<void()> onSuccess,
                                     ErrorCallback onError) {
    Send<Done>(
        "LinkGoogleAccount", {{"ServerAuthCode", Secret()}}, {},
        [this, serverAuthCode](const std::string& ticket) {
            return sandbox_.LinkGoogleAccount(ticket, serverAuthCode);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// The request has no arguments, so an empty object is journaled; the ticket tells the sandbox
// whose account is meant.
void LocalBackend::GetAccountInfo(ResultCallback<UserAccountInfo> onSuccess, ErrorCallback onError) {
    Send<UserAccountInfo>(
        "GetAccountInfo", Json::object(), {},
        [this](const std::string& ticket) { return sandbox_.GetAccountInfo(ticket); }, std::move(onSuccess),
        std::move(onError));
}

// The name goes on unchecked, and a refusal by the sandbox arrives through onError like other
// errors.
void LocalBackend::UpdateUserTitleDisplayName(const std::string& displayName,
                                              ResultCallback<UpdateUserTitleDisplayNameResult> onSuccess,
                                              ErrorCallback onError) {
    Send<UpdateUserTitleDisplayNameResult>(
        "UpdateUserTitleDisplayName", {{"DisplayName", displayName}}, {},
        [this, displayName](const std::string& ticket) {
            return sandbox_.UpdateUserTitleDisplayName(ticket, displayName);
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackend::SetProfileLanguage(const platform::backend::EntityKey& entity, const std::string& language,
                                      std::int32_t expectedVersion, std::function<void()> onSuccess,
                                      ErrorCallback onError) {
    // The entity is written out by hand because KeyJson is defined further down. The expected
    // version is passed on as given, and comparing it is left to the sandbox.
    Send<Done>(
        "SetProfileLanguage",
        {{"Entity", {{"Id", entity.Id}, {"Type", entity.Type}}},
         {"Language", language},
         {"ExpectedVersion", expectedVersion}},
        {},
        [this, entity, language, expectedVersion](const std::string& ticket) {
            return sandbox_.SetProfileLanguage(ticket, entity, language, expectedVersion);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// ---- Data ----

void LocalBackend::GetUserData(const std::vector<std::string>& keys,
                               const std::optional<std::string>& playFabId,
                               ResultCallback<UserData> onSuccess, ErrorCallback onError) {
    Json argument = {{"Keys", BackendJournal::KeysJson(keys)}};
    // Added when a player id was given, so the journal distinguishes a request that names a player
    // from one that does not.
    if (playFabId)
        argument["PlayFabId"] = *playFabId;
    Send<UserData>(
        "GetUserData", std::move(argument), {},
        [this, keys, playFabId](const std::string& ticket) {
            return sandbox_.GetUserData(ticket, keys, playFabId);
        },
        std::move(onSuccess), std::move(onError));
}

// Takes no player id, unlike GetUserData, so the ticket alone decides whose data is read.
void LocalBackend::GetUserReadOnlyData(const std::vector<std::string>& keys,
                                       ResultCallback<UserData> onSuccess, ErrorCallback onError) {
    Send<UserData>(
        "GetUserReadOnlyData", {{"Keys", BackendJournal::KeysJson(keys)}}, {},
        [this, keys](const std::string& ticket) { return sandbox_.GetUserReadOnlyData(ticket, keys); },
        std::move(onSuccess), std::move(onError));
}

void LocalBackend::UpdateUserData(const std::vector<std::pair<std::string, std::string>>& data,
                                  std::function<void()> onSuccess, ErrorCallback onError) {
    // A JSON copy for the journal. A key given twice shows its last value there, while the sandbox
    // receives the original list with both pairs in their order.
    Json written = Json::object();
    for (const auto& [key, value] : data)
        written[key] = value;
    // written is moved into the journal's argument and data is captured on its own, so the work
    // does not depend on the moved object.
    Send<Done>(
        "UpdateUserData", {{"Data", std::move(written)}}, {},
        [this, data](const std::string& ticket) { return sandbox_.UpdateUserData(ticket, data); },
        Unit(std::move(onSuccess)), std::move(onError));
}

// Sends the ticket along although title data belongs to no player, which leaves it to the sandbox
// to refuse a call without a session.
void LocalBackend::GetTitleData(const std::vector<std::string>& keys, ResultCallback<TitleData> onSuccess,
                                ErrorCallback onError) {
    Send<TitleData>(
        "GetTitleData", {{"Keys", BackendJournal::KeysJson(keys)}}, {},
        [this, keys](const std::string& ticket) { return sandbox_.GetTitleData(ticket, keys); },
        std::move(onSuccess), std::move(onError));
}

// The count is handed on as it is; no limit is applied on this side.
void LocalBackend::GetTitleNews(std::int32_t count, ResultCallback<std::vector<TitleNewsItem>> onSuccess,
                                ErrorCallback onError) {
    Send<std::vector<TitleNewsItem>>(
        "GetTitleNews", {{"Count", count}}, {},
        [this, count](const std::string& ticket) { return sandbox_.GetTitleNews(ticket, count); },
        std::move(onSuccess), std::move(onError));
}

// The names are copied into the closure, so the caller's list may change or vanish before
// delivery.
void LocalBackend::GetPlayerStatistics(const std::vector<std::string>& names,
                                       ResultCallback<std::vector<StatisticValue>> onSuccess,
                                       ErrorCallback onError) {
    Send<std::vector<StatisticValue>>(
        "GetPlayerStatistics", {{"StatisticNames", BackendJournal::KeysJson(names)}}, {},
        [this, names](const std::string& ticket) { return sandbox_.GetPlayerStatistics(ticket, names); },
        std::move(onSuccess), std::move(onError));
}

// The start position and the result count go to the sandbox unchecked, so a range that is out of
// bounds is its affair.
void LocalBackend::GetLeaderboard(const std::string& statisticName, std::int32_t startPosition,
                                  std::int32_t maxResultsCount,
                                  ResultCallback<std::vector<PlayerLeaderboardEntry>> onSuccess,
                                  ErrorCallback onError) {
    Send<std::vector<PlayerLeaderboardEntry>>(
        "GetLeaderboard",
        {{"StatisticName", statisticName},
         {"StartPosition", startPosition},
         {"MaxResultsCount", maxResultsCount}},
        {},
        [this, statisticName, startPosition, maxResultsCount](const std::string& ticket) {
            return sandbox_.GetLeaderboard(ticket, statisticName, startPosition, maxResultsCount);
        },
        std::move(onSuccess), std::move(onError));
}

// Has no start position: the ticket identifies the player around whom the entries are chosen.
void LocalBackend::GetLeaderboardAroundPlayer(const std::string& statisticName, std::int32_t maxResultsCount,
                                              ResultCallback<std::vector<PlayerLeaderboardEntry>> onSuccess,
                                              ErrorCallback onError) {
    Send<std::vector<PlayerLeaderboardEntry>>(
        "GetLeaderboardAroundPlayer",
        {{"StatisticName", statisticName}, {"MaxResultsCount", maxResultsCount}}, {},
        [this, statisticName, maxResultsCount](const std::string& ticket) {
            return sandbox_.GetLeaderboardAroundPlayer(ticket, statisticName, maxResultsCount);
        },
        std::move(onSuccess), std::move(onError));
}

// The sandbox is asked at delivery, so the answer is the time after the latency has passed, not
// the moment the call was made.
void LocalBackend::GetTime(ResultCallback<engine::UtcTime> onSuccess, ErrorCallback onError) {
    Send<engine::UtcTime>(
        "GetTime", Json::object(), {}, [this](const std::string& ticket) { return sandbox_.GetTime(ticket); },
        std::move(onSuccess), std::move(onError));
}

// The confirmation flag and message are recorded in the journal, but the sandbox is given just the
// token.
void LocalBackend::AndroidDevicePushNotificationRegistration(const std::string& deviceToken,
                                                             bool sendConfirmation,
                                                             const std::string& confirmationMessage,
                                                             std::function<void()> onSuccess,
                                                             ErrorCallback onError) {
    // The device token is the device's address for pushes: never journaled.
    Send<Done>(
        "AndroidDevicePushNotificationRegistration",
        {{"DeviceToken", "***"},
         {"SendPushNotificationConfirmation", sendConfirmation},
         {"ConfirmationMessage", confirmationMessage}},
        {},
        [this, deviceToken](const std::string& ticket) {
            return sandbox_.RegisterPushToken(ticket, deviceToken);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// ---- Inventory, catalogues and stores ----

void LocalBackend::GetUserInventory(ResultCallback<GetUserInventoryResult> onSuccess, ErrorCallback onError) {
    // Reads the inventory at delivery, so it includes what calls delivered earlier have granted or
    // taken, even those sent later.
    Send<GetUserInventoryResult>(
        "GetUserInventory", Json::object(), {},
        [this](const std::string& ticket) { return sandbox_.GetUserInventory(ticket); }, std::move(onSuccess),
        std::move(onError));
}

// The catalogue version chooses the catalogue; the ticket is passed on with it.
void LocalBackend::GetCatalogItems(const std::string& catalogVersion,
                                   ResultCallback<std::vector<CatalogItem>> onSuccess,
                                   ErrorCallback onError) {
    Send<std::vector<CatalogItem>>(
        "GetCatalogItems", {{"CatalogVersion", catalogVersion}}, {},
        [this, catalogVersion](const std::string& ticket) {
            return sandbox_.GetCatalogItems(ticket, catalogVersion);
        },
        std::move(onSuccess), std::move(onError));
}

// A store is named by catalogue version and store id together, so both are journaled and passed
// on.
void LocalBackend::GetStoreItems(const std::string& catalogVersion, const std::string& storeId,
                                 ResultCallback<GetStoreItemsResult> onSuccess, ErrorCallback onError) {
    Send<GetStoreItemsResult>(
        "GetStoreItems", {{"CatalogVersion", catalogVersion}, {"StoreId", storeId}}, {},
        [this, catalogVersion, storeId](const std::string& ticket) {
            return sandbox_.GetStoreItems(ticket, catalogVersion, storeId);
        },
        std::move(onSuccess), std::move(onError));
}

// Addresses one owned instance by its instance id, not by the catalogue's item id. The count is
// not checked here.
void LocalBackend::ConsumeItem(const std::string& itemInstanceId, std::int32_t consumeCount,
                               ResultCallback<ConsumeItemResult> onSuccess, ErrorCallback onError) {
    Send<ConsumeItemResult>(
        "ConsumeItem", {{"ItemInstanceId", itemInstanceId}, {"ConsumeCount", consumeCount}}, {},
        [this, itemInstanceId, consumeCount](const std::string& ticket) {
            return sandbox_.ConsumeItem(ticket, itemInstanceId, consumeCount);
        },
        std::move(onSuccess), std::move(onError));
}

// Currency and price are what the caller expects to pay; this side does not compare them with the
// catalogue or the store.
void LocalBackend::PurchaseItem(const std::string& catalogVersion, const std::string& itemId,
                                const std::string& virtualCurrency, std::int32_t price,
                                const std::string& storeId,
                                ResultCallback<std::vector<ItemInstance>> onSuccess, ErrorCallback onError) {
    Send<std::vector<ItemInstance>>(
        "PurchaseItem",
        {{"CatalogVersion", catalogVersion},
         {"ItemId", itemId},
         {"VirtualCurrency", virtualCurrency},
         {"Price", price},
         {"StoreId", storeId}},
        {},
        [this, catalogVersion, itemId, virtualCurrency, price, storeId](const std::string& ticket) {
            return sandbox_.PurchaseItem(ticket, catalogVersion, itemId, virtualCurrency, price, storeId);
        },
        std::move(onSuccess), std::move(onError));
}

// The container is named by its item id, unlike ConsumeItem, which needs the id of an instance.
void LocalBackend::UnlockContainerItem(const std::string& containerItemId, const std::string& catalogVersion,
                                       ResultCallback<platform::backend::UnlockContainerItemResult> onSuccess,
                                       ErrorCallback onError) {
    Send<platform::backend::UnlockContainerItemResult>(
        "UnlockContainerItem", {{"ContainerItemId", containerItemId}, {"CatalogVersion", catalogVersion}}, {},
        [this, containerItemId, catalogVersion](const std::string& ticket) {
            return sandbox_.UnlockContainerItem(ticket, containerItemId, catalogVersion);
        },
        std::move(onSuccess), std::move(onError));
}

// ---- Characters ----

void LocalBackend::GetAllUsersCharacters(ResultCallback<std::vector<CharacterResult>> onSuccess,
                                         ErrorCallback onError) {
    // Asks for no player id; the ticket selects whose characters are listed.
    Send<std::vector<CharacterResult>>(
        "GetAllUsersCharacters", Json::object(), {},
        [this](const std::string& ticket) { return sandbox_.GetAllUsersCharacters(ticket); },
        std::move(onSuccess), std::move(onError));
}

// The ticket goes along with the character id, which gives the sandbox what it needs to relate the
// character to the player.
void LocalBackend::GetCharacterData(const std::string& characterId, const std::vector<std::string>& keys,
                                    ResultCallback<GetCharacterDataResult> onSuccess, ErrorCallback onError) {
    Send<GetCharacterDataResult>(
        "GetCharacterData", {{"CharacterId", characterId}, {"Keys", BackendJournal::KeysJson(keys)}}, {},
        [this, characterId, keys](const std::string& ticket) {
            return sandbox_.GetCharacterData(ticket, characterId, keys);
        },
        std::move(onSuccess), std::move(onError));
}

// Same shape as GetCharacterData but a separate name, so the failure and delay controls of the two
// are set independently.
void LocalBackend::GetCharacterReadOnlyData(const std::string& characterId,
                                            const std::vector<std::string>& keys,
                                            ResultCallback<GetCharacterDataResult> onSuccess,
                                            ErrorCallback onError) {
    Send<GetCharacterDataResult>(
        "GetCharacterReadOnlyData", {{"CharacterId", characterId}, {"Keys", BackendJournal::KeysJson(keys)}},
        {},
        [this, characterId, keys](const std::string& ticket) {
            return sandbox_.GetCharacterReadOnlyData(ticket, characterId, keys);
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackend::UpdateCharacterData(const std::string& characterId,
                                       const std::vector<std::pair<std::string, std::string>>& data,
                                       std::function<void()> onSuccess, ErrorCallback onError) {
    // As in UpdateUserData, the object serves the journal, and the sandbox gets the list of pairs
    // itself.
    Json written = Json::object();
    for (const auto& [key, value] : data)
        written[key] = value;
    Send<Done>(
        "UpdateCharacterData", {{"CharacterId", characterId}, {"Data", std::move(written)}}, {},
        [this, characterId, data](const std::string& ticket) {
            return sandbox_.UpdateCharacterData(ticket, characterId, data);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

// ---- Scripts and functions ----

void LocalBackend::ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                                      ResultCallback<ExecuteCloudScriptResult> onSuccess,
                                      ErrorCallback onError) {
    // Taken at sending, before Send takes its own controls. If a failure is set for the same name,
    // one call uses up both counts and the connection error wins, because the work is then
    // skipped.
    const bool noResult = Take(noResultNext_, request.FunctionName);
    // The call goes by the function's name, with "ExecuteCloudScript" as the operation. FailNext
    // and DelayNext must therefore be given the function's name to affect it.
    Send<ExecuteCloudScriptResult>(
        request.FunctionName, ParameterJson(request.FunctionParameter), "ExecuteCloudScript",
        [this, request, noResult](const std::string& ticket) -> Reply<ExecuteCloudScriptResult> {
            // Only a call the sandbox would take can answer without a result; others keep their refusal.
            if (noResult && sandbox_.PlayerOfSession(ticket)) {
                // The script is not run in this case, so the player's data stays as it was
                // although the call succeeds.
                ExecuteCloudScriptResult result;
                result.FunctionName = request.FunctionName;
                result.Revision = SandboxBackend::kCloudScriptRevision;
                return result;
            }
            return sandbox_.ExecuteCloudScript(ticket, request);
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackend::ExecuteFunction(const ExecuteFunctionRequest& request,
                                   ResultCallback<ExecuteFunctionResult> onSuccess, ErrorCallback onError) {
    // Shares its controls with ExecuteCloudScript: a script and a function of the same name would
    // draw on the same count.
    const bool noResult = Take(noResultNext_, request.FunctionName);
    Send<ExecuteFunctionResult>(
        request.FunctionName, ParameterJson(request.FunctionParameter), "ExecuteFunction",
        [this, request, noResult](const std::string& ticket) -> Reply<ExecuteFunctionResult> {
            // As with scripts, an invalid session still gets the sandbox's refusal. The made-up
            // answer names the function, which is not run.
            if (noResult && sandbox_.PlayerOfSession(ticket)) {
                ExecuteFunctionResult result;
                result.FunctionName = request.FunctionName;
                return result;
            }
            return sandbox_.ExecuteFunction(ticket, request);
        },
        std::move(onSuccess), std::move(onError));
}

// ---- Groups ----

namespace {

// The journal's form of an entity key, used by the group operations below.
Json KeyJson(const EntityKey& key) {
    return {{"Id", key.Id}, {"Type", key.Type}};
}

// Starts from an array, so an empty list is journaled as an empty array and not as null.
Json KeysJson(const std::vector<EntityKey>& keys) {
    Json list = Json::array();
    for (const EntityKey& key : keys)
        list.push_back(KeyJson(key));
    return list;
}

} // namespace

// Runs a group operation as the signed-in player, inside a sandbox transaction. work receives a
// GuildGroups that exists just for that run and must not keep a reference to it.
template <class T>
void LocalBackend::SendGroupCall(const std::string& name, Json argument,
                                 std::function<Reply<T>(GuildGroups& groups)> work,
                                 ResultCallback<T> onSuccess, ErrorCallback onError) {
    Send<T>(
        name, std::move(argument), "Groups",
        [this, work = std::move(work)](const std::string& ticket) -> Reply<T> {
            // The player is looked up at delivery from the ticket copied at sending, so a session
            // that is not valid by then is refused before a transaction begins.
            const auto player = sandbox_.PlayerOfSession(ticket);
            if (!player)
                return Refusal(ErrorName::NotAuthenticated, "This operation needs a signed-in player.");
            // One transaction: a refused operation leaves the groups and the documents as they were.
            std::optional<Reply<T>> answer;
            // The typed answer leaves the transaction through the captured variable, because the
            // outcome has no place for a value of type T. The outcome itself says whether to keep
            // the changes: a refused operation must become a failed outcome, or its partial writes
            // would stay.
            const FunctionOutcome outcome = sandbox_.RunAs(*player, [&](FunctionContext& context) {
                GuildGroups groups(context);
                answer.emplace(work(groups));
                return answer->ok() ? FunctionOutcome::Value(nullptr)
                                    : FunctionOutcome::Fail(answer->error().name, answer->error().message);
            });
            // Covers a work that left no answer and one that succeeded while the transaction still
            // failed; the caller must not be told of a success that was not kept. A refusal by the
            // work itself passes through below with its own name and message.
            if (!answer || (answer->ok() && outcome.error()))
                return Refusal(ErrorName::InternalServerError, "The groups could not be changed.");
            return std::move(*answer);
        },
        std::move(onSuccess), std::move(onError));
}

// A lookup that changes nothing still takes the transaction route, because GuildGroups is built
// from a function context.
void LocalBackend::GetGroup(const std::string& groupName, ResultCallback<EntityKey> onSuccess,
                            ErrorCallback onError) {
    SendGroupCall<EntityKey>(
        "GetGroup", {{"GroupName", groupName}},
        [groupName](GuildGroups& groups) { return groups.FindGroup(groupName); }, std::move(onSuccess),
        std::move(onError));
}

void LocalBackend::ApplyToGroup(const EntityKey& group, const EntityKey& entity,
                                bool autoAcceptOutstandingInvite, std::function<void()> onSuccess,
                                ErrorCallback onError) {
    // The [=] capture copies the objects behind the reference parameters, so both keys are still
    // valid when the call is delivered. The same holds for the group operations below.
    SendGroupCall<Done>(
        "ApplyToGroup",
        {{"Group", KeyJson(group)},
         {"Entity", KeyJson(entity)},
         {"AutoAcceptOutstandingInvite", autoAcceptOutstandingInvite}},
        [=](GuildGroups& groups) { return groups.Apply(group, entity, autoAcceptOutstandingInvite); },
        Unit(std::move(onSuccess)), std::move(onError));
}

void LocalBackend::GetTitlePlayerAccountByDisplayName(const std::string& displayName,
                                                      ResultCallback<EntityKey> onSuccess,
                                                      ErrorCallback onError) {
    // The journaled name differs from the method's, and the failure and delay controls go by
    // "GetAccountInfoByDisplayName". The search is made by GuildGroups, so this too needs a
    // signed-in player.
    SendGroupCall<EntityKey>(
        "GetAccountInfoByDisplayName", {{"TitleDisplayName", displayName}},
        [displayName](GuildGroups& groups) { return groups.FindPlayerByDisplayName(displayName); },
        std::move(onSuccess), std::move(onError));
}

// The mirror image of ApplyToGroup: here the flag concerns an application that is already waiting,
// there an invitation.
void LocalBackend::InviteToGroup(const EntityKey& group, const EntityKey& entity,
                                 bool autoAcceptOutstandingApplication, std::function<void()> onSuccess,
                                 ErrorCallback onError) {
    SendGroupCall<Done>(
        "InviteToGroup",
        {{"Group", KeyJson(group)},
         {"Entity", KeyJson(entity)},
         {"AutoAcceptOutstandingApplication", autoAcceptOutstandingApplication}},
        [=](GuildGroups& groups) { return groups.Invite(group, entity, autoAcceptOutstandingApplication); },
        Unit(std::move(onSuccess)), std::move(onError));
}

// Serves an admin turning down an applicant as well as a player withdrawing his own application;
// GuildGroups decides from the calling player which is allowed.
void LocalBackend::RemoveGroupApplication(const EntityKey& group, const EntityKey& entity,
                                          std::function<void()> onSuccess, ErrorCallback onError) {
    SendGroupCall<Done>(
        "RemoveGroupApplication", {{"Group", KeyJson(group)}, {"Entity", KeyJson(entity)}},
        [=](GuildGroups& groups) { return groups.RemoveApplication(group, entity); },
        Unit(std::move(onSuccess)), std::move(onError));
}

// Leaving a guild uses this call too, with the player's own key in the list. The list is handled
// in one transaction, so a refusal leaves the other members in place as well.
void LocalBackend::RemoveMembers(const EntityKey& group, const std::vector<EntityKey>& members,
                                 std::function<void()> onSuccess, ErrorCallback onError) {
    SendGroupCall<Done>(
        "RemoveMembers", {{"Group", KeyJson(group)}, {"Members", KeysJson(members)}},
        [=](GuildGroups& groups) { return groups.RemoveMembers(group, members); }, Unit(std::move(onSuccess)),
        std::move(onError));
}

// The role ids are the names GuildGroups defines, "members" and "admins". Both are strings, so
// exchanging origin and destination would compile and ask for the opposite change.
void LocalBackend::ChangeMemberRole(const EntityKey& group, const std::string& originRoleId,
                                    const std::string& destinationRoleId,
                                    const std::vector<EntityKey>& members, std::function<void()> onSuccess,
                                    ErrorCallback onError) {
    SendGroupCall<Done>(
        "ChangeMemberRole",
        {{"Group", KeyJson(group)},
         {"OriginRoleId", originRoleId},
         {"DestinationRoleId", destinationRoleId},
         {"Members", KeysJson(members)}},
        [=](GuildGroups& groups) {
            return groups.ChangeRole(group, originRoleId, destinationRoleId, members);
        },
        Unit(std::move(onSuccess)), std::move(onError));
}

} // namespace sandbox
