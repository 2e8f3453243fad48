#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/SingleInstance.h"
#include "missions/MissionTracker.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/CurrencyKeys.h"
#include "protocol/GameServerRecords.h"
#include "protocol/ResponseBody.h"
#include "protocol/TownQuestResult.h"
#include "protocol/VipResultBody.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace platform::backend {
class BackendClient;
}

namespace game {

// The revision of the legacy scripts that the request layer runs: the latest uploaded one.
struct Config {
    static constexpr platform::backend::RevisionSelection defaultRevision =
        platform::backend::RevisionSelection::Latest;
};

// The request layer between the game and the hosted backend: named legacy scripts and hosted functions,
// each called at once or through a queue that sends one call at a time with half a second of real time
// between them; the shared loading overlay; the access check and the session claim. Answers arrive on
// the main thread. A transport failure shows the time-out pop-up and runs the caller's failure callback;
// a reply without a result runs no callback. Kept across scenes.
class PlayfabManager : public engine::Behaviour, public engine::SingleInstance<PlayfabManager> {
public:
    using SuccessCallback = std::function<void(const engine::Json& result)>;
    using FailureCallback = std::function<void()>;
    using InventoryCallback = std::function<void(const platform::backend::GetUserInventoryResult& inventory)>;

    static constexpr const char* kConnectionTimeOut =
        "Connection time out, please check your connection and try again!";
    static constexpr const char* kErrorHappened = "An error happened";
    static constexpr const char* kLoggedFromAnotherDevice =
        "You are logged from another device, \n if you didn't log from another device, please contact "
        "support to "
        "make sure your account is secrued and change your password!";
    static constexpr const char* kLoggedOnAnotherDevice =
        "You were logged on another device,\n contact support if it wasn't you";
    static constexpr double kQueuePause = 0.5; // real seconds after each queued call

    engine::Handle<engine::Object> loading; // the loading overlay

    static PlayfabManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void Start() override;

    // A legacy script at once. param: nothing, a text, a number, or a record's JSON text as a text.
    // onNoResult, for the callers that must go on either way, runs on a reply without a result.
    void ExecuteCloudScript(const std::string& functionName, std::optional<engine::Json> param,
                            SuccessCallback onSuccess = {}, FailureCallback onFailed = {},
                            FailureCallback onNoResult = {});
    // The same through the request queue; a reply without a result is queued again while numOfTries lasts.
    void ExecuteCloudScriptQueue(const std::string& functionName, std::optional<engine::Json> param,
                                 SuccessCallback onSuccess = {}, FailureCallback onFailed = {},
                                 bool retryOnNull = false, int numOfTries = 0);
    // A hosted function at once, with a text argument (as a rule a record's JSON text) or none. An
    // answer without a result runs neither onSuccess nor onFailed, only onNoResult when one is given.
    void ExecuteCloudFunction(const std::string& functionName, std::optional<std::string> param,
                              SuccessCallback onSuccess = {}, FailureCallback onFailed = {},
                              bool addLoading = false, FailureCallback onNoResult = {});
    void ExecuteCloudFunctionQueue(const std::string& functionName, std::optional<std::string> param,
                                   SuccessCallback onSuccess = {}, FailureCallback onFailed = {});

    // One on/off overlay for every backend call: the first call to end hides it for all.
    void DisplayLoading(bool active);
    bool IsLoading() const;

    // Runs OnValidAccess when this device still holds the account. When the check does not pass (another
    // device, no answer, no connection) it shows the pop-up for that case and runs onNotValid, so a caller
    // can take down its overlay or free its queue: after the pop-up for no answer or no connection (a
    // caller may offer a retry over it), before the other-device pop-up that ends the app (which stays).
    void IsValidAccess(std::function<void()> OnValidAccess, std::function<void()> onNotValid = {});
    // Claims the account for this device; successAction runs after every answer (not on a transport
    // failure, which stops the login).
    // failAction, when given, replaces the time-out pop-up of a failed call.
    void GrantAccess(std::function<void()> successAction, std::function<void()> failAction = {});

    // Asks the backend for a battle session ("StartGameDev") and, on a good answer, points the game-server
    // link at the allocated server and starts it; onStarted runs after the start. Not access-checked.
    void StartGame(const protocol::GameServerRequest& gameServerRequest,
                   std::function<void()> onStarted = {});

    // The one refresh after a backend change: reads the inventory (currencies to the player-data store,
    // items to the item hub), then all player data, applies its refresh keys and tells SuccessAction and
    // then every refresh listener. Access-checked; either callback may be empty. FailedAction runs when a
    // read fails and when the access check does not pass, so a caller waiting on the refresh is freed.
    void UpdatePlayerInventory(InventoryCallback SuccessAction = {}, FailureCallback FailedAction = {},
                               bool showLoading = false);
    // The lighter refresh: the inventory's currencies only; no listeners.
    void UpdatePlayerCurrency(InventoryCallback SuccessAction = {}, FailureCallback FailedAction = {},
                              bool showLoading = false);
    // Refresh listeners; one added twice is called twice.
    engine::EventToken AddOnSystemUpdate(InventoryCallback listener);
    void RemoveOnSystemUpdate(engine::EventToken token);
    void UpdateSystem(const platform::backend::GetUserInventoryResult& inventory);
    // Applies the refresh keys of the player data, in the order the backend delivered them.
    static void GetDataForExistingPlayer(const platform::backend::UserData& data);

    // Named wrappers: each runs the access check, then sends its legacy script directly (not through the
    // queue) with a stream event. A transport failure shows the backend's message with kCheckConnection.
    static constexpr const char* kCheckConnection =
        "\n Please check your connection and if problem persists contact support";
    // Re-reads the four mission lists of the read-only data into the mission store.
    void UpdateMissionsData(std::function<void()> onComplete = {});
    // The missions batch queue: batch goes behind the batches already queued. One batch at a time goes
    // to "MissionsHandlerDev" (not access-checked, no overlay), each after the previous one has ended;
    // a batch the backend took is followed by UpdateMissionsData. A batch that failed in transport or
    // was answered without a result is dropped, not sent again: the backend may have counted it.
    static constexpr const char* kMissionsHandler = "MissionsHandlerDev";
    void UpdateMission(std::vector<MissionsRequest> batch);
    // Batches queued and not yet sent, and whether one is in flight.
    std::size_t MissionBatchesWaiting() const { return onHoldUpdates.size(); }
    bool MissionBatchInFlight() const { return updating; }
    // Has the backend create a mission list ("Daily", "Weekly", "Achievement", "BattlePassMissions") and
    // reads it; a daily or weekly list also starts its reset timer.
    void CreateMissions(const std::string& missionType);
    // Has the backend create the campaign and stores its chapters.
    void CreateCampain();
    // SuccessAction after any reply, with or without a result; FailedAction when the script could not be
    // sent (a transport failure, or an access check that did not pass), after that case's pop-up.
    void SetDefaultHeroData(std::function<void()> SuccessAction = {}, FailureCallback FailedAction = {});
    // Redeems a code and shows what it granted in the reward panel.
    void RedeemCode(const std::string& redeemCode);
    // Spends amount of a currency; onSuccess runs only when the backend took it, onFailed (after the
    // pop-up of the case) whenever it did not: refused, unanswered, failed or not access-checked.
    void SubstractCurrency(std::int32_t amount, protocol::CurrencyKeys currenyKey,
                           std::function<void()> onSuccess = {}, std::function<void()> onFailed = {});
    void MutePlayer(const std::string& playerId, std::int32_t hours, const std::string& reason);

    // The VIP, wallet and town-quest wrappers: guarded scripts like the ones above. A reply the script
    // refused ("error") shows its errorMessage and runs no callback; a transport failure shows the
    // connection pop-up whose button ends the app. The wrappers with an overlay take it down at the end,
    // also when the access check does not pass. Every callback may be empty except SignWalletId's.
    static constexpr const char* kSomethingWrong = "Something went wrong on our side, please report it";
    using VipAction = std::function<void(const protocol::VipResultBody& window)>;
    using TownQuestAction = std::function<void(const protocol::TownQuestResult& state)>;
    using TownQuestsAction = std::function<void(const engine::Json& townQuests)>;
    void GetClaimVipTimeWindow(VipAction resultAction = {});
    void ClaimWithdraw(VipAction resultAction = {});
    void CreateWalletPass(std::function<void(const std::string& pass)> successCallBack = {});
    // onFail runs when the backend refuses the address or answers nothing usable.
    void SignWalletId(const std::string& accountAddress,
                      std::function<void(const std::string& walletUrl)> successCallBack,
                      std::function<void()> onFail);
    void
    GetWalletCustomeUrl(std::function<void(bool linkedWallet, const std::string& url)> successCallBack = {});
    void StartTownQuest(std::int32_t questToStart, TownQuestAction successCallBack = {});
    // A claimed quest also starts a full refresh; successCallBack gets the read-only "TownQuests" document.
    void ClaimTownQuest(std::int32_t questToEnd, TownQuestsAction successCallBack = {});
    void TownQuestIsClaimable(TownQuestAction successCallBack = {});
    void HandlerTownQuestAD(TownQuestAction successCallBack = {});
    void CreateTownQuests(TownQuestsAction successCallBack = {});

    // Campaign progress. Both go through the campaign update queue, one at a time in the order called,
    // each followed by a read of the campaign document that OnCampaignUpdate applies.
    void StartChapter(const std::string& chapterName);
    void UpdateCampaign(const std::string& chapterName);
    // Applies the freshly read campaign document: stores its chapters in the game manager, tells every
    // OnCampaignUpdated listener and, when the chapter named in param (a ChapterBody's JSON text) is
    // complete, starts a full refresh with the overlay. A document that does not read changes nothing.
    void OnCampaignUpdate(const platform::backend::UserData& data, const std::string& param);
    using CampaignEvent = engine::Event<>;
    // The campaign screens' listeners of a stored campaign document.
    CampaignEvent OnCampaignUpdated;
    // The serial queue of campaign updates; null until the service has started.
    class UpdatesQueue* CampaignUpdateQueue() const;

    // Reports of the request layer's own triggers ("Redeem", "SpendGD", ...).
    MissionTracker missionTracker{TaskType::Profile};

    // Queued calls not yet finished, the one being sent included.
    std::size_t QueuedCount() const { return requests.size() + (queueBusy ? 1 : 0); }

    // A record's JSON text as a cloud argument: a text holding the record's JSON, never a nested object.
    template <class T> static engine::Json Argument(const T& record) {
        return engine::Json(engine::WriteRecord(record));
    }
    // The JSON text of a result value: a text's own characters, anything else written out.
    static std::string ValueText(const engine::Json& value);
    // Reads a reply as ResponseBody. A refusal shows its errorMessage in the pop-up; a reply that is no
    // ResponseBody is logged. Either way: none.
    static std::optional<protocol::ResponseBody> ReadResponse(const engine::Json& value);

    // The log line of an answer without a result: the function's name and the script error, if any.
    // Every call of a script or hosted function writes it, whoever handles the answer.
    static void LogNoResult(const std::string& functionName,
                            const std::optional<platform::backend::ScriptError>& error);

    // The shared pop-up with message (no cancel), logged when there is no pop-up.
    static void ShowPopup(const std::string& message, std::function<void()> action = {});
    // The backend client of the run; a missing one is logged as a failure.
    static platform::backend::BackendClient* Backend();

    // The service and its loading overlay, as the first scene holds them.
    static PlayfabManager& Build(engine::Scene& scene);

private:
    using QueuedCall = std::function<engine::Routine()>;

    engine::Routine RequestQueue();
    engine::Routine QueuedScript(std::string functionName, std::optional<engine::Json> param,
                                 SuccessCallback onSuccess, FailureCallback onFailed, bool retryOnNull,
                                 int numOfTries);
    engine::Routine QueuedFunction(std::string functionName, std::optional<std::string> param,
                                   SuccessCallback onSuccess, FailureCallback onFailed);
    void Enqueue(QueuedCall call) { requests.push_back(std::move(call)); }

    using ScriptReply = std::function<void(const platform::backend::ExecuteCloudScriptResult& reply)>;
    using TransportFailure = std::function<void(const platform::backend::BackendError& error)>;
    // The guarded wrapper: access check, then the script; onReply gets every reply, with or without a
    // result. onNotValid runs when the check does not pass.
    void GuardedScript(const std::string& functionName, std::optional<engine::Json> param,
                       ScriptReply onReply, TransportFailure onFailure,
                       std::function<void()> onNotValid = {});
    // The transport-failure pop-up of the wrappers, with its button's action (none: the button only closes).
    static void ShowConnectionProblem(const platform::backend::BackendError& error,
                                      std::function<void()> buttonAction = {});
    // The same pop-up whose button quits the application: the wrappers that cannot go on without the reply.
    static void QuitOnConnectionProblem(const platform::backend::BackendError& error);
    // Takes the loading overlay down again, if this manager still stands when it runs.
    std::function<void()> LoadingHider();
    // Reads exactly key of the read-only data and hands its value (when present) to onValue; a failed read
    // is logged.
    static void ReadOnlyValue(const std::string& key, std::function<void(const std::string* value)> onValue);
    // Reads "TownQuests" of the read-only data as a JSON node for successCallBack (PlayfabManagerTownQuests).
    static void ReadTownQuests(TownQuestsAction successCallBack);

    void ReadInventory(bool showLoading, InventoryCallback onInventory, FailureCallback FailedAction);

    // Every full refresh reads the whole writable player data: no key list.
    std::vector<std::string> requestData;
    engine::Event<const platform::backend::GetUserInventoryResult&> onSystemUpdate;
    std::deque<QueuedCall> requests;
    bool queueBusy = false;

    // The missions batch queue (PlayfabManagerMissions.cpp).
    engine::Routine MissionsBatchLoop();
    void SendMissionsBatch(const std::vector<MissionsRequest>& batch);
    std::deque<std::vector<MissionsRequest>> onHoldUpdates;
    bool updating = false; // a batch is in flight
    // Made once, when the service starts (or at the first campaign update before that).
    void CreateCampaignQueue();
    std::shared_ptr<UpdatesQueue> campaginUpdateQueue;
};

} // namespace game
