/*
 * Nests two routines over a callback chain: Loop takes the front update and waits for Run, and Run
 * calls Send once per attempt. The two styles meet in a shared Outcome, which Run watches until a
 * callback in Send moves it off Pending. A callback path that left it Pending would hold up the
 * whole queue, so early exits settle it too.
 */
#include "backend/UpdatesQueue.h"

#include "backend/PlayfabManager.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/backend/BackendClient.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace game {

using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using platform::backend::UserData;

UpdatesQueue::UpdatesQueue(PlayfabManager& owner) : targetMono(&owner) {
    // Started in the body, once the members are constructed, because the routine reads them
    // through this.
    loop = owner.StartRoutine(Loop());
}

UpdatesQueue::~UpdatesQueue() {
    // The loop refers to this queue; it must not outlive it when the owner keeps running.
    if (engine::Engine* engine = engine::Engine::CurrentOrNull())
        engine->routines().Stop(loop);
}

void UpdatesQueue::AddUpdate(std::string funcionName, std::string param,
                             std::vector<std::string> requiredKeys, CompleteCallback onComplete,
                             std::function<void()> onRequestComplete) {
    onHoldUpdates.push_back(Update{std::move(funcionName), std::move(param), std::move(requiredKeys),
                                   std::move(onComplete), std::move(onRequestComplete)});
}

engine::Routine UpdatesQueue::Loop() {
    for (;;) {
        co_await engine::WaitWhile{[this] { return onHoldUpdates.empty(); }};
        // Moved into a local and popped before the run, so Waiting() leaves it out and callbacks
        // may append updates meanwhile.
        Update update = std::move(onHoldUpdates.front());
        onHoldUpdates.pop_front();
        updating = true;
        co_await Run(std::move(update));
        updating = false;
        co_await engine::WaitForSecondsRealtime{kPause};
    }
}

engine::Routine UpdatesQueue::Run(Update update) {
    // With a script that keeps failing, the waits between the six sends are 1, 2, 4, 8 and 16
    // seconds; the sixth failure drops the update without another wait.
    double pause = kFirstRetryPause;
    for (int attempt = 1;; ++attempt) {
        // Shared with the callbacks, which may answer after this routine stopped with its owner.
        auto outcome = std::make_shared<Outcome>(Outcome::Pending);
        Send(update, outcome);
        co_await engine::WaitWhile{[outcome] { return *outcome == Outcome::Pending; }};
        // Ended also covers a refused access check, an absent backend and a failed read, none of
        // which is sent again.
        if (*outcome != Outcome::TransportFailed)
            co_return;
        // Only the first failure shows the pop-up, so the retries stay silent for the player.
        if (attempt == 1)
            PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
        if (attempt >= kMaxAttempts) {
            Log::Failure("The update {} failed {} times in transport and is dropped", update.funcionName,
                         attempt);
            co_return;
        }
        co_await engine::WaitForSecondsRealtime{pause};
        pause = std::min(pause * 2, kMaxRetryPause);
    }
}

void UpdatesQueue::Send(const Update& update, std::shared_ptr<Outcome> outcome) {
    PlayfabManager* owner = targetMono.Get();
    if (!owner) {
        *outcome = Outcome::Ended;
        return;
    }
    const auto end = [outcome] { *outcome = Outcome::Ended; };
    // The callbacks hold their own copy of the update, since they may run after the caller's
    // reference is gone.
    owner->IsValidAccess(
        [update, outcome, end] {
            auto* backend = PlayfabManager::Backend();
            if (!backend)
                return end();
            ExecuteCloudScriptRequest request;
            request.FunctionName = update.funcionName;
            request.FunctionParameter = engine::Json(update.param);
            request.Revision = Config::defaultRevision;
            request.GeneratePlayStreamEvent = true;
            backend->ExecuteCloudScript(
                request,
                [update, end](const ExecuteCloudScriptResult&) {
                    if (update.onRequestComplete)
                        update.onRequestComplete();
                    // Fetched anew because the reply arrives later, when the backend may no longer
                    // be there.
                    auto* backend = PlayfabManager::Backend();
                    if (!backend)
                        return end();
                    backend->GetUserReadOnlyData(
                        update.requiredKeys,
                        [update, end](const UserData& data) {
                            // Runs before end(), so the next update cannot start until this
                            // callback has returned.
                            if (update.onComplete)
                                update.onComplete(data, update.param);
                            end();
                        },
                        [end](const BackendError& error) {
                            // Ended rather than TransportFailed: the script has already replied,
                            // and a re-send would run it a second time.
                            Log::Error("Could not load the data due to {}", error.message);
                            end();
                        });
                },
                [name = update.funcionName, outcome](const BackendError& error) {
                    Log::Error("{}: {}", name, error.message);
                    *outcome = Outcome::TransportFailed;
                });
        },
        end);
}

} // namespace game
