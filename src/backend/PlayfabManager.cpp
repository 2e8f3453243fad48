/*
 * Sends named scripts and hosted functions to the backend client and turns each answer into
 * callbacks, log lines and pop-ups. Direct calls hand their request over and return. Queued calls
 * are stored as closures that RequestQueue, started in Awake, runs one by one; each becomes a
 * routine that waits on a shared flag until its answer clears it. Answer callbacks that need the
 * manager reach it through a Handle, while the pop-up and log helpers are static and need no
 * manager.
 */
#include "backend/PlayfabManager.h"

#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"

#include <memory>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::CurrentBackend;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::ExecuteFunctionResult;

namespace {

ExecuteCloudScriptRequest ScriptRequest(const std::string& functionName, const std::optional<Json>& param) {
    ExecuteCloudScriptRequest request;
    request.FunctionName = functionName;
    request.FunctionParameter = param;
    request.Revision = Config::defaultRevision;
    request.GeneratePlayStreamEvent = false;
    return request;
}

ExecuteFunctionRequest FunctionRequest(const std::string& functionName,
                                       const std::optional<std::string>& param) {
    ExecuteFunctionRequest request;
    request.FunctionName = functionName;
    // Without an argument the parameter stays unset. A given text is wrapped as a JSON string even
    // when it holds a record's JSON, so the function receives text, not an object.
    if (param)
        request.FunctionParameter = Json(*param);
    return request;
}

} // namespace

// Without a backend client every call fails as if the connection were down.
platform::backend::BackendClient* PlayfabManager::Backend() {
    // Looked up on every call rather than kept, so a client that is set up or replaced later is
    // used from the next call on.
    auto* backend = CurrentBackend();
    if (!backend)
        Log::Failure("No backend client is set up");
    return backend;
}

void PlayfabManager::Awake() {
    // A manager that does not win the claim must leave before the routines start, or it would run
    // loops of its own beside those of the kept one.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    StartRoutine(RequestQueue());
    StartRoutine(MissionsBatchLoop());
}

void PlayfabManager::Start() {
    CreateCampaignQueue();
}

void PlayfabManager::ShowPopup(const std::string& message, std::function<void()> action) {
    // The action belongs to the pop-up. When there is none, the message is logged and the action
    // is dropped, so no caller may count on it running.
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(message, std::move(action), false);
    else
        Log::Error("No pop-up to show: {}", message);
}

void PlayfabManager::DisplayLoading(bool active) {
    // The handle is empty until Build sets it; without an overlay the call does nothing and
    // IsLoading answers false.
    if (engine::Object* overlay = loading.Get())
        overlay->SetActive(active);
}

bool PlayfabManager::IsLoading() const {
    engine::Object* overlay = loading.Get();
    return overlay && overlay->activeSelf();
}

void PlayfabManager::ExecuteCloudScript(const std::string& functionName, std::optional<Json> param,
                                        SuccessCallback onSuccess, FailureCallback onFailed,
                                        FailureCallback onNoResult) {
    auto* backend = Backend();
    // Here onFailed runs before this method returns, while with a client it runs from the answer.
    // Callers must have their state ready before they call.
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        if (onFailed)
            onFailed();
        return;
    }
    // The callbacks capture no manager, only copies of the name and the caller's functions, so
    // this object need not exist when the answer arrives. A reply without a result was still
    // delivered, so it leads to onNoResult and not to onFailed.
    backend->ExecuteCloudScript(
        ScriptRequest(functionName, param),
        [functionName, onSuccess, onNoResult](const ExecuteCloudScriptResult& result) {
            if (!result.FunctionResult) {
                LogNoResult(functionName, result.Error);
                if (onNoResult)
                    onNoResult();
                return;
            }
            if (onSuccess)
                onSuccess(*result.FunctionResult);
        },
        [onFailed](const BackendError& error) {
            Log::Exception("{}", error.message);
            ShowPopup(kConnectionTimeOut);
            if (onFailed)
                onFailed();
        });
}

void PlayfabManager::ExecuteCloudFunction(const std::string& functionName, std::optional<std::string> param,
                                          SuccessCallback onSuccess, FailureCallback onFailed,
                                          bool addLoading, FailureCallback onNoResult) {
    // Shown before the client is looked up, which is why the branch without a client has to hide
    // it again.
    if (addLoading)
        DisplayLoading(true);
    auto* backend = Backend();
    if (!backend) {
        DisplayLoading(false);
        ShowPopup(kConnectionTimeOut);
        if (onFailed)
            onFailed();
        return;
    }
    Handle<PlayfabManager> self(this);
    backend->ExecuteFunction(
        FunctionRequest(functionName, param),
        [self, functionName, onSuccess, onNoResult](const ExecuteFunctionResult& result) {
            // Hidden before the caller's callback runs, so that a callback starting a further call
            // can show the overlay again without this answer taking it down. This happens whether
            // or not this call asked for the overlay.
            if (PlayfabManager* manager = self.Get())
                manager->DisplayLoading(false);
            if (!result.FunctionResult) {
                LogNoResult(functionName, result.Error);
                if (onNoResult)
                    onNoResult();
                return;
            }
            if (onSuccess)
                onSuccess(*result.FunctionResult);
        },
        [self, onFailed](const BackendError& error) {
            if (PlayfabManager* manager = self.Get())
                manager->DisplayLoading(false);
            Log::Exception("{}", error.message);
            ShowPopup(kConnectionTimeOut);
            if (onFailed)
                onFailed();
        });
}

void PlayfabManager::ExecuteCloudScriptQueue(const std::string& functionName, std::optional<Json> param,
                                             SuccessCallback onSuccess, FailureCallback onFailed,
                                             bool retryOnNull, int numOfTries) {
    // The closure holds its own copies of the arguments, since the caller's references may be gone
    // by the time its turn comes. The routine is created, and the request sent, when RequestQueue
    // invokes the closure.
    Enqueue([this, functionName, param, onSuccess, onFailed, retryOnNull, numOfTries] {
        return QueuedScript(functionName, param, onSuccess, onFailed, retryOnNull, numOfTries);
    });
}

void PlayfabManager::ExecuteCloudFunctionQueue(const std::string& functionName,
                                               std::optional<std::string> param, SuccessCallback onSuccess,
                                               FailureCallback onFailed) {
    Enqueue([this, functionName, param, onSuccess, onFailed] {
        return QueuedFunction(functionName, param, onSuccess, onFailed);
    });
}

engine::Routine PlayfabManager::RequestQueue() {
    for (;;) {
        co_await engine::WaitWhile{[this] { return requests.empty(); }};
        // The call is taken off before it runs, so anything it queues goes behind the calls
        // already waiting. queueBusy stands in for it in QueuedCount: with three queued, two
        // remain plus the one being sent, still three. No wait may come between the pop and the
        // flag, or the count would be one short.
        QueuedCall call = std::move(requests.front());
        requests.pop_front();
        queueBusy = true;
        co_await call();
        queueBusy = false;
        co_await engine::WaitForSecondsRealtime{kQueuePause};
    }
}

engine::Routine PlayfabManager::QueuedScript(std::string functionName, std::optional<Json> param,
                                             SuccessCallback onSuccess, FailureCallback onFailed,
                                             bool retryOnNull, int numOfTries) {
    // Shared with the callbacks, which may outlive this routine if the service goes first.
    auto inProgress = std::make_shared<bool>(true);
    auto* backend = Backend();
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        if (onFailed)
            onFailed();
        // Ending the routine here lets RequestQueue go on; the calls behind this one still get
        // their turn.
        co_return;
    }
    Handle<PlayfabManager> self(this);
    backend->ExecuteCloudScript(
        ScriptRequest(functionName, param),
        [=](const ExecuteCloudScriptResult& result) {
            if (!result.FunctionResult)
                LogNoResult(functionName, result.Error);
            // A result without onSuccess just ends the call. A missing result is queued again
            // while tries remain: with numOfTries 2 the script is sent at most three times, the
            // copies carrying 2, 1 and 0. Each retry joins the end of the queue, behind the calls
            // already waiting. When the tries run out, neither onSuccess nor onFailed runs.
            if (result.FunctionResult && onSuccess) {
                onSuccess(*result.FunctionResult);
            } else if (!result.FunctionResult && retryOnNull && numOfTries > 0) {
                Log::Error("retrying");
                if (PlayfabManager* manager = self.Get())
                    manager->ExecuteCloudScriptQueue(functionName, param, onSuccess, onFailed, retryOnNull,
                                                     numOfTries - 1);
            }
            *inProgress = false;
        },
        [=](const BackendError& error) {
            Log::Error("{}", error.code);
            ShowPopup(kConnectionTimeOut);
            if (onFailed)
                onFailed();
            *inProgress = false;
        });
    // Keeps the routine, and with it the queue, suspended until the reply or the error clears the
    // flag. Without this wait the next call would go out while this one is still unanswered.
    co_await engine::WaitWhile{[inProgress] { return *inProgress; }};
}

engine::Routine PlayfabManager::QueuedFunction(std::string functionName, std::optional<std::string> param,
                                               SuccessCallback onSuccess, FailureCallback onFailed) {
    // The flag is shared because the answer's callbacks may run after this routine's frame is
    // gone.
    auto inProgress = std::make_shared<bool>(true);
    auto* backend = Backend();
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        if (onFailed)
            onFailed();
        co_return;
    }
    backend->ExecuteFunction(
        FunctionRequest(functionName, param),
        [=](const ExecuteFunctionResult& result) {
            *inProgress = false;
            // The flag is already cleared at this point, so leaving early still frees the queue.
            // Unlike QueuedScript, a missing result is not tried again here.
            if (!result.FunctionResult)
                return LogNoResult(functionName, result.Error);
            if (onSuccess)
                onSuccess(*result.FunctionResult);
        },
        [=](const BackendError& error) {
            *inProgress = false;
            Log::Exception("{}", error.message);
            ShowPopup(kConnectionTimeOut);
            if (onFailed)
                onFailed();
        });
    co_await engine::WaitWhile{[inProgress] { return *inProgress; }};
}

void PlayfabManager::IsValidAccess(std::function<void()> OnValidAccess, std::function<void()> onNotValid) {
    auto* backend = Backend();
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        if (onNotValid)
            onNotValid();
        return;
    }
    // The device's identifier goes out as a record's JSON text, the same body that GrantAccess
    // sends.
    protocol::AccessBody body{backend->DeviceUniqueIdentifier()};
    backend->ExecuteFunction(
        FunctionRequest("IsValidAccess", engine::WriteRecord(body)),
        [OnValidAccess, onNotValid](const ExecuteFunctionResult& result) {
            // Three outcomes: true lets the caller go on, false is the other-device case, and
            // anything else, a missing result or a value of another type, counts as an error. The
            // type is tested first so that get<bool>() below only ever reads a boolean.
            if (!result.FunctionResult || !result.FunctionResult->is_boolean()) {
                if (result.FunctionResult)
                    Log::Failure("IsValidAccess answered {}, not a boolean",
                                 engine::DumpJson(*result.FunctionResult));
                ShowPopup(kErrorHappened);
            } else if (!result.FunctionResult->get<bool>()) {
                // The caller is freed first: the pop-up whose button ends the app is the last word, not
                // a retry offer a caller might show.
                if (onNotValid)
                    onNotValid();
                ShowPopup(kLoggedFromAnotherDevice, [] { engine::Engine::Current().application().Quit(); });
                return;
            } else {
                if (OnValidAccess)
                    OnValidAccess();
                return;
            }
            // Only the error branch gets here. The other two return after running their own
            // callback, so onNotValid cannot run twice for one reply.
            if (onNotValid)
                onNotValid();
        },
        [onNotValid](const BackendError& error) {
            Log::Error("{}", error.message);
            ShowPopup(kConnectionTimeOut);
            if (onNotValid)
                onNotValid();
        });
}

void PlayfabManager::GrantAccess(std::function<void()> successAction, std::function<void()> failAction) {
    auto* backend = Backend();
    if (!backend) {
        ShowPopup(kConnectionTimeOut);
        return;
    }
    protocol::AccessBody body{backend->DeviceUniqueIdentifier()};
    backend->ExecuteFunction(
        FunctionRequest("GrantAccess", engine::WriteRecord(body)),
        [successAction](const ExecuteFunctionResult& result) {
            // An unusable reply does not stop the login: the error pop-up is shown and
            // successAction still runs below.
            if (!result.FunctionResult || !result.FunctionResult->is_boolean()) {
                if (result.FunctionResult)
                    Log::Failure("GrantAccess answered {}, not a boolean",
                                 engine::DumpJson(*result.FunctionResult));
                ShowPopup(kErrorHappened);
            } else if (result.FunctionResult->get<bool>()) {
                // The meaning is turned round from IsValidAccess: here true is the answer that
                // brings up a notice. It is only a notice, and successAction follows it.
                ShowPopup(kLoggedOnAnotherDevice);
            }
            if (successAction)
                successAction();
        },
        [failAction](const BackendError& error) {
            Log::Error("{}", error.message);
            if (failAction)
                failAction();
            else
                ShowPopup(kConnectionTimeOut);
        });
}

void PlayfabManager::LogNoResult(const std::string& functionName,
                                 const std::optional<platform::backend::ScriptError>& error) {
    if (error)
        Log::Error("{} answered without a result: {}: {}", functionName, error->Error, error->Message);
    else
        Log::Error("{} answered without a result and without a script error", functionName);
}

std::string PlayfabManager::ValueText(const Json& value) {
    // A string must not go through DumpJson, which would add quotes and escapes. The string
    // {"a":1} and the object {"a":1} both come out as text that ReadRecord can parse.
    return value.is_string() ? value.get<std::string>() : engine::DumpJson(value);
}

std::optional<protocol::ResponseBody> PlayfabManager::ReadResponse(const Json& value) {
    auto body = engine::ReadRecord<protocol::ResponseBody>(ValueText(value));
    if (!body) {
        Log::Failure("A reply could not be read: {}", body.error());
        return std::nullopt;
    }
    // The record was read but the backend refused the request. The player sees its message, and
    // the caller gets the same empty answer as for an unreadable reply.
    if (body->error) {
        ShowPopup(body->errorMessage);
        return std::nullopt;
    }
    // *body names the record inside the read result, so without the move it would be copied into
    // the returned optional.
    return std::move(*body);
}

PlayfabManager& PlayfabManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("PlayfabManager");
    root.AddComponent<engine::Canvas>().sortingOrder = 90;
    auto& manager = root.AddComponent<PlayfabManager>();
    engine::Object& overlay = engine::MakePanel(root, "LoadingOverlay");
    engine::MakeText(overlay, "Text", "Loading...");
    overlay.SetActive(false);
    // DisplayLoading and IsLoading find the overlay through this handle alone. Without it the
    // overlay would stay hidden and no call could show it.
    manager.loading = Handle<engine::Object>(&overlay);
    return manager;
}

} // namespace game
