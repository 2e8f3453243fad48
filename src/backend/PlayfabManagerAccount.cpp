/*
 * Runs the account's cloud scripts and applies the data reads that follow them. Nearly all
 * requests pass IsValidAccess first, and GuardedScript and ReadOnlyValue hold the shared script
 * and read steps. Creating missions or the campaign chains the two: the document is read only
 * after the script has replied, so the read finds what the script wrote. Work continues in
 * callbacks, which reach the manager through a Handle because it may be gone by then.
 */
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "missions/MissionsDataHandler.h"
#include "platform/backend/BackendClient.h"
#include "protocol/CloudBodies.h"
#include "world/CampaignChapter.h"

#include <memory>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using platform::backend::UserData;

namespace {

constexpr const char* kCouldNotLoad = "Could not load the data due to {}";
// A mission type has to be in this list for UpdateMissionsData to fetch it, since the backend is
// asked for these keys and no others. "Daily" and "Weekly" are also spelled out in CreateMissions,
// where they choose the timer.
const std::vector<std::string> kMissionKeys{"Daily", "Weekly", "Achievement", "BattlePassMissions"};

void QuitApp() {
    engine::Engine::Current().application().Quit();
}

} // namespace

// The two texts are joined without a separator, so any space or line break between them has to be
// part of kCheckConnection.
void PlayfabManager::ShowConnectionProblem(const BackendError& error, std::function<void()> buttonAction) {
    ShowPopup(error.message + kCheckConnection, std::move(buttonAction));
}

void PlayfabManager::QuitOnConnectionProblem(const BackendError& error) {
    ShowConnectionProblem(error, QuitApp);
}

// The returned callable may be kept longer than the manager lives. It looks the manager up when it
// runs, not when it is made, and does nothing once the manager is gone.
std::function<void()> PlayfabManager::LoadingHider() {
    Handle<PlayfabManager> self(this);
    return [self] {
        if (PlayfabManager* manager = self.Get())
            manager->DisplayLoading(false);
    };
}

// Separates three outcomes: onReply for a reply from the script, onFailure for a call that got no
// reply, and onNotValid when the access check refuses. The first two are tested before use, so a
// caller may leave them empty.
void PlayfabManager::GuardedScript(const std::string& functionName, std::optional<Json> param,
                                   ScriptReply onReply, TransportFailure onFailure,
                                   std::function<void()> onNotValid) {
    IsValidAccess(
        [functionName, param, onReply, onFailure] {
            auto* backend = Backend();
            if (!backend)
                return;
            ExecuteCloudScriptRequest request;
            request.FunctionName = functionName;
            request.FunctionParameter = param;
            request.Revision = Config::defaultRevision;
            request.GeneratePlayStreamEvent = true;
            backend->ExecuteCloudScript(
                request,
                [functionName, onReply](const ExecuteCloudScriptResult& reply) {
                    // A reply without a result is logged but still handed on. A handler therefore
                    // has to test FunctionResult before it dereferences it, as SubstractCurrency
                    // does.
                    if (!reply.FunctionResult)
                        LogNoResult(functionName, reply.Error);
                    if (onReply)
                        onReply(reply);
                },
                [onFailure](const BackendError& error) {
                    if (onFailure)
                        onFailure(error);
                });
        },
        std::move(onNotValid));
}

// Hands onValue the text stored under one key, or null when FindValue finds none, so each handler
// must test the pointer. A read that fails is logged and onValue does not run. There is no access
// check here; the callers above it have passed one in GuardedScript.
void PlayfabManager::ReadOnlyValue(const std::string& key,
                                   std::function<void(const std::string* value)> onValue) {
    auto* backend = Backend();
    if (!backend)
        return;
    backend->GetUserReadOnlyData(
        {key}, [key, onValue](const UserData& data) { onValue(platform::backend::FindValue(data, key)); },
        [](const BackendError& error) { Log::Error(kCouldNotLoad, error.message); });
}

// Fetches the mission documents in one request. A key absent from the reply causes no call, so its
// missions stay as they are. onComplete runs after the last document has been applied, and not
// after a failed read, which ends in the quitting pop-up.
void PlayfabManager::UpdateMissionsData(std::function<void()> onComplete) {
    IsValidAccess([onComplete] {
        auto* backend = Backend();
        if (!backend)
            return;
        backend->GetUserReadOnlyData(
            kMissionKeys,
            [onComplete](const UserData& data) {
                for (const auto& [key, record] : data)
                    MissionsDataHandler::UpdateMissions(key, record.Value);
                if (onComplete)
                    onComplete();
            },
            [](const BackendError& error) { ShowConnectionProblem(error, QuitApp); });
    });
}

// One string does three jobs: script argument, read-only key and timer choice. With "Daily" the
// script receives "Daily", the document under "Daily" is read, and the daily timer is checked and
// started. With "Achievement" the missions are updated but no timer is touched.
void PlayfabManager::CreateMissions(const std::string& missionType) {
    GuardedScript(
        "CreateMissions", Json(missionType),
        [missionType](const ExecuteCloudScriptResult&) {
            ReadOnlyValue(missionType, [missionType](const std::string* value) {
                if (value)
                    MissionsDataHandler::UpdateMissions(missionType, *value);
                // Reached even when the key held no value, so the timers start regardless. When
                // there was a value, the missions are updated before the timer check.
                auto* clock = GameManager::Instance();
                if (!clock)
                    return;
                if (missionType == "Daily") {
                    clock->CheckDailyTimer();
                    clock->StartDailyTimer();
                } else if (missionType == "Weekly") {
                    clock->CheckWeeklyTimer();
                    clock->StartWeeklyTimer();
                }
            });
        },
        [](const BackendError& error) { ShowConnectionProblem(error, QuitApp); });
}

// Runs the script, then replaces the chapters with the stored document. FillCampaign is reached
// only with a document that was read in full, so an absent or unreadable one leaves the current
// chapters in place.
void PlayfabManager::CreateCampain() {
    GuardedScript(
        "CreateCampaign", std::nullopt,
        [](const ExecuteCloudScriptResult&) {
            ReadOnlyValue("Campaign", [](const std::string* value) {
                if (!value)
                    return;
                auto campaign = engine::ReadRecord<CampaignChaptersData>(*value);
                if (!campaign) {
                    Log::Error("The campaign document is not readable ({}); chapters kept", campaign.error());
                    return;
                }
                if (auto* holder = GameManager::Instance())
                    holder->FillCampaign(campaign.value().Chapters);
            });
        },
        [](const BackendError& error) { ShowConnectionProblem(error, QuitApp); });
}

// FailedAction is passed on twice because a failure has two routes: a lost call shows the
// connection pop-up first, while a refused check runs it directly. Unlike CreateMissions, the
// pop-up here carries no quit action, so the player can carry on.
void PlayfabManager::SetDefaultHeroData(std::function<void()> SuccessAction, FailureCallback FailedAction) {
    GuardedScript(
        "SetDefaultHeroData", std::nullopt,
        [SuccessAction](const ExecuteCloudScriptResult&) {
            if (SuccessAction)
                SuccessAction();
        },
        [FailedAction](const BackendError& error) {
            ShowConnectionProblem(error);
            if (FailedAction)
                FailedAction();
        },
        FailedAction);
}

// The overlay goes up before the access check, so the refusal, the failed call and the rejected
// reply each have to lower it and report to onFailed. The balance is not changed locally: only a
// confirmed reply leads to a fresh read of the currencies.
void PlayfabManager::SubstractCurrency(std::int32_t amount, protocol::CurrencyKeys currenyKey,
                                       std::function<void()> onSuccess, std::function<void()> onFailed) {
    DisplayLoading(true);
    Handle<PlayfabManager> self(this);
    const std::string code(protocol::CurrencyCode(currenyKey));
    const auto hide = [self] {
        if (auto* manager = self.Get())
            manager->DisplayLoading(false);
    };
    const auto failed = [onFailed] {
        if (onFailed)
            onFailed();
    };
    GuardedScript(
        "SubstractCurrency", Argument(protocol::SubtractCurrenyBody{amount, code}),
        [self, amount, code, onSuccess, hide, failed](const ExecuteCloudScriptResult& reply) {
            if (!reply.FunctionResult) {
                ShowPopup("An error occuared, please try again!");
                hide();
                failed();
                return;
            }
            // The type is tested first, and the short circuit keeps get<bool>() from running on a
            // number, string or object. Only a boolean true counts as paid; false and every other
            // type are refusals.
            if (!reply.FunctionResult->is_boolean() || !reply.FunctionResult->get<bool>()) {
                ShowPopup("Something went wrong, try again in abit");
                hide();
                failed();
                return;
            }
            PlayfabManager* manager = self.Get();
            if (!manager)
                return;
            // The mission name is built from the currency code: were the code "AB", spending 50
            // would be reported as "SpendAB" with "50". This stands after both result checks so
            // that a refused payment adds no mission progress.
            manager->missionTracker.UpdateMission("Spend" + code, std::to_string(amount));
            manager->UpdatePlayerCurrency();
            // The overlay goes first, so that a caller may go on with a call that shows it again.
            hide();
            if (onSuccess)
                onSuccess();
        },
        [hide, failed](const BackendError& error) {
            ShowConnectionProblem(error);
            hide();
            failed();
        },
        // A refused check has its own pop-up; the overlay must not stay over it.
        [hide, failed] {
            hide();
            failed();
        });
}

void PlayfabManager::MutePlayer(const std::string& playerId, std::int32_t hours, const std::string& reason) {
    // A refusal (no rank, no such player) comes as a result: its message is what the moderator sees.
    GuardedScript(
        "MutePlayer", Argument(protocol::BanBody{playerId, hours, reason}),
        [](const ExecuteCloudScriptResult& reply) {
            // The returned value is dropped on purpose, since nothing here depends on whether the
            // mute was accepted.
            if (reply.FunctionResult)
                (void)ReadResponse(*reply.FunctionResult);
        },
        [](const BackendError& error) { ShowConnectionProblem(error, QuitApp); });
}

} // namespace game
