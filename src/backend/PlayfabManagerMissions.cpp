/*
 * Sends mission reports to the backend one batch at a time, in the order they were added.
 * UpdateMission appends to onHoldUpdates; MissionsBatchLoop takes the front batch and waits on the
 * updating flag, which the reply handlers of SendMissionsBatch clear. A reply with a result then
 * makes UpdateMissionsData read the new mission state.
 */
#include "backend/PlayfabManager.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "platform/backend/BackendClient.h"

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::ExecuteFunctionResult;

void PlayfabManager::UpdateMission(std::vector<MissionsRequest> batch) {
    onHoldUpdates.push_back(std::move(batch));
}

// With batches A and B waiting, A is sent and B stays queued until A's reply or failure clears the
// flag. A dropped batch is not put back, so B goes next either way.
engine::Routine PlayfabManager::MissionsBatchLoop() {
    for (;;) {
        co_await engine::WaitWhile{[this] { return onHoldUpdates.empty(); }};
        // Moved out before pop_front, which destroys the front element.
        std::vector<MissionsRequest> batch = std::move(onHoldUpdates.front());
        onHoldUpdates.pop_front();
        // Must be set before the send: without a backend, SendMissionsBatch clears the flag before
        // it returns. Set afterwards, it would stay true with no reply to come.
        updating = true;
        SendMissionsBatch(batch);
        co_await engine::WaitUntil{[this] { return !updating; }};
    }
}

// Called directly rather than through ExecuteCloudFunction, which runs no callback for a reply without a
// result: that reply must still end the batch, or the queue would wait for ever.
void PlayfabManager::SendMissionsBatch(const std::vector<MissionsRequest>& batch) {
    // Clears the flag and returns the manager, or null if it is gone, so a reply handler needs a
    // single lookup.
    const auto release = [self = Handle<PlayfabManager>(this)] {
        if (PlayfabManager* manager = self.Get())
            manager->updating = false;
        return self.Get();
    };
    const std::size_t count = batch.size();
    auto* backend = Backend();
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        Log::Error("A batch of {} mission reports is dropped: no backend", count);
        release();
        return;
    }
    ExecuteFunctionRequest request;
    request.FunctionName = kMissionsHandler;
    request.FunctionParameter = engine::Json(engine::JsonHelper::ToJson(batch));
    backend->ExecuteFunction(
        request,
        [release, count](const ExecuteFunctionResult& result) {
            // Released before the result is examined, so the early return below can't hold up the
            // next batch.
            PlayfabManager* manager = release();
            if (!result.FunctionResult) {
                Log::Error(
                    "{} answered without a result{}; its batch of {} reports is dropped", kMissionsHandler,
                    result.Error ? " (" + result.Error->Error + ": " + result.Error->Message + ")" : "",
                    count);
                return;
            }
            if (manager)
                manager->UpdateMissionsData();
        },
        [release, count](const BackendError& error) {
            release();
            Log::Error("{} failed ({}); its batch of {} reports is dropped, not sent again", kMissionsHandler,
                       error.message, count);
            ShowPopup(kConnectionTimeOut);
        });
}

} // namespace game
