/*
 * Calls the VIP and wallet cloud scripts and turns each answer into a callback or a reported
 * failure. The VIP calls share ShowWindowOrRefusal, which reads the answer as a whole record. The
 * wallet calls take single members out of the JSON object through WalletObject, TextMember and
 * TrueMember, which give null or false for anything unfit. How a bad answer ends differs:
 * SignWalletId shows a pop-up and runs onFail, while the other two wallet calls leave it to the
 * log.
 */
#include "backend/PlayfabManager.h"
#include "engine/Log.h"
#include "platform/backend/BackendClient.h"

#include <string>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::ExecuteCloudScriptResult;

namespace {

// Ends in a pop-up or in the callback, never in both; a good window without a callback is dropped.
// The tests go from no result to unreadable text to a refusal, because each one needs what the one
// before has proved.
void ShowWindowOrRefusal(const ExecuteCloudScriptResult& reply,
                         const PlayfabManager::VipAction& resultAction) {
    if (!reply.FunctionResult) { // logged by the guarded call
        PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong);
        return;
    }
    auto window =
        engine::ReadRecord<protocol::VipResultBody>(PlayfabManager::ValueText(*reply.FunctionResult));
    if (!window) {
        Log::Failure("{} answered {}, not a VipResultBody ({})", reply.FunctionName,
                     PlayfabManager::ValueText(*reply.FunctionResult), window.error());
        PlayfabManager::ShowPopup(PlayfabManager::kSomethingWrong);
    } else if (window->error) {
        PlayfabManager::ShowPopup(window->errorMessage);
    } else if (resultAction) {
        resultAction(*window);
    }
}

// The result object of a wallet script; none, logged, when the reply carries no object (a reply without
// a result is logged by the guarded call).
const Json* WalletObject(const ExecuteCloudScriptResult& reply, const char* function) {
    if (!reply.FunctionResult)
        return nullptr;
    // Tested here so that the member lookups can take an object for granted.
    if (!reply.FunctionResult->is_object()) {
        Log::Failure("{} answered {}, not an object", function,
                     PlayfabManager::ValueText(*reply.FunctionResult));
        return nullptr;
    }
    // Points into the reply and copies nothing, so it is valid only as long as the reply is. The
    // handlers use it before they return and must not store it.
    return &*reply.FunctionResult;
}

// Null both for a missing key and for a value of another type, so the number 5 under the key
// counts as no text. The pointer leads into object and must not outlive it.
const std::string* TextMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Only a JSON true counts: a missing key, null, the number 1 and the text "true" all give false.
// The type is tested before the value is taken.
bool TrueMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

void PlayfabManager::GetClaimVipTimeWindow(VipAction resultAction) {
    GuardedScript(
        "GetClaimVipTimeWindow", std::nullopt,
        [resultAction](const ExecuteCloudScriptResult& reply) { ShowWindowOrRefusal(reply, resultAction); },
        QuitOnConnectionProblem);
}

void PlayfabManager::ClaimWithdraw(VipAction resultAction) {
    DisplayLoading(true);
    const auto hide = LoadingHider();
    GuardedScript(
        "ClaimWithdraw", std::nullopt,
        [resultAction, hide](const ExecuteCloudScriptResult& reply) {
            // The window or the refusal's pop-up is handled while the overlay is still up; hide
            // follows on each outcome.
            ShowWindowOrRefusal(reply, resultAction);
            hide();
        },
        [hide](const BackendError& error) {
            hide();
            QuitOnConnectionProblem(error);
        },
        // A refused check shows its own pop-up; the overlay must not stay over it.
        hide);
}

// An unfit answer gives neither a pop-up nor a callback, so the caller must not take silence for a
// pass. The text handed over belongs to the reply; a callback that needs it later has to copy it.
void PlayfabManager::CreateWalletPass(std::function<void(const std::string& pass)> successCallBack) {
    GuardedScript(
        "CreateWalletPass", std::nullopt,
        [successCallBack](const ExecuteCloudScriptResult& reply) {
            const Json* result = WalletObject(reply, "CreateWalletPass");
            if (!result)
                return;
            const std::string* pass = TextMember(*result, "customWalletPass");
            if (!pass) {
                Log::Failure("CreateWalletPass answered no \"customWalletPass\" text");
                return;
            }
            if (successCallBack)
                successCallBack(*pass);
        },
        QuitOnConnectionProblem);
}

// Each answer that yields no url shows a pop-up first and then runs onFail. An error of the call
// itself goes to QuitOnConnectionProblem and does not reach onFail.
void PlayfabManager::SignWalletId(const std::string& accountAddress,
                                  std::function<void(const std::string& walletUrl)> successCallBack,
                                  std::function<void()> onFail) {
    // Wraps the optional callback, so the three failure exits below can call it without testing it
    // each time.
    const auto fail = [onFail] {
        if (onFail)
            onFail();
    };
    GuardedScript(
        "SigntWalletCustomeUrl", Json(accountAddress),
        [successCallBack, fail](const ExecuteCloudScriptResult& reply) {
            const Json* result = WalletObject(reply, "SigntWalletCustomeUrl");
            if (!result) {
                ShowPopup(kErrorHappened);
                return fail();
            }
            // Looked at before the url, so a refusal shows its own message and is not reported as
            // a missing url. A refusal without a text falls back to the general message.
            if (TrueMember(*result, "error")) {
                const std::string* message = TextMember(*result, "errorMessage");
                ShowPopup(message ? *message : std::string(kErrorHappened));
                return fail();
            }
            const std::string* url = TextMember(*result, "walletCustomeUrl");
            if (!url) {
                Log::Failure("SigntWalletCustomeUrl answered no \"walletCustomeUrl\" text");
                ShowPopup(kErrorHappened);
                return fail();
            }
            if (successCallBack)
                successCallBack(*url);
        },
        QuitOnConnectionProblem);
}

void PlayfabManager::GetWalletCustomeUrl(
    std::function<void(bool linkedWallet, const std::string& url)> successCallBack) {
    GuardedScript(
        "GetWalletCustomUrl", std::nullopt,
        [successCallBack](const ExecuteCloudScriptResult& reply) {
            const Json* result = WalletObject(reply, "GetWalletCustomUrl");
            if (!result)
                return;
            // A missing url is no failure here: an answer with only "linkedWallet" set to true
            // reaches the caller as true and an empty string. The string is a temporary that lasts
            // for the call, so a callback that keeps it must copy it.
            const std::string* url = TextMember(*result, "walletCustomeUrl");
            if (successCallBack)
                successCallBack(TrueMember(*result, "linkedWallet"), url ? *url : std::string());
        },
        QuitOnConnectionProblem);
}

} // namespace game
