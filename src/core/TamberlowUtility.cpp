/*
 * Calls two chest scripts on the backend and turns what comes back into one callback. Each public
 * chest method fills in a request and hands it to Run, which sends it, has NodeOf unpack the reply
 * and StatusIsOne sort it into error or result. Failures of the call or of the reply's form go
 * through Fail, so they are logged and reported in the same shape.
 */
#include "core/TamberlowUtility.h"

#include "engine/Log.h"
#include "platform/backend/BackendClient.h"

#include <memory>
#include <utility>

namespace game::TamberlowUtility {

namespace {

using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;

void Fail(const PlayFabCloudUtility::Callback& callback, const std::string& message) {
    engine::Log::Failure("{}", message);
    if (callback)
        callback(PlayFabCloudUtility::ErrorNode(message), std::nullopt);
}

// Accepts the number 1, also when written 1.0, and the text "1". A missing status, the value true
// or the text "1.0" counts as failure.
bool StatusIsOne(const engine::Json& node) {
    const auto found = node.find("status");
    if (found == node.end())
        return false;
    if (found->is_number())
        return found->get<double>() == 1;
    return found->is_string() && found->get<std::string>() == "1";
}

// The reply as a node: an object sent as is, or the object inside a text.
std::optional<engine::Json> NodeOf(const engine::Json& result) {
    if (result.is_object())
        return result;
    if (!result.is_string())
        return std::nullopt;
    // The text must itself hold an object: an array or a bare number inside it is refused just
    // like text that does not parse.
    auto parsed = engine::ParseJson(result.get<std::string>());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return *parsed;
}

void Run(ExecuteCloudScriptRequest request, bool logReply, PlayFabCloudUtility::Callback callback) {
    auto* backend = platform::backend::CurrentBackend();
    if (!backend) {
        Fail(callback, request.FunctionName + ": no backend");
        return;
    }
    // The reply handler and the error handler both need the callback, so they share one copy that
    // lives as long as either of them.
    auto shared = std::make_shared<PlayFabCloudUtility::Callback>(std::move(callback));
    const std::string name = request.FunctionName;
    backend->ExecuteCloudScript(
        request,
        [shared, name, logReply](const ExecuteCloudScriptResult& reply) {
            if (reply.Error) {
                Fail(*shared, name + ": " + reply.Error->Message);
                return;
            }
            std::optional<engine::Json> node =
                reply.FunctionResult ? NodeOf(*reply.FunctionResult) : std::nullopt;
            if (!node) {
                Fail(*shared, name + ": the reply is not a JSON object");
                return;
            }
            if (logReply)
                engine::Log::Message("{}", engine::DumpJson(*node));
            // Tested after the logging, so a reply is still logged when the caller passed no
            // callback; calling an empty std::function would throw.
            if (!*shared)
                return;
            if (StatusIsOne(*node))
                (*shared)(std::nullopt, *node);
            else
                (*shared)(*node, std::nullopt);
        },
        [shared](const BackendError& error) { Fail(*shared, error.message); });
}

} // namespace

engine::Json PlayFabCloudUtility::ErrorNode(const std::string& message) {
    engine::Json node = engine::Json::object();
    // Zero keeps the node on the failure side for code that tests the status as StatusIsOne does.
    node["status"] = 0;
    node["error"] = message;
    return node;
}

void PlayFabCloudUtility::getAllChests(Callback callback) {
    ExecuteCloudScriptRequest request;
    request.FunctionName = kGetChestDatas;
    request.GeneratePlayStreamEvent = true;
    Run(std::move(request), false, std::move(callback));
}

void PlayFabCloudUtility::StartChestTimer(const std::string& chestName, Callback callback) {
    ExecuteCloudScriptRequest request;
    request.FunctionName = kStartChestTimer;
    request.FunctionParameter = engine::Json{{"chestName", chestName}};
    request.Revision = platform::backend::RevisionSelection::Live;
    request.GeneratePlayStreamEvent = true;
    Run(std::move(request), true, std::move(callback));
}

} // namespace game::TamberlowUtility
