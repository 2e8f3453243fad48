/*
 * Runs the town quest cloud scripts and gives the caller either one parsed quest state or the
 * stored quest document as JSON. Scripts that answer a quest state go through HandQuestState,
 * while claiming and creating re-read the stored quests with ReadTownQuests once the script has
 * answered. Starting and claiming put the loading overlay up before the call; the other calls run
 * without it. A caller's callback runs only on success, so a screen that waits for it hears
 * nothing of a failure.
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

// The quest state of a reply, or none after the refusal's pop-up (or the log of a reply that does not
// read). A reply without a result (logged by the guarded call) invents no state: it tells the player
// something failed.
std::optional<protocol::TownQuestResult> QuestState(const ExecuteCloudScriptResult& reply) {
    if (!reply.FunctionResult) {
        PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened);
        return std::nullopt;
    }
    auto state =
        engine::ReadRecord<protocol::TownQuestResult>(PlayfabManager::ValueText(*reply.FunctionResult));
    if (!state) {
        Log::Failure("{} answered {}, not a TownQuestResult ({})", reply.FunctionName,
                     PlayfabManager::ValueText(*reply.FunctionResult), state.error());
        PlayfabManager::ShowPopup(PlayfabManager::kErrorHappened);
        return std::nullopt;
    }
    // A refusal is a readable record with error set, so it can be told apart only after parsing;
    // the player sees its own errorMessage and not the general text.
    if (state->error) {
        PlayfabManager::ShowPopup(state->errorMessage);
        return std::nullopt;
    }
    return std::move(*state);
}

// The reply handler of the scripts that answer a quest state: a readable, unrefused state goes to
// successCallBack.
auto HandQuestState(PlayfabManager::TownQuestAction successCallBack) {
    return [successCallBack = std::move(successCallBack)](const ExecuteCloudScriptResult& reply) {
        // QuestState runs before the callback is tested, so a refusal's pop-up appears even when
        // the caller passed no callback.
        if (auto state = QuestState(reply); state && successCallBack)
            successCallBack(*state);
    };
}

} // namespace

void PlayfabManager::ReadTownQuests(TownQuestsAction successCallBack) {
    ReadOnlyValue("TownQuests", [successCallBack](const std::string* value) {
        // A missing key and unreadable JSON both end in the log, without a pop-up or a callback.
        if (!value) {
            Log::Warning("The read-only data holds no \"TownQuests\"");
            return;
        }
        auto document = engine::ParseJson(*value);
        if (!document) {
            Log::Failure("The read-only \"TownQuests\" is not JSON: {}", document.error());
            return;
        }
        if (successCallBack)
            successCallBack(*document);
    });
}

void PlayfabManager::StartTownQuest(std::int32_t questToStart, TownQuestAction successCallBack) {
    DisplayLoading(true);
    // The same hide function is copied into the answer handler, the error handler and the last
    // argument, so the overlay comes down whichever of them ends the call.
    const auto hide = LoadingHider();
    GuardedScript(
        "StartTownQuest", Json(questToStart),
        [onState = HandQuestState(successCallBack), hide](const ExecuteCloudScriptResult& reply) {
            // The callback runs first, so the overlay stays up until the caller has taken in the
            // new state.
            onState(reply);
            hide();
        },
        [hide](const BackendError& error) {
            hide();
            QuitOnConnectionProblem(error);
        },
        hide);
}

void PlayfabManager::ClaimTownQuest(std::int32_t questToEnd, TownQuestsAction successCallBack) {
    DisplayLoading(true);
    // The reply can arrive after this object is gone, so the handler keeps a handle and asks it
    // again before it uses the manager.
    Handle<PlayfabManager> self(this);
    const auto hide = LoadingHider();
    GuardedScript(
        "ClaimTownQuest", Json(questToEnd),
        [self, successCallBack, hide](const ExecuteCloudScriptResult& reply) {
            // The state in the reply serves only as a yes or no. What the claim changed is read
            // back from the stored quests and the inventory; after a refusal both reads are
            // skipped.
            if (QuestState(reply)) {
                ReadTownQuests(successCallBack);
                if (PlayfabManager* manager = self.Get())
                    manager->UpdatePlayerInventory({}, {}, true);
            }
            // Also takes down the overlay the refresh has just put up.
            hide();
        },
        [hide](const BackendError& error) {
            hide();
            QuitOnConnectionProblem(error);
        },
        hide);
}

void PlayfabManager::TownQuestIsClaimable(TownQuestAction successCallBack) {
    GuardedScript("TownQuestIsClaimable", std::nullopt, HandQuestState(successCallBack),
                  QuitOnConnectionProblem);
}

void PlayfabManager::HandlerTownQuestAD(TownQuestAction successCallBack) {
    GuardedScript("HandlerTownQuestAD", std::nullopt, HandQuestState(successCallBack),
                  QuitOnConnectionProblem);
}

// The script's answer is not looked at: the stored quests are read after it in any case, and that
// read decides whether the caller gets a document.
void PlayfabManager::CreateTownQuests(TownQuestsAction successCallBack) {
    GuardedScript(
        "CreateTownQuests", std::nullopt,
        [successCallBack](const ExecuteCloudScriptResult&) { ReadTownQuests(successCallBack); },
        QuitOnConnectionProblem);
}

} // namespace game
